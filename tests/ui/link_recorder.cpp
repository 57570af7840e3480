// Stands in for the browser in the window tests: registered as the http scheme's open
// command, it appends one line to the file named before the address: the system time of
// its start (100-nanosecond units) and the address, so a test can tell the order of
// several pages and the time between them.
//   link_recorder.exe FILE ADDRESS
#include <windows.h>
#include <shellapi.h>

#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!args || count < 3) return 2;
  const unsigned long long stamp = (unsigned long long)now.dwHighDateTime << 32 | now.dwLowDateTime;
  std::wstring line = std::to_wstring(stamp) + L" " + args[2] + L"\n";
  std::string utf8(size_t(WideCharToMultiByte(CP_UTF8, 0, line.c_str(), int(line.size()), nullptr,
                                              0, nullptr, nullptr)),
                   '\0');
  WideCharToMultiByte(CP_UTF8, 0, line.c_str(), int(line.size()), &utf8[0], int(utf8.size()),
                      nullptr, nullptr);
  // Appending: another instance may be writing the previous page's line; wait for it.
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int i = 0; i < 200 && file == INVALID_HANDLE_VALUE; ++i) {
    file = CreateFileW(args[1], FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
    if (file == INVALID_HANDLE_VALUE) Sleep(10);
  }
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(file, utf8.data(), DWORD(utf8.size()), &written, nullptr);
  CloseHandle(file);
  return 0;
}
