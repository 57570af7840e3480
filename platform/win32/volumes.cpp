// Volumes with the volume management calls.
#include <windows.h>

#include <vector>

#include "platform/volumes.h"
#include "platform/win32/wide.h"

namespace vorunda {
namespace {

constexpr DWORD kNameUnits = MAX_PATH;

class Win32Volumes final : public Volumes {
 public:
  VolumeSearch findFirstVolume(std::u16string& name) override {
    wchar_t buffer[kNameUnits] = {};
    HANDLE search = FindFirstVolumeW(buffer, kNameUnits);
    if (search == INVALID_HANDLE_VALUE) return 0;
    name = utf16(buffer);
    return reinterpret_cast<VolumeSearch>(search);
  }

  bool findNextVolume(VolumeSearch search, std::u16string& name) override {
    wchar_t buffer[kNameUnits] = {};
    if (!FindNextVolumeW(reinterpret_cast<HANDLE>(search), buffer, kNameUnits)) return false;
    name = utf16(buffer);
    return true;
  }

  void findVolumeClose(VolumeSearch search) override { FindVolumeClose(reinterpret_cast<HANDLE>(search)); }

  bool queryDosDevice(const std::u16string& dosName, std::u16string& deviceName) override {
    wchar_t buffer[kNameUnits] = {};
    if (QueryDosDeviceW(wide(dosName), buffer, kNameUnits) == 0) return false;
    buffer[kNameUnits - 1] = 0;
    deviceName = utf16(buffer);
    return true;
  }

  bool firstVolumePathName(const std::u16string& volumeName, std::u16string& path) override {
    // A volume mounted in many folders may need more than 260 units for the whole list;
    // the call then says how many, and is made again with that room.
    std::vector<wchar_t> buffer(kNameUnits, 0);
    DWORD needed = 0;
    if (!GetVolumePathNamesForVolumeNameW(wide(volumeName), buffer.data(), kNameUnits, &needed)) {
      if (GetLastError() != ERROR_MORE_DATA || needed <= kNameUnits || needed > 0x100000) return false;
      buffer.assign(needed, 0);
      if (!GetVolumePathNamesForVolumeNameW(wide(volumeName), buffer.data(), needed, &needed)) return false;
    }
    buffer.back() = 0;
    path = utf16(buffer.data());
    return true;
  }
};

}  // namespace

Volumes& systemVolumes() {
  static Win32Volumes instance;
  return instance;
}

}  // namespace vorunda
