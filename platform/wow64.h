// Whether the program runs as a 32-bit process on 64-bit Windows.
#pragma once

namespace vorunda {

// IsWow64Process for the current process, looked up with
// GetProcAddress(GetModuleHandleW("kernel32"), "IsWow64Process") because Windows XP
// before its second service pack lacks it. False when the function is missing or fails,
// and for a 64-bit process. Native builds: false.
bool processIsWow64();

}  // namespace vorunda
