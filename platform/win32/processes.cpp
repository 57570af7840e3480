// Processes and modules with the process status interface (PSAPI).
#include <windows.h>
#include <psapi.h>

#include "platform/processes.h"
#include "platform/win32/wide.h"

namespace vorunda {
namespace {

class Win32Processes final : public Processes {
 public:
  bool enumProcesses(uint32_t* ids, uint32_t capacity, uint32_t& count) override {
    static_assert(sizeof(DWORD) == sizeof(uint32_t), "process identifiers are 32 bits");
    DWORD bytes = 0;
    // The capacity is converted from ids to bytes, and the bytes written are converted back to a
    // count. A count equal to capacity can mean the list was cut short and a larger array is
    // needed.
    if (!EnumProcesses(reinterpret_cast<DWORD*>(ids), capacity * sizeof(DWORD), &bytes)) return false;
    count = bytes / sizeof(DWORD);
    return true;
  }

  ProcessHandle openProcess(uint32_t id) override {
    // Asks for query and memory-read rights, which the module calls need. A process that refuses
    // this yields a null handle, as OpenProcess reports failure that way.
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, id);
    return reinterpret_cast<ProcessHandle>(process);
  }

  bool enumProcessModules(ProcessHandle process, ModuleHandle* modules, uint32_t capacity,
                          uint32_t& needed) override {
    static_assert(sizeof(HMODULE) == sizeof(ModuleHandle), "module handles fit");
    DWORD bytesNeeded = 0;
    if (!EnumProcessModules(reinterpret_cast<HANDLE>(process), reinterpret_cast<HMODULE*>(modules),
                            capacity * sizeof(HMODULE), &bytesNeeded))
      return false;
    // needed is the number of modules the whole list takes, which may be more than capacity; only
    // min(needed, capacity) entries were filled.
    needed = bytesNeeded / sizeof(HMODULE);
    return true;
  }

  uint32_t moduleFileName(ProcessHandle process, ModuleHandle module, char16_t* buffer) override {
    // The buffer must hold kPathBufferUnits; the result is the units copied without the
    // terminator, or 0 on failure.
    return GetModuleFileNameExW(reinterpret_cast<HANDLE>(process), reinterpret_cast<HMODULE>(module),
                                wide(buffer), kPathBufferUnits);
  }

  uint32_t processImageFileName(ProcessHandle process, char16_t* buffer) override {
    // Returns a device-form path such as \Device\HarddiskVolume1\..., which the volume mapping
    // turns into a drive-letter path; 0 on failure.
    return GetProcessImageFileNameW(reinterpret_cast<HANDLE>(process), wide(buffer), kPathBufferUnits);
  }

  void closeProcess(ProcessHandle process) override { CloseHandle(reinterpret_cast<HANDLE>(process)); }
};

}  // namespace

Processes& systemProcesses() {
  static Win32Processes instance;
  return instance;
}

}  // namespace vorunda
