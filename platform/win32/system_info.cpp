// SystemInfo on Windows: the running module's version resource, the OS version and the
// user's default UI language.
#include <windows.h>

#include <vector>

#include "platform/system_info.h"
#include "platform/win32/wide.h"

namespace vorunda {
namespace {

// Each query goes straight to the system; nothing is kept between calls.
class Win32SystemInfo final : public SystemInfo {
 public:
  std::u16string modulePath() override {
    wchar_t path[260] = {};
    DWORD length = GetModuleFileNameW(nullptr, path, 260);
    // A zero length is a failure, and a length of 260 means the path filled the buffer and may be
    // cut, so both give an empty path rather than a partial one.
    if (length == 0 || length >= 260) return {};
    return std::u16string(utf16(path), length);
  }

  bool fileVersion(const std::u16string& path, uint32_t& mostSignificant,
                   uint32_t& leastSignificant) override {
    DWORD handle = 0;
    // Zero means the file has no version resource or cannot be read; otherwise it is the size of
    // the buffer the whole resource needs.
    DWORD size = GetFileVersionInfoSizeW(wide(path), &handle);
    if (size == 0) return false;
    std::vector<unsigned char> block(size);
    if (!GetFileVersionInfoW(wide(path), 0, size, block.data())) return false;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    // The root block "\\" holds the fixed record; a null or short result is refused before its two
    // version words are read.
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize) ||
        fixed == nullptr || fixedSize < sizeof(VS_FIXEDFILEINFO))
      return false;
    mostSignificant = fixed->dwFileVersionMS;
    leastSignificant = fixed->dwFileVersionLS;
    return true;
  }

  bool osVersion(uint32_t& major, uint32_t& minor) override {
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof(info);  // 276: the basic record
    static_assert(sizeof(OSVERSIONINFOW) == 276, "basic version record");
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
    if (!GetVersionExW(&info)) return false;
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    major = info.dwMajorVersion;
    minor = info.dwMinorVersion;
    return true;
  }

  uint16_t userDefaultLangId() override { return GetUserDefaultLangID(); }
};

}  // namespace

// One instance, built on the first call, is shared by every caller.
SystemInfo& systemInfo() {
  static Win32SystemInfo instance;
  return instance;
}

}  // namespace vorunda
