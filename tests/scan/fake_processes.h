// Test doubles of the process and volume boundaries: a made-up set of processes with
// their modules, and a made-up list of volumes.
#pragma once

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/processes.h"
#include "platform/volumes.h"

namespace vorunda {

// One made-up process: openable false makes openProcess pass it over, and modulesListable false
// makes enumProcessModules fail for it.
struct FakeProcess {
  uint32_t id = 0;
  bool openable = true;
  bool modulesListable = true;
  // GetProcessImageFileNameW's answer; none: the call fails.
  std::optional<std::u16string> imagePath;
  // GetModuleFileNameExW of each module handle in order (entry 0 is the image's module);
  // none: the call fails for that module.
  std::vector<std::optional<std::u16string>> modules;
  // Modules loaded after the first listing (shown from the second listing on).
  std::vector<std::optional<std::u16string>> loadedLater;
  // Counts the enumProcessModules calls that got past the modulesListable check; the call that
  // finds it at 1 moves loadedLater into modules.
  int listings = 0;
};

// A process handle is the entry's index in processes plus one, so 0 stays the failed-open value; a
// module handle is 0x10000 plus the module's index.
class FakeProcesses final : public Processes {
 public:
  std::vector<FakeProcess> processes;
  std::vector<uint32_t> enumCapacities;  // capacity of every EnumProcesses call
  // opened counts successful opens and closed counts closeProcess calls, so a test can check that
  // every opened handle was closed.
  int opened = 0;
  int closed = 0;

  // Sets only id, image and modules; other fields keep their defaults and are set through the
  // returned reference, which holds only until the next add, since push_back may move the vector.
  FakeProcess& add(uint32_t id, std::optional<std::u16string> image,
                   std::vector<std::optional<std::u16string>> modules) {
    FakeProcess p;
    p.id = id;
    p.imagePath = std::move(image);
    p.modules = std::move(modules);
    processes.push_back(std::move(p));
    return processes.back();
  }

  bool enumProcesses(uint32_t* ids, uint32_t capacity, uint32_t& count) override {
    enumCapacities.push_back(capacity);
    // Writes no more ids than fit: with three processes and capacity 2, count is 2 and only the
    // first two ids are written; the call never fails.
    count = uint32_t(std::min<size_t>(capacity, processes.size()));
    for (uint32_t i = 0; i < count; ++i) ids[i] = processes[i].id;
    return true;
  }

  ProcessHandle openProcess(uint32_t id) override {
    for (size_t i = 0; i < processes.size(); ++i) {
      if (processes[i].id == id && processes[i].openable) {
        ++opened;
        return ProcessHandle(i + 1);
      }
    }
    return 0;
  }

  bool enumProcessModules(ProcessHandle process, ModuleHandle* modules, uint32_t capacity,
                          uint32_t& needed) override {
    FakeProcess& p = at(process);
    if (!p.modulesListable) return false;
    // The post-increment compares the old count, so only the second listing adds loadedLater: a
    // caller that lists again sees needed grow, and the listings after that stay the same.
    if (p.listings++ == 1) {
      p.modules.insert(p.modules.end(), p.loadedLater.begin(), p.loadedLater.end());
      p.loadedLater.clear();
    }
    needed = uint32_t(p.modules.size());
    // needed is the full module count even when capacity is smaller; only min(needed, capacity)
    // handles are written, as 0x10000, 0x10001 and so on.
    for (uint32_t i = 0; i < std::min(needed, capacity); ++i) modules[i] = 0x10000 + i;
    return true;
  }

  uint32_t moduleFileName(ProcessHandle process, ModuleHandle module, char16_t* buffer) override {
    FakeProcess& p = at(process);
    // A handle below 0x10000 wraps to a huge size_t and fails the range check like any other
    // unknown handle, returning 0 as a failed call does.
    size_t index = module - 0x10000;
    if (index >= p.modules.size() || !p.modules[index]) return 0;
    return copyName(*p.modules[index], buffer);
  }

  uint32_t processImageFileName(ProcessHandle process, char16_t* buffer) override {
    FakeProcess& p = at(process);
    if (!p.imagePath) return 0;
    return copyName(*p.imagePath, buffer);
  }

  void closeProcess(ProcessHandle) override { ++closed; }

 private:
  // processes.at throws on a handle that no openProcess returned, such as 0.
  FakeProcess& at(ProcessHandle handle) { return processes.at(handle - 1); }

  // Cut to the buffer as the system does.
  static uint32_t copyName(const std::u16string& name, char16_t* buffer) {
    // At most kPathBufferUnits - 1 units are copied so the terminator fits; the copied length
    // without the terminator is returned.
    size_t n = std::min<size_t>(name.size(), kPathBufferUnits - 1);
    std::copy(name.begin(), name.begin() + n, buffer);
    buffer[n] = 0;
    return uint32_t(n);
  }
};

struct FakeVolume {
  std::u16string name;                        // such as \\?\Volume{GUID}\ (with the backslash)
  std::optional<std::u16string> deviceName;   // none: QueryDosDeviceW fails
  std::optional<std::u16string> drivePath;    // none: GetVolumePathNamesForVolumeNameW fails
};

class FakeVolumes final : public Volumes {
 public:
  std::vector<FakeVolume> volumes;
  bool enumerationFails = false;
  int searchesOpen = 0;
  std::vector<std::u16string> dosNamesAsked;

  VolumeSearch findFirstVolume(std::u16string& name) override {
    // No search is opened and searchesOpen stays unchanged when enumeration fails or there are no
    // volumes; otherwise a nonzero search handle is returned.
    if (enumerationFails || volumes.empty()) return 0;
    ++searchesOpen;
    // The first volume is given here, so findNextVolume goes on from index 1.
    next_ = 1;
    name = volumes[0].name;
    return 77;
  }
  bool findNextVolume(VolumeSearch, std::u16string& name) override {
    if (next_ >= volumes.size()) return false;
    name = volumes[next_++].name;
    return true;
  }
  void findVolumeClose(VolumeSearch) override { --searchesOpen; }
  bool queryDosDevice(const std::u16string& dosName, std::u16string& deviceName) override {
    dosNamesAsked.push_back(dosName);
    for (const auto& v : volumes)
      if (v.name == u"\\\\?\\" + dosName + u"\\" && v.deviceName) {
        deviceName = *v.deviceName;
        return true;
      }
    return false;
  }
  bool firstVolumePathName(const std::u16string& volumeName, std::u16string& path) override {
    // Matches the full volume name, prefix and trailing backslash included, unlike queryDosDevice.
    for (const auto& v : volumes)
      if (v.name == volumeName && v.drivePath) {
        path = *v.drivePath;
        return true;
      }
    return false;
  }

 private:
  size_t next_ = 0;
};

}  // namespace vorunda
