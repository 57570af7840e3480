// The process and module inventory: every module file loaded into a running process, as
// an ordered list of unique lower-case paths, image paths turned into drive-letter form.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/processes.h"
#include "platform/volumes.h"
#include "scan/volume_map.h"

namespace vorunda {

// Stands for an image path that could not be read.
inline constexpr char16_t kUnknownImagePath[] = u"<unknown>";

// Modules considered per process, the process's image included.
constexpr uint32_t kModulesPerProcess = 1024;

// The process identifier buffer grows in steps of this many identifiers.
constexpr uint32_t kProcessIdStep = 128;

// The drive-form image path of process `id` (GetProcessImageFileNameW, then toDrivePath),
// or "<unknown>" when the process cannot be opened or its image path cannot be read.
std::u16string imagePathOf(Processes& processes, uint32_t id, const VolumeMap& map);

class ProcessInventory {
 public:
  ProcessInventory(Processes& processes, Volumes& volumes) : processes_(processes), volumes_(volumes) {}

  // Discards the previous content, enumerates the processes and the volumes, counts the
  // modules of every process, then collects the image path and module file names of each
  // process, lower-cased (A to Z only) and without repeats, in the order of first
  // appearance. Returns the number of paths collected. Failures only make the list
  // shorter: a process that cannot be opened or listed contributes nothing, an image path
  // that cannot be read becomes "<unknown>", a module name that cannot be read is
  // skipped. Module names are kept in the form the system gives them (native forms such
  // as \SystemRoot\... included); only image paths are turned into drive form.
  uint32_t build();

  // Number of process identifiers the last enumeration returned.
  uint32_t processCount() const { return processCount_; }
  // Sum of the module counts of the first pass: the room set aside for the paths. Paths
  // that appear between the two passes are kept beyond it.
  uint32_t moduleCapacity() const { return moduleCapacity_; }
  // The unique module paths, lower-cased, each at most 259 units.
  const std::vector<std::u16string>& modulePaths() const { return modulePaths_; }
  const VolumeMap& volumeMap() const { return volumeMap_; }

 private:
  void enumerateProcessIds();
  uint32_t moduleCountOf(uint32_t id);
  void collectModulesOf(uint32_t id, std::vector<std::u16string>& list);
  void addUnique(std::u16string path);

  Processes& processes_;
  Volumes& volumes_;
  uint32_t processCount_ = 0;
  std::vector<uint32_t> processIds_;
  VolumeMap volumeMap_;
  uint32_t moduleCapacity_ = 0;
  std::vector<std::u16string> modulePaths_;
  std::unordered_set<std::u16string> seen_;
};

}  // namespace vorunda
