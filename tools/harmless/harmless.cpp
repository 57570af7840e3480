// vorunda-harmless: a Windows program that does nothing but stay loaded for a while, so
// that the end-to-end tests have a running module whose signatures the update server
// knows. It opens no window, touches no file and ends by itself.
//
//   vorunda-harmless.exe [SECONDS]   stays for SECONDS (default 600, at most one day)
#include <windows.h>

#include "utils/decimal.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  constexpr unsigned kOneDay = 86400;
  unsigned seconds = 0;
  if (!vorunda::wholeDecimalAtMost(commandLine, kOneDay, vorunda::LeadingZeros::Allowed, seconds) || seconds == 0)
    seconds = 600;
  Sleep(seconds * 1000);
  return 0;
}
