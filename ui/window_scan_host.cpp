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
#include "resources/ui_strings.h"
#include "ui/prompt_box.h"
#include "ui/ui_state.h"
#include "ui/window_pages.h"

namespace vorunda {
namespace {

// The control that shows `view`; null while it does not exist.
HWND windowOfView(uint32_t view) {
  const ControlWindows& c = controls();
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
void invalidatePendingViews() {
  const uint32_t pending = pendingViews().pending();
  for (uint32_t bit = 1; bit != 0 && bit <= pending; bit <<= 1) {
    if (!(pending & bit)) continue;
    if (HWND window = windowOfView(bit))
      InvalidateRect(window, nullptr, FALSE);
    else
      pendingViews().take(bit);
  }
}

// The scan thread reports every step (tens of thousands in a scan). Invalidating on each
// made the controls repaint as fast as the user-interface thread could draw them, and
// under Wine every paint is a round of X requests that took the processor from the scan.
// So the scan thread only marks its views, and the user-interface thread repaints the
// marked ones on this frame timer while the scan runs.
constexpr UINT kRepaintMilliseconds = 40;  // 25 frames a second

void CALLBACK onRepaintTimer(HWND, UINT, UINT_PTR timer, DWORD) {
  // Read before the repaint: once the thread has ended, nothing marks views any more, so
  // this repaint is the last the timer owes.
  const ScanResults& results = scanResults();
  const bool scanEnded = results.ended.load(std::memory_order_acquire);
  invalidatePendingViews();
  if (!scanEnded) return;
  KillTimer(nullptr, timer);
  // Every outcome of a posted lookup ends here, complete or not, so no failure can leave
  // the window waiting on the scan page. A scan given up at the connection prompt closed
  // the window instead.
  if (results.lookupDone.load(std::memory_order_acquire)) showEndedScanResults();
}

class WindowScanHost final : public ScanHost {
 public:
  // On the scan thread the views are only marked (the frame timer repaints them); on the
  // user-interface thread (the indicator timer, once a second) the controls are
  // invalidated at once. Only the controls are invalidated, never the main window, which
  // does not clip its children.
  void viewsChanged(uint32_t views) override {
    pendingViews().mark(views);
    if (GetCurrentThreadId() == userInterfaceThread_) invalidatePendingViews();
  }

  void setUserInterfaceThread(DWORD thread) { userInterfaceThread_ = thread; }

  void scanStarting() override {
    if (appSettings().isWindows7 && taskbarList()) {
      taskbarList()->SetProgressState(mainWindow(), TBPF_NORMAL);
      taskbarList()->SetProgressValue(
          mainWindow(), scanResults().progress.counters.progressPercent.load(), 100);
    }
  }

  bool retryConnection(const std::u16string& title, const std::u16string& message) override {
    const UiStrings::Update& u = uiStrings().update;
    return askYesNo(mainWindow(), message, title, 0, {u.yes, u.no}) != IDNO;
  }

  void closeMainWindow() override { SendMessageW(mainWindow(), WM_CLOSE, 0, 0); }

 private:
  DWORD userInterfaceThread_ = 0;
};

// What the scan thread takes with it; made on the main thread before it starts and never
// freed (the thread may outlive the window).
struct ScanJob {
  ScanOptions options;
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
  runScan(system, job.options, windowScanHost(), scanResults());
  return 0;
}

WindowScanHost& theWindowScanHost() {
  static WindowScanHost* host = new WindowScanHost;
  return *host;
}

}  // namespace

ScanHost& windowScanHost() { return theWindowScanHost(); }

bool startWindowScan() {
  const AppSettings& settings = appSettings();
  const UiStrings& strings = uiStrings();
  ScanJob* job = new ScanJob{scanOptionsFor(settings, strings)};

  ScanResults& results = scanResults();
  theWindowScanHost().setUserInterfaceThread(GetCurrentThreadId());
  results.progress.setObserver(&windowScanHost());
  results.progress.setOnlineLookupText(strings.scanner.onlineLookup);

  const uintptr_t thread = _beginthreadex(nullptr, 0, scanThread, job, 0, nullptr);
  if (thread == 0) {
    delete job;
    return false;
  }
  CloseHandle(reinterpret_cast<HANDLE>(thread));
  // Without the timer the scan's views would not repaint until the user-interface thread
  // changes something itself; a thread timer fails only when the system is out of them.
  SetTimer(nullptr, 0, kRepaintMilliseconds, onRepaintTimer);
  return true;
}

}  // namespace vorunda
