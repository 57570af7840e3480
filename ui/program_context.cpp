// The program context's parts that need the complete types of its held records.
#include "ui/program_context.h"

#include "scan_thread/scan_thread.h"
#include "ui/taskbar_link.h"

namespace vorunda {

ProgramContext::ProgramContext()
    : results(std::make_unique<ScanResults>()), taskbar(std::make_unique<TaskbarLink>()) {}

ProgramContext::~ProgramContext() = default;

ProgramContext& contextOf(HWND window) {
  HWND top = GetAncestor(window, GA_ROOT);
  return *reinterpret_cast<ProgramContext*>(GetWindowLongPtrW(top ? top : window, GWLP_USERDATA));
}

ITaskbarList3* taskbarListOf(const ProgramContext& context) { return context.taskbar->list.get(); }

void releaseScanResults(ProgramContext& context) {
  ScanResults* results = context.results.get();
  if (results && context.state.scanStarted && !results->ended.load()) {
    context.results.release();  // the running thread keeps it until the process ends
    return;
  }
  context.results.reset();
}

}  // namespace vorunda
