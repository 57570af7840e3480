// The mounted volumes, as needed to turn device-form paths (\Device\HarddiskVolume1\...)
// into drive-letter paths: enumerate volume names, ask each for its device name and its
// mount paths.
#pragma once

#include <cstdint>
#include <string>

namespace vorunda {

using VolumeSearch = uintptr_t;  // 0: no search

class Volumes {
 public:
  virtual ~Volumes() = default;

  // FindFirstVolumeW with a 260-unit name buffer. Returns 0 when it fails; otherwise a
  // search the caller must end with findVolumeClose, and the first volume name
  // (\\?\Volume{GUID}\).
  virtual VolumeSearch findFirstVolume(std::u16string& name) = 0;

  // FindNextVolumeW: the next volume name, false when there is none or the call fails.
  virtual bool findNextVolume(VolumeSearch search, std::u16string& name) = 0;

  // FindVolumeClose.
  virtual void findVolumeClose(VolumeSearch search) = 0;

  // QueryDosDeviceW on `dosName` (a volume name without its \\?\ prefix and without its
  // trailing backslash) with a 260-unit buffer: the first string of the result, such as
  // \Device\HarddiskVolume1. False on failure.
  virtual bool queryDosDevice(const std::u16string& dosName, std::u16string& deviceName) = 0;

  // GetVolumePathNamesForVolumeNameW on the full volume name (with its trailing
  // backslash): the first mount path of the list, such as C:\, empty when the volume has
  // no mount point. False when the call fails.
  virtual bool firstVolumePathName(const std::u16string& volumeName, std::u16string& path) = 0;
};

// The running system's volumes (Windows only).
Volumes& systemVolumes();

}  // namespace vorunda
