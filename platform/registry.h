// The registry as the scan sees it: open a key in a given view, enumerate and query its
// values, close it. Hives and views are named here without <windows.h>.
#pragma once

#include <cstdint>
#include <string>

namespace vorunda {

enum class RegistryHive { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig };

// Which registry view an open asks for: the process's own (KEY_READ), explicitly the
// 32-bit one (KEY_READ | KEY_WOW64_32KEY) or explicitly the 64-bit one
// (KEY_READ | KEY_WOW64_64KEY). Which one the scan uses is decided by thirtyTwoBitView
// (platform/wow64.h).
enum class RegistryView { Default, Wow64_32, Wow64_64 };

// Windows registry value types the scan distinguishes.
constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegExpandSz = 2;

// Win32 statuses the scan tells apart.
constexpr long kRegistrySuccess = 0;        // ERROR_SUCCESS
constexpr long kRegistryMoreData = 234;     // ERROR_MORE_DATA: it exists, longer than the buffer
constexpr long kRegistryNoMoreItems = 259;  // ERROR_NO_MORE_ITEMS

using RegistryKey = uintptr_t;  // 0: no key

class Registry {
 public:
  virtual ~Registry() = default;

  // RegOpenKeyExW(hive, path, 0, KEY_READ [| KEY_WOW64_32KEY or KEY_WOW64_64KEY]).
  // Returns 0 when the key does not open; otherwise a key the caller must close.
  virtual RegistryKey openKey(RegistryHive hive, const std::u16string& path, RegistryView view) = 0;

  // RegEnumValueW at `index` with a name buffer of `nameCapacity` units (name only, no
  // data). Returns the Win32 status (0 success, 259 ERROR_NO_MORE_ITEMS, others failure);
  // on success fills the value's name and type.
  virtual long enumValue(RegistryKey key, uint32_t index, uint32_t nameCapacity,
                         std::u16string& name, uint32_t& type) = 0;

  // RegQueryValueExW(key, name, ..., buffer of `capacityBytes` bytes). Returns the Win32
  // status; on success fills the type and the data as UTF-16 units (for string types the
  // text up to its terminator or the end of the data). A value that exists but does not
  // fit the buffer gives kRegistryMoreData with the data left empty.
  virtual long queryValue(RegistryKey key, const std::u16string& name, uint32_t capacityBytes,
                          uint32_t& type, std::u16string& data) = 0;

  virtual void closeKey(RegistryKey key) = 0;
};

// The process's real registry (Windows only).
Registry& systemRegistry();

}  // namespace vorunda
