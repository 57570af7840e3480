// HttpExchange: the program's own HTTP/1.1 client for the update server. It connects,
// pushes a request out piece by piece and reads the lookup reply into a ReplyReader.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lookup/reply_reader.h"
#include "utils/service_addresses.h"
#include "platform/sockets.h"
#include "platform/standard_output.h"

namespace vorunda {

// What the lookup tells the scan while it reads the reply.
class LookupListener {
 public:
  virtual ~LookupListener() = default;
  // The server reports the file of one signature section as malware of this name.
  virtual void fileHit(const std::u16string& name, const std::u16string& path) = 0;
  // A whole lookup reply has been read (the exchange's outcome is Complete); called at
  // most once per exchange.
  virtual void replyComplete() = 0;
};

// Starts the socket library for one user of the exchanges (start-up before the version
// query, the scan thread before the lookup). On failure writes "failed" to the wide
// stream of `output` and returns false; the program carries on, and the exchange that
// follows fails to connect. A successful start is matched by one stopSocketLibrary.
bool startSocketsForExchanges(ProgramOutput& output);

// Connects `connection` to the update server. On a socket creation failure writes
// "error: " and the system's error code to the wide stream of `output`. Returns false when
// no connection could be made.
bool connectToUpdateServer(TcpConnection& connection, const UpdateServerAddress& server,
                           const SocketTimeouts& timeouts, ProgramOutput& output);

// What one lookup post came to. Only Complete means the server's verdict was read whole.
enum class LookupOutcome {
  NotPosted,       // no post yet
  NoConnection,    // no connection could be made
  NotSent,         // connected, but the request could not be sent whole
  ClosedEarly,     // the server closed the connection before the reply was complete
  ReceiveFailed,   // a receive failed or waited longer than the receive time-out
  TooLarge,        // the reply reached its size limit and was cut there
  DeadlinePassed,  // the whole reply did not arrive within the exchange's deadline
  NotLookupReply,  // status 200, but the reply is framed ambiguously or its body is not
                   // a lookup reply (an HTML page, a line the reply's grammar has not)
  HttpStatus,      // the reply's status is not 200 (whether or not it arrived whole)
  Complete,        // status 200 and the whole reply read
};

// One line for the user: why the lookup gave no verdict ("" for Complete and NotPosted).
// `status` is the reply's status code for HttpStatus.
std::string lookupOutcomeText(LookupOutcome outcome, int status);

// What a reply read by `reader` came to, `ending` being why the reading stopped
// (Complete when it was not stopped): Complete only for a reader that took a whole
// status-200 lookup reply; HttpStatus for another status; NotLookupReply for a reply
// framed ambiguously or holding a line that is not the reply's own; otherwise `ending`
// (ClosedEarly, ReceiveFailed, DeadlinePassed, TooLarge). Both programs decide by it.
LookupOutcome replyOutcome(const ReplyReader& reader, LookupOutcome ending);

// Sends every byte of `data`, as many send calls as it takes. False when a send fails or
// takes nothing before all is sent.
bool sendWhole(TcpConnection& connection, const char* data, size_t size);

class HttpExchange {
 public:
  // The exchange's lines for the program's output ("error: N", "Results:") go to `output`,
  // which must outlive the exchange.
  HttpExchange(UpdateServerAddress server, ProgramOutput& output, SocketTimeouts timeouts = {});

  // Posts the lookup document (UTF-16LE bytes) and reads the reply. `sectionPaths[n - 1]`
  // is the file of signature section n. Writes "Results:" to the output's narrow stream
  // before reading, then reads in blocks of at most 1024 bytes until the reply is complete,
  // the reader finds a fault (a status other than 200, an ambiguous length, a line that
  // is not the reply's own), the server closes the connection, a receive fails, no byte
  // arrives within the receive time-out, the reply's deadline (replyMilliseconds from the
  // first wait) passes, or the reply reaches its size limit. Every found file goes to
  // `listener` as it is read, also when the reply later turns out incomplete; only a
  // Complete outcome calls listener.replyComplete(). Every piece of the request is sent
  // whole. Returns 1 when a connection was made and the request sent (whatever came
  // back), 0 when no connection could be made or the request could not be sent whole;
  // the caller may then post again. outcome() then tells what came back.
  int postLookup(std::string_view document, const std::vector<std::u16string>& sectionPaths,
                 LookupListener& listener);

  // What the last post came to.
  LookupOutcome outcome() const { return outcome_; }
  // The status code of the last reply's status line; 0 when none was read.
  int statusCode() const { return reader_ ? reader_->statusCode() : 0; }

  // The reader of the last connected post; null before one.
  const ReplyReader* reader() const { return reader_.get(); }

  // Frees the reply and forgets it.
  void release() { reader_.reset(); }

 private:
  UpdateServerAddress server_;
  ProgramOutput& output_;
  SocketTimeouts timeouts_;
  std::unique_ptr<ReplyReader> reader_;
  LookupOutcome outcome_ = LookupOutcome::NotPosted;
};

}  // namespace vorunda
