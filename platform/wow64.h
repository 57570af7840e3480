// How the scan looks at the machine: always as the 32-bit program does, also in the
// x86_64 build, so that both builds find the same traces on the same machine.
#pragma once

#include <string>

#include "platform/registry.h"

namespace vorunda {

// The registry views and the file redirection of a 32-bit process on this machine.
struct MachineView {
  // The machine is 64-bit Windows: every registry trace is tested a second time in the
  // 64-bit view, with its own hit.
  bool wow64 = false;
  // The view of the token keys and of each registry trace's first test.
  RegistryView firstView = RegistryView::Default;
  // File redirection the caller applies itself (all empty when Windows does it for the
  // process, or when there is none): a path under systemFolder is tested under
  // wow64Folder, as the file system redirector of a 32-bit process would.
  std::u16string windowsFolder;  // C:\Windows
  std::u16string systemFolder;   // C:\Windows\System32
  std::u16string wow64Folder;    // C:\Windows\SysWOW64
};

// Decides the views, in this one place.
//  - i686 build: the process is the 32-bit program. Plain calls (RegistryView::Default,
//    no path changes): on 64-bit Windows the system itself redirects them. `wow64` is
//    IsWow64Process, looked up with GetProcAddress(GetModuleHandleW("kernel32"),
//    "IsWow64Process") because Windows XP before its second service pack lacks it.
//  - x86_64 build: it can only run on 64-bit Windows, where the system redirects nothing
//    for it. To see what the 32-bit program sees it asks for the 32-bit view explicitly
//    (KEY_WOW64_32KEY) and redirects system-folder paths itself: `wow64` is true, the first
//    view Wow64_32, the folders from GetSystemWindowsDirectoryW, GetSystemDirectoryW and
//    GetSystemWow64DirectoryW.
//  - native builds: the plain view, no WOW64.
MachineView thirtyTwoBitView();

// Where a 32-bit process's open of `path` lands, with the redirector's rules: a path in
// System32 (the folder itself, or below it) goes to SysWOW64, except below catroot,
// catroot2, driverstore, drivers\etc, logfiles and spool; Sysnative reaches System32;
// lastgood\system32 goes to lastgood\SysWOW64 and regedit.exe of the Windows folder to
// SysWOW64\regedit.exe. Names compare without regard to A-Z case; the rest of the path
// is kept as written. Returns `path` unchanged when the view has no folders.
std::u16string redirectedPath(const MachineView& view, const std::u16string& path);

}  // namespace vorunda
