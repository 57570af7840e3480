// The map from volume device names to drive paths that turns a process's device-form
// image path into the drive-letter path a file can be opened by.
#pragma once

#include <string>
#include <vector>

#include "platform/volumes.h"

namespace vorunda {

struct VolumeMapEntry {
  std::u16string deviceName;  // \Device\HarddiskVolume1, at most 259 units
  std::u16string drivePath;   // C:\, empty when the volume has no mount point
};

// One entry per mounted volume whose device name and mount paths could be read, in the
// order the system enumerates the volumes.
using VolumeMap = std::vector<VolumeMapEntry>;

// Enumerates the volumes. A volume whose name is not of the form \\?\...\, whose device
// name cannot be queried or whose mount paths cannot be read is left out and the
// enumeration goes on; when the enumeration cannot start the map is empty.
VolumeMap buildVolumeMap(Volumes& volumes);

// Longest path text kept, in UTF-16 units (a 260-unit buffer with its terminator).
constexpr size_t kMaxPathUnits = 259;

// Rewrites a leading device name of `path` to the drive path of its volume, in place:
// \Device\HarddiskVolume1\Windows\x.exe with (\Device\HarddiskVolume1, C:\) becomes
// C:\Windows\x.exe. The first map entry whose device name is followed in the path by a
// backslash or by the end of the path decides (case-sensitive). The path stays unchanged
// when no entry matches, when the matching volume has no mount point, or when the result
// would be longer than kMaxPathUnits.
void toDrivePath(std::u16string& path, const VolumeMap& map);

}  // namespace vorunda
