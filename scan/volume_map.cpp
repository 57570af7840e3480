// Building the volume map and rewriting device-form paths with it.
#include "scan/volume_map.h"

namespace vorunda {
namespace {

// Adds the entry for one volume name when its device name and mount paths can be read.
void addVolume(Volumes& volumes, const std::u16string& name, VolumeMap& map) {
  // \\?\Volume{GUID}\ : QueryDosDeviceW wants Volume{GUID} alone.
  if (name.size() < 6 || name.compare(0, 4, u"\\\\?\\") != 0 || name.back() != u'\\') return;
  VolumeMapEntry entry;
  if (!volumes.queryDosDevice(name.substr(4, name.size() - 5), entry.deviceName)) return;
  if (!volumes.firstVolumePathName(name, entry.drivePath)) return;
  if (entry.deviceName.empty() || entry.deviceName.size() > kMaxPathUnits ||
      entry.drivePath.size() > kMaxPathUnits)
    return;
  map.push_back(std::move(entry));
}

}  // namespace

VolumeMap buildVolumeMap(Volumes& volumes) {
  VolumeMap map;
  std::u16string name;
  VolumeSearch search = volumes.findFirstVolume(name);
  if (!search) return map;
  do {
    addVolume(volumes, name, map);
  } while (volumes.findNextVolume(search, name));
  volumes.findVolumeClose(search);
  return map;
}

void toDrivePath(std::u16string& path, const VolumeMap& map) {
  for (const VolumeMapEntry& entry : map) {
    const size_t d = entry.deviceName.size();
    if (path.size() < d || path.compare(0, d, entry.deviceName) != 0) continue;
    // \Device\HarddiskVolume1 names a whole component: it does not claim a path on
    // \Device\HarddiskVolume10.
    if (path.size() > d && path[d] != u'\\') continue;
    if (entry.drivePath.empty()) return;  // no mount point: no path a file opens by
    const size_t restStart = path.size() > d ? d + 1 : d;
    const size_t restLength = path.size() - restStart;
    if (restLength > kMaxPathUnits - entry.drivePath.size()) return;
    path = entry.drivePath + path.substr(restStart);
    return;
  }
}

}  // namespace vorunda
