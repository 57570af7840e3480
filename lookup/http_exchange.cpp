// The lookup exchange: connect, send the nine pieces, read the reply.
#include "lookup/http_exchange.h"

#include <cstring>

#include "lookup/lookup_request.h"
#include "platform/standard_output.h"
#include "platform/text.h"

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
  if (result == ConnectResult::noSocket) {
    output.wideLine(u"error: " + decimalText(errorCode));
  }
  return result == ConnectResult::connected;
}

HttpExchange::HttpExchange(UpdateServerAddress server, ProgramOutput& output,
                           SocketTimeouts timeouts)
    : server_(std::move(server)), output_(output), timeouts_(timeouts) {}

int HttpExchange::postLookup(std::string_view document,
                             const std::vector<std::u16string>& sectionPaths,
                             LookupListener& listener) {
  TcpConnection connection;
  if (!connectToUpdateServer(connection, server_, timeouts_, output_)) return 0;

  // Send results are not judged: a request the server did not take shows in its reply.
  for (const std::string& piece : lookupRequestPieces(server_.hostHeader, document)) {
    connection.sendBytes(piece.data(), piece.size());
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
  int state = ReplyReader::kIncomplete;
  while (state != ReplyReader::kComplete && !reader_->isFull()) {
    std::memset(block.get(), 0, kBlockSize);
    long received = connection.receive(block.get(), kReadSize);
    if (received == 0) state = reader_->endOfStream();
    if (received <= 0) break;
    state = reader_->append(block.get(), received);
  }
  if (state == ReplyReader::kComplete) listener.replyComplete();
  connection.close();
  return 1;
}

}  // namespace vorunda
