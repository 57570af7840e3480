// Collecting the module files of the running processes.
#include "scan/process_inventory.h"

#include <algorithm>

#include "utils/text.h"

namespace vorunda {
namespace {

// Opens a process and closes it when the scope ends.
class OpenedProcess {
 public:
  OpenedProcess(Processes& processes, uint32_t id) : processes_(processes), handle_(processes.openProcess(id)) {}
  ~OpenedProcess() {
    if (handle_) processes_.closeProcess(handle_);
  }
  OpenedProcess(const OpenedProcess&) = delete;
  OpenedProcess& operator=(const OpenedProcess&) = delete;
  ProcessHandle handle() const { return handle_; }

 private:
  Processes& processes_;
  ProcessHandle handle_;
};

// A name the platform wrote into a kPathBufferUnits buffer, bounded however many units
// it claims.
std::u16string nameFromBuffer(const char16_t* buffer, uint32_t units) {
  return std::u16string(buffer, std::min<uint32_t>(units, kPathBufferUnits - 1));
}

// Bounds on what the system reports, so that a misbehaving answer cannot make the buffers
// grow without end.
constexpr uint32_t kMaxProcessIds = 1u << 20;
constexpr uint32_t kMaxModuleRoom = 1u << 16;

}  // namespace

std::u16string imagePathOf(Processes& processes, uint32_t id, const VolumeMap& map) {
  OpenedProcess process(processes, id);
  if (!process.handle()) return kUnknownImagePath;
  char16_t buffer[kPathBufferUnits] = {};
  uint32_t units = processes.processImageFileName(process.handle(), buffer);
  if (units == 0) return kUnknownImagePath;
  std::u16string path = nameFromBuffer(buffer, units);
  toDrivePath(path, map);
  return path;
}

uint32_t ProcessInventory::build() {
  processCount_ = 0;
  processIds_.clear();
  volumeMap_.clear();
  moduleCapacity_ = 0;
  modulePaths_.clear();
  seen_.clear();

  enumerateProcessIds();
  volumeMap_ = buildVolumeMap(volumes_);

  uint64_t capacity = 0;
  for (uint32_t id : processIds_) capacity += moduleCountOf(id);
  moduleCapacity_ = uint32_t(std::min<uint64_t>(capacity, UINT32_MAX));
  // The counts are only a hint for the allocation: a process may load modules between
  // the passes, and those paths are kept too.
  modulePaths_.reserve(std::min<uint32_t>(moduleCapacity_, 1u << 16));

  std::vector<std::u16string> list;
  for (uint32_t id : processIds_) {
    list.clear();
    collectModulesOf(id, list);
    for (std::u16string& path : list) addUnique(std::move(path));
  }
  return uint32_t(modulePaths_.size());
}

void ProcessInventory::enumerateProcessIds() {
  uint32_t capacity = kProcessIdStep;
  for (;;) {
    processIds_.assign(capacity, 0);
    uint32_t count = 0;
    if (!processes_.enumProcesses(processIds_.data(), capacity, count)) count = 0;
    count = std::min(count, capacity);
    // A full buffer may have cut the list: ask again with room for more.
    if (count == capacity && capacity < kMaxProcessIds) {
      capacity += kProcessIdStep;
      continue;
    }
    processIds_.resize(count);
    processCount_ = count;
    return;
  }
}

uint32_t ProcessInventory::moduleCountOf(uint32_t id) {
  OpenedProcess process(processes_, id);
  if (!process.handle()) return 0;
  std::vector<ModuleHandle> modules;
  for (uint32_t room = kModulesPerProcess;; room += kModulesPerProcess) {
    modules.resize(room);
    uint32_t needed = 0;
    if (!processes_.enumProcessModules(process.handle(), modules.data(), room, needed)) return 0;
    // The count stands even when it outgrew the buffer; the retries only follow a process
    // that is still loading modules, up to a bound.
    if (needed <= room || room >= kMaxModuleRoom) return needed;
  }
}

void ProcessInventory::collectModulesOf(uint32_t id, std::vector<std::u16string>& list) {
  OpenedProcess process(processes_, id);
  if (!process.handle()) return;
  ModuleHandle modules[kModulesPerProcess] = {};
  uint32_t needed = 0;
  if (!processes_.enumProcessModules(process.handle(), modules, kModulesPerProcess, needed)) return;
  const uint32_t count = std::min(needed, kModulesPerProcess);
  char16_t buffer[kPathBufferUnits];
  for (uint32_t k = 0; k < count; ++k) {
    if (k == 0) {
      list.push_back(imagePathOf(processes_, id, volumeMap_));
      continue;
    }
    uint32_t units = processes_.moduleFileName(process.handle(), modules[k], buffer);
    if (units == 0) continue;
    list.push_back(nameFromBuffer(buffer, units));
  }
}

void ProcessInventory::addUnique(std::u16string path) {
  for (char16_t& c : path) c = asciiLower(c);
  // The set stands in for a linear search of the list: the same answer without the
  // quadratic cost on machines with many processes.
  if (!seen_.insert(path).second) return;
  modulePaths_.push_back(std::move(path));
}

}  // namespace vorunda
