// Stands in for the browser in the list's window test: registered as the http scheme's
// open command, it writes the address it is given to the file named before it.
//   url_recorder.exe FILE ADDRESS
#include <windows.h>
#include <shellapi.h>

#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!args || count < 3) return 2;
  const std::wstring address = args[2];
  std::string utf8(size_t(WideCharToMultiByte(CP_UTF8, 0, address.c_str(), int(address.size()), nullptr, 0,
                                              nullptr, nullptr)),
                   '\0');
  WideCharToMultiByte(CP_UTF8, 0, address.c_str(), int(address.size()), utf8.data(), int(utf8.size()), nullptr,
                      nullptr);
  HANDLE file = CreateFileW(args[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(file, utf8.data(), DWORD(utf8.size()), &written, nullptr);
  CloseHandle(file);
  return 0;
}
