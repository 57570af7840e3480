// Running processes and their loaded modules, as the process inventory reads them:
// enumerate process identifiers, open a process for querying, list its module handles
// and read the file names of its image and modules.
#pragma once

#include <cstdint>

namespace vorunda {

using ProcessHandle = uintptr_t;  // 0: no handle
using ModuleHandle = uintptr_t;

// Longest path a name buffer takes: 260 units including the terminator.
constexpr uint32_t kPathBufferUnits = 260;

class Processes {
 public:
  virtual ~Processes() = default;

  // EnumProcesses into `ids` with room for `capacity` identifiers. Returns false when the
  // call fails; otherwise sets `count` to the identifiers written (the byte count
  // returned divided by 4). A count equal to the capacity means there may be more.
  virtual bool enumProcesses(uint32_t* ids, uint32_t capacity, uint32_t& count) = 0;

  // OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, no inheritance, id). Returns 0
  // when the process cannot be opened; otherwise a handle the caller must close.
  virtual ProcessHandle openProcess(uint32_t id) = 0;

  // EnumProcessModules into `modules` with room for `capacity` handles. Returns false when
  // the call fails; otherwise sets `needed` to the number of handles the process has (the
  // bytes needed divided by the size of one handle), which may exceed the capacity.
  virtual bool enumProcessModules(ProcessHandle process, ModuleHandle* modules, uint32_t capacity,
                                  uint32_t& needed) = 0;

  // GetModuleFileNameExW into `buffer` of kPathBufferUnits units. Returns the number of
  // units written before the terminator (the name cut to the buffer), 0 on failure.
  virtual uint32_t moduleFileName(ProcessHandle process, ModuleHandle module, char16_t* buffer) = 0;

  // GetProcessImageFileNameW into `buffer` of kPathBufferUnits units: the image path in
  // device form (\Device\HarddiskVolume1\...). Returns the units written, 0 on failure.
  virtual uint32_t processImageFileName(ProcessHandle process, char16_t* buffer) = 0;

  // CloseHandle.
  virtual void closeProcess(ProcessHandle process) = 0;
};

// The running system's processes (Windows only).
Processes& systemProcesses();

}  // namespace vorunda
