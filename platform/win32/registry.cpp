// Registry with the Win32 registry calls, in exactly the views the scan asks for.
#include <windows.h>

#include <vector>

#include "platform/registry.h"
#include "platform/win32/registry_hives.h"
#include "platform/win32/wide.h"

namespace vorunda {
namespace {

class Win32Registry final : public Registry {
 public:
  RegistryKey openKey(RegistryHive hive, const std::u16string& path, RegistryView view) override {
    // Read-only access; only the two WOW64 views add a flag, and any other view opens the key in
    // the process's own view.
    REGSAM access = KEY_READ;
    if (view == RegistryView::Wow64_32) access |= KEY_WOW64_32KEY;
    if (view == RegistryView::Wow64_64) access |= KEY_WOW64_64KEY;
    HKEY key = nullptr;
    // Failure yields key 0, which closeKey ignores.
    if (RegOpenKeyExW(hiveHandle(hive), wide(path), 0, access, &key) != ERROR_SUCCESS) return 0;
    return reinterpret_cast<RegistryKey>(key);
  }

  long enumValue(RegistryKey key, uint32_t index, uint32_t nameCapacity, std::u16string& name,
                 uint32_t& type) override {
    // At least one unit is allocated so data() is valid even when the capacity is 0. nameCapacity
    // counts units including the terminator.
    std::vector<wchar_t> buffer(nameCapacity ? nameCapacity : 1);
    DWORD length = nameCapacity;
    DWORD valueType = 0;
    LONG status = RegEnumValueW(reinterpret_cast<HKEY>(key), index, buffer.data(), &length,
                                nullptr, &valueType, nullptr, nullptr);
    if (status == ERROR_SUCCESS) {
      // On success length is the name's size without the terminator. Any other status, such as
      // ERROR_MORE_DATA for a name that is too long, leaves name and type unchanged.
      name.assign(utf16(buffer.data()), length);
      type = valueType;
    }
    return status;
  }

  long queryValue(RegistryKey key, const std::u16string& name, uint32_t capacityBytes,
                  uint32_t& type, std::u16string& data) override {
    std::vector<BYTE> buffer(capacityBytes ? capacityBytes : 1);
    DWORD size = capacityBytes;
    DWORD valueType = 0;
    LONG status = RegQueryValueExW(reinterpret_cast<HKEY>(key), wide(name), nullptr, &valueType,
                                   buffer.data(), &size);
    if (status == ERROR_SUCCESS) {
      type = valueType;
      const char16_t* units = reinterpret_cast<const char16_t*>(buffer.data());
      // The data is read as UTF-16 and ends at the first null unit or at size / 2 units. For
      // example, REG_SZ "abc" stored as 8 bytes gives count 4 and end 3; an odd last byte is
      // dropped.
      size_t count = size / 2;
      size_t end = 0;
      while (end < count && units[end] != 0) ++end;
      data.assign(units, end);
    } else {
      // On failure data is emptied but type keeps its previous value.
      data.clear();
    }
    return status;
  }

  void closeKey(RegistryKey key) override {
    // Key 0 from a failed openKey is skipped, so closing after any openKey is allowed.
    if (key) RegCloseKey(reinterpret_cast<HKEY>(key));
  }
};

}  // namespace

Registry& systemRegistry() {
  static Win32Registry instance;
  return instance;
}

}  // namespace vorunda
