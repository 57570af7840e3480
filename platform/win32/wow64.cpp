// processIsWow64 through the dynamically looked-up IsWow64Process.
#include <windows.h>

#include "platform/wow64.h"

namespace vorunda {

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

}  // namespace vorunda
