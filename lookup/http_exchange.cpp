// The lookup exchange: connect, send the nine pieces, read the reply.
#include "lookup/http_exchange.h"

#include <chrono>
#include <cstring>

#include "lookup/lookup_request.h"
#include "platform/standard_output.h"
#include "utils/text.h"

namespace vorunda {

bool startSocketsForExchanges(ProgramOutput& output) {
  if (startSocketLibrary()) return true;
  output.wideLine(u"failed");
  return false;
}

bool connectToUpdateServer(TcpConnection& connection, const UpdateServerAddress& server,
                           const SocketTimeouts& timeouts, ProgramOutput& output) {
  int errorCode = 0;
  ConnectResult result = connection.open(server.host, server.port, timeouts, errorCode);
  // Only a failure to create the socket writes a line. A refused or timed-out connection just
  // returns false without output.
  if (result == ConnectResult::noSocket) {
    output.wideLine(u"error: " + decimalText(errorCode));
  }
  return result == ConnectResult::connected;
}

// A status of 0 means no status line was read, so HttpStatus then reports a reply that is not
// HTTP.
std::string lookupOutcomeText(LookupOutcome outcome, int status) {
  switch (outcome) {
    case LookupOutcome::NotPosted:
    case LookupOutcome::Complete:
      return {};
    case LookupOutcome::NoConnection:
      return "no connection to the update server";
    case LookupOutcome::NotSent:
      return "the lookup request could not be sent to the update server whole";
    case LookupOutcome::ClosedEarly:
      return "the update server closed the connection before its reply was complete";
    case LookupOutcome::ReceiveFailed:
      return "the update server's reply broke off or stopped arriving before it was complete";
    case LookupOutcome::TooLarge:
      return "the update server's reply exceeded 16 MiB and was cut off";
    case LookupOutcome::DeadlinePassed:
      return "the update server's reply did not arrive whole in time";
    case LookupOutcome::NotLookupReply:
      return "the update server's reply is not a lookup reply";
    case LookupOutcome::HttpStatus:
      return status ? "the update server answered with HTTP status " + std::to_string(status)
                    : std::string("the update server's reply is not an HTTP reply");
  }
  return {};
}

LookupOutcome replyOutcome(const ReplyReader& reader, LookupOutcome ending) {
  // Completeness is checked first, so a whole reply counts as Complete whatever ending the loop
  // recorded.
  if (reader.isComplete()) return LookupOutcome::Complete;
  switch (reader.fault()) {
    case ReplyFault::NotOkStatus:
      return LookupOutcome::HttpStatus;
    case ReplyFault::AmbiguousLength:
    case ReplyFault::NotLookupLine:
      return LookupOutcome::NotLookupReply;
    case ReplyFault::None:
      break;
  }
  // A fault-free reader that never finished, paired with an ending of Complete, is reported as
  // ClosedEarly.
  return ending == LookupOutcome::Complete ? LookupOutcome::ClosedEarly : ending;
}

bool sendWhole(TcpConnection& connection, const char* data, size_t size) {
  while (size > 0) {
    long sent = connection.sendBytes(data, size);
    // A zero count counts as failure, or the loop would never end. A count above what was asked
    // would underflow `size`.
    if (sent <= 0 || size_t(sent) > size) return false;
    data += sent;
    size -= size_t(sent);
  }
  return true;
}

HttpExchange::HttpExchange(UpdateServerAddress server, ProgramOutput& output,
                           SocketTimeouts timeouts)
    : server_(std::move(server)), output_(output), timeouts_(timeouts) {}

int HttpExchange::postLookup(std::string_view document,
                             const std::vector<std::u16string>& sectionPaths,
                             LookupListener& listener) {
  TcpConnection connection;
  // The outcome is set before connecting, so either early return leaves it accurate. `reader_` is
  // replaced only after the request is sent, so after a return of 0, reader() and statusCode()
  // still describe the previous connected post.
  outcome_ = LookupOutcome::NoConnection;
  if (!connectToUpdateServer(connection, server_, timeouts_, output_)) return 0;

  // A send may take only part of a piece; a request that cannot be sent whole was not
  // sent, and the caller may try again.
  for (const std::string& piece : lookupRequestPieces(server_.hostHeader, document)) {
    if (!sendWhole(connection, piece.data(), piece.size())) {
      outcome_ = LookupOutcome::NotSent;
      return 0;
    }
  }

  reader_ = std::make_unique<ReplyReader>(
      sectionPaths,
      [&listener](const std::u16string& name, const std::u16string& path) {
        listener.fileHit(name, path);
      });

  output_.narrowLine("Results:");
  static constexpr size_t kBlockSize = 4096;
  static constexpr size_t kReadSize = 1024;
  std::unique_ptr<char[]> block(new char[kBlockSize]);
  using Clock = std::chrono::steady_clock;
  // The reply's deadline is measured from here, after the whole request has been sent.
  const Clock::time_point waitingSince = Clock::now();
  int state = ReplyReader::kIncomplete;
  LookupOutcome ending = LookupOutcome::Complete;
  while (state != ReplyReader::kComplete && reader_->fault() == ReplyFault::None) {
    // Fullness is tested before every read, so the reply stops at the reader's limit and ends as
    // TooLarge.
    if (reader_->isFull()) {
      ending = LookupOutcome::TooLarge;
      break;
    }
    // Each wait is the gap allowed between bytes, or what is left of the reply's
    // deadline when that is shorter.
    uint32_t wait = timeouts_.receiveMilliseconds;
    bool deadlineBoundsWait = false;
    // A replyMilliseconds of 0 means no overall deadline; only the gap between bytes is bounded.
    if (timeouts_.replyMilliseconds != 0) {
      const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                             Clock::now() - waitingSince)
                             .count();
      if (spent >= timeouts_.replyMilliseconds) {
        ending = LookupOutcome::DeadlinePassed;
        break;
      }
      // For example, with a 5000 ms gap, a 12000 ms deadline and 9000 ms spent, 3000 ms is left.
      // That is at most 5000, so the wait becomes 3000 and a time-out counts as DeadlinePassed.
      const uint32_t left = timeouts_.replyMilliseconds - uint32_t(spent);
      if (wait == 0 || left <= wait) {
        wait = left;
        deadlineBoundsWait = true;
      }
    }
    std::memset(block.get(), 0, kBlockSize);
    long received = connection.receiveWithin(block.get(), kReadSize, wait);
    // A time-out is blamed on the deadline only when the deadline set this wait; otherwise it is a
    // receive failure.
    if (received == TcpConnection::kTimedOut) {
      ending = deadlineBoundsWait ? LookupOutcome::DeadlinePassed : LookupOutcome::ReceiveFailed;
      break;
    }
    if (received == 0) {
      // A zero count is the server closing the connection. The reader decides whether that close
      // ended a whole reply.
      state = reader_->endOfStream();
      if (state != ReplyReader::kComplete) ending = LookupOutcome::ClosedEarly;
      break;
    }
    if (received < 0) {
      ending = LookupOutcome::ReceiveFailed;
      break;
    }
    state = reader_->append(block.get(), received);
  }
  // The connection is closed before judging the reply. The post returns 1 whatever the outcome,
  // because the request did go out whole.
  connection.close();
  outcome_ = replyOutcome(*reader_, ending);
  if (outcome_ == LookupOutcome::Complete) listener.replyComplete();
  return 1;
}

}  // namespace vorunda
