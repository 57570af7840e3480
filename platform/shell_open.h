// Opening an address or a file in the program the user's system associates with it (the
// web browser for the redirect links and encyclopedia pages, the text editor for a log).
#pragma once

#include <string>

namespace vorunda {

class ShellOpen {
 public:
  virtual ~ShellOpen() = default;
  // Opens `target` with the verb "open": no owner window, no parameters, no working
  // folder, shown normally (ShellExecuteW). True when the system reports success (a
  // result above 32), false otherwise. Never shows a message.
  virtual bool open(const std::u16string& target) = 0;
};

// The shell of the running system (Windows only).
ShellOpen& systemShellOpen();

}  // namespace vorunda
