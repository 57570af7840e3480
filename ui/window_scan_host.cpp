// The window's ScanHost and the scan thread.
#include "ui/window_scan_host.h"

#include <process.h>

#include <iostream>

#include "utils/service_addresses.h"
#include "platform/environment.h"
#include "platform/file_probe.h"
#include "platform/file_reader.h"
#include "platform/module_resources.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/standard_output.h"
#include "utils/text.h"
#include "platform/tree_listing.h"
#include "platform/volumes.h"
#include "platform/win32/wide.h"
#include "platform/wow64.h"
#include "ui/program_context.h"
#include "ui/taskbar_link.h"
#include "ui/window_pages.h"

namespace vorunda {
namespace {

// The control that shows `view`; null while it does not exist.
HWND windowOfView(const ProgramContext& context, uint32_t view) {
  const ControlWindows& c = context.controls;
  switch (view) {
    case kScannedItemView: return c[Control::ScannedFileNameStatic];
    case kIndicatorView: return c[Control::IndicatorBar];
    case kFilesPanelView: return c[Control::TopLeftPanelStatic];
    case kTracesPanelView: return c[Control::TopMiddlePanelStatic];
    case kDetectionsPanelView: return c[Control::TopRightPanelStatic];
    case kDetectionListView: return c[Control::CustomListViewClient];
    default: return nullptr;
  }
}

// Invalidates the control of each pending view; a view without a control is taken, so
// that it is not left pending. The paint of each control takes its bit.
void invalidatePendingViews(ProgramContext& context) {
  const uint32_t pending = context.pendingViews.pending();
  for (uint32_t bit = 1; bit != 0 && bit <= pending; bit <<= 1) {
    if (!(pending & bit)) continue;
    if (HWND window = windowOfView(context, bit))
      InvalidateRect(window, nullptr, FALSE);
    else
      context.pendingViews.take(bit);
  }
}

// The scan thread reports every step (tens of thousands in a scan). Invalidating on each
// made the controls repaint as fast as the user-interface thread could draw them, and
// under Wine every paint is a round of X requests that took the processor from the scan.
// So the scan thread only marks its views, and the user-interface thread repaints the
// marked ones on this frame timer while the scan runs.
constexpr UINT kRepaintMilliseconds = 40;  // 25 frames a second
constexpr UINT_PTR kRepaintTimer = 1;      // a timer of the main window

void CALLBACK onRepaintTimer(HWND window, UINT, UINT_PTR timer, DWORD) {
  ProgramContext& context = contextOf(window);
  // Read before the repaint: once the thread has ended, nothing marks views any more, so
  // this repaint is the last the timer owes.
  const ScanResults& results = *context.results;
  const bool scanEnded = results.ended.load(std::memory_order_acquire);
  invalidatePendingViews(context);
  if (!scanEnded) return;
  KillTimer(window, timer);
  // Every outcome of a posted lookup ends here, complete or not, so no failure can leave
  // the window waiting on the scan page. A scan given up at the connection prompt closed
  // the window instead.
  if (results.lookupDone.load(std::memory_order_acquire)) showEndedScanResults(context);
}

class WindowScanHost final : public ScanHost {
 public:
  explicit WindowScanHost(ProgramContext& context) : context_(context) {}

  // On the scan thread the views are only marked (the frame timer repaints them); on the
  // user-interface thread (the indicator timer, once a second) the controls are
  // invalidated at once. Only the controls are invalidated, never the main window, which
  // does not clip its children.
  void viewsChanged(uint32_t views) override {
    context_.pendingViews.mark(views);
    if (GetCurrentThreadId() == userInterfaceThread_) invalidatePendingViews(context_);
  }

  void setUserInterfaceThread(DWORD thread) { userInterfaceThread_ = thread; }

  void scanStarting() override {
    ITaskbarList3* taskbar = taskbarListOf(context_);
    if (context_.settings.isWindows7 && taskbar) {
      taskbar->SetProgressState(context_.mainWindow, TBPF_NORMAL);
      taskbar->SetProgressValue(context_.mainWindow,
                                context_.results->progress.counters.progressPercent.load(), 100);
    }
  }

  bool retryConnection(const std::u16string& title, const std::u16string& message) override {
    return MessageBoxW(context_.mainWindow, wide(message), wide(title), MB_YESNO) != IDNO;
  }

  void closeMainWindow() override { SendMessageW(context_.mainWindow, WM_CLOSE, 0, 0); }

 private:
  ProgramContext& context_;
  DWORD userInterfaceThread_ = 0;
};

// What the scan thread takes with it; made on the main thread before it starts and never
// freed (the thread may outlive the window, and with it the host and the results).
struct ScanJob {
  ScanOptions options;
  WindowScanHost& host;
  ScanResults& results;
};

unsigned __stdcall scanThread(void* argument) {
  const ScanJob& job = *static_cast<ScanJob*>(argument);
  ScanSystem system{ownModuleResources(), systemRegistry(),   systemEnvironment(),
                    systemFileProbe(),    thirtyTwoBitView(), systemProcesses(),
                    systemVolumes(),      systemFileReader(), systemClock(),
                    std::cout,            standardOutput()};
  // The debug switch VORUNDA_PER_TRACE (any value) tests every trace by its own open, as
  // vorunda-scan --per-trace does, for comparison.
  if (systemEnvironment().variable(u"VORUNDA_PER_TRACE").empty())
    system.listing = &systemTreeListing();
  runScan(system, job.options, job.host, job.results);
  return 0;
}

}  // namespace

bool startWindowScan(ProgramContext& context) {
  const AppSettings& settings = context.settings;
  const UiStrings& strings = context.strings;
  // Like the job, the host is never freed: the scan thread may report into it after the
  // window has gone, until the process ends.
  WindowScanHost* host = new WindowScanHost(context);
  ScanResults& results = *context.results;
  ScanJob* job = new ScanJob{scanOptionsFor(settings, strings), *host, results};

  host->setUserInterfaceThread(GetCurrentThreadId());
  results.progress.setObserver(host);
  results.progress.setOnlineLookupText(strings.scanner.onlineLookup);

  const uintptr_t thread = _beginthreadex(nullptr, 0, scanThread, job, 0, nullptr);
  if (thread == 0) {
    delete job;
    return false;
  }
  CloseHandle(reinterpret_cast<HANDLE>(thread));
  // Without the timer the scan's views would not repaint until the user-interface thread
  // changes something itself; a thread timer fails only when the system is out of them.
  SetTimer(context.mainWindow, kRepaintTimer, kRepaintMilliseconds, onRepaintTimer);
  return true;
}

}  // namespace vorunda
