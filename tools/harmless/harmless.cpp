// vorunda-harmless: a Windows program that does nothing but stay loaded for a while, so
// that the end-to-end tests have a running module whose signatures the update server
// knows. It opens no window, touches no file and ends by itself.
//
//   vorunda-harmless.exe [SECONDS]   stays for SECONDS (default 600, at most one day)
#include <windows.h>

#include <cstdlib>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  unsigned long seconds = std::strtoul(commandLine, nullptr, 10);
  if (seconds == 0 || seconds > 86400) seconds = 600;
  Sleep(static_cast<DWORD>(seconds * 1000));
  return 0;
}
