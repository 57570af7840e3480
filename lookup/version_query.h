// The version query: asks the update server for the build stamp of its newest build.
// Also the program's test of its internet connection at start-up.
#pragma once

#include <cstddef>

#include "utils/service_addresses.h"
#include "platform/sockets.h"
#include "platform/standard_output.h"
#include "utils/update_stamp.h"

namespace vorunda {

// How the one read of a version reply was judged.
enum class VersionReply {
  wrongStatus,       // the status line is not exactly "HTTP/1.1 200 OK" (also: empty)
  noContentLength,   // no non-zero Content-Length before the end of the head
  headNotEnded,      // the head did not end within the bytes read
  bodyRead,          // the body was parsed (perhaps only partly; see the field count)
};

struct VersionReplyResult {
  VersionReply verdict = VersionReply::wrongStatus;
  int fieldsStored = 0;  // 0 to 6, in the order year, month, day, hour, minute, second
};

// Judges the bytes of the one read and, for an accepted reply, parses the stamp from the
// first body byte: six fields of two characters each, each read as a decimal number (blanks
// and a sign allowed, stopping at the first non-digit), with a "-" required between day and
// hour. Stops at the first field whose characters were not received or at a wrong
// separator; fields stored by then keep their values and later ones are left as they
// were. A rejected reply leaves `stamp` untouched.
VersionReplyResult readVersionReply(const char* data, size_t length, UpdateStamp& stamp);

// Connects, sends "GET /nimora/version/ HTTP/1.1" with the Host header and nothing else in
// one send call, reads once (at most 1024 bytes) and parses the reply into `stamp`.
// Returns true when a connection was made and the request sent, whatever the reply; false
// when no connection could be made, and then `stamp` is untouched. A socket that cannot be
// created is reported on `output` as connectToUpdateServer does.
bool queryServerVersion(const UpdateServerAddress& server, UpdateStamp& stamp,
                        ProgramOutput& output, const SocketTimeouts& timeouts = {});

}  // namespace vorunda
