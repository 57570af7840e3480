// thirtyTwoBitView: the 32-bit program's view of the machine, for either Windows build.
#include <windows.h>

#include "platform/win32/wide.h"
#include "platform/wow64.h"

namespace vorunda {
namespace {

#if !defined(_WIN64)
bool processIsWow64() {
  using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
  HMODULE kernel = GetModuleHandleW(L"kernel32");
  if (!kernel) return false;
  auto isWow64 = reinterpret_cast<IsWow64ProcessFn>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process")));
  if (!isWow64) return false;
  BOOL flag = FALSE;
  if (!isWow64(GetCurrentProcess(), &flag)) return false;
  return flag != FALSE;
}
#else
// A folder from one of the GetSystem...DirectoryW calls; empty when the call fails or
// the folder does not fit MAX_PATH.
template <typename Call>
std::u16string systemFolder(Call call) {
  wchar_t buffer[MAX_PATH];
  UINT length = call(buffer, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return std::u16string(utf16(buffer), length);
}
#endif

}  // namespace

MachineView thirtyTwoBitView() {
  MachineView view;
#if defined(_WIN64)
  // A 64-bit process runs only on 64-bit Windows, and Windows neither redirects its
  // registry reads nor its files. The program this build stands in for is 32-bit: ask
  // for its view explicitly, and redirect System32 the way the system would redirect it.
  view.wow64 = true;
  view.firstView = RegistryView::Wow64_32;
  view.windowsFolder = systemFolder(GetSystemWindowsDirectoryW);
  view.systemFolder = systemFolder(GetSystemDirectoryW);
  view.wow64Folder = systemFolder(GetSystemWow64DirectoryW);
  if (view.wow64Folder.empty() && !view.windowsFolder.empty())
    view.wow64Folder = view.windowsFolder + u"\\SysWOW64";
#else
  // The 32-bit program itself: Windows redirects its plain calls.
  view.wow64 = processIsWow64();
#endif
  return view;
}

}  // namespace vorunda
