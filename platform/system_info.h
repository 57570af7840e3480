// What the settings phase asks of the operating system: the program's own path and
// version resource, the Windows version and the user's default language.
#pragma once

#include <cstdint>
#include <string>

namespace vorunda {

class SystemInfo {
 public:
  virtual ~SystemInfo() = default;

  // The running program's own path (GetModuleFileNameW into 260 units); empty on failure.
  virtual std::u16string modulePath() = 0;

  // The fixed file-version block of the file's version resource (GetFileVersionInfoSizeW,
  // GetFileVersionInfoW, VerQueryValueW on the root). Returns false when the file has no
  // version resource; mostSignificant and leastSignificant are then untouched.
  virtual bool fileVersion(const std::u16string& path, uint32_t& mostSignificant,
                           uint32_t& leastSignificant) = 0;

  // GetVersionExW with the basic record; false when the call fails.
  virtual bool osVersion(uint32_t& major, uint32_t& minor) = 0;

  // GetUserDefaultLangID.
  virtual uint16_t userDefaultLangId() = 0;
};

// The implementation for the platform the program runs on (Windows only).
SystemInfo& systemInfo();

}  // namespace vorunda
