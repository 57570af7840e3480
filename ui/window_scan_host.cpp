// The window's ScanHost and the scan thread.
#include "ui/window_scan_host.h"

#include <process.h>

#include <iostream>

#include "lookup/update_server.h"
#include "platform/environment.h"
#include "platform/file_probe.h"
#include "platform/file_reader.h"
#include "platform/module_resources.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/volumes.h"
#include "platform/win32/wide.h"
#include "platform/wow64.h"
#include "ui/ui_state.h"

namespace vorunda {
namespace {

// The control that shows `view`; null while it does not exist.
HWND windowOfView(uint32_t view) {
  const ControlWindows& c = controls();
  switch (view) {
    case kScannedItemView: return c.scannedFileNameStatic;
    case kIndicatorView: return c.indicatorBar;
    case kFilesPanelView: return c.topLeftPanelStatic;
    case kTracesPanelView: return c.topMiddlePanelStatic;
    case kDetectionsPanelView: return c.topRightPanelStatic;
    case kDetectionListView: return c.customListViewClient;
    default: return nullptr;
  }
}

class WindowScanHost final : public ScanHost {
 public:
  // Invalidates each control whose view turned pending; a view that is already pending
  // awaits its paint, which reads the newest state anyway. Only those controls are
  // invalidated, never the main window, which does not clip its children.
  void viewsChanged(uint32_t views) override {
    const uint32_t fresh = pendingViews().mark(views);
    for (uint32_t bit = 1; bit != 0 && bit <= fresh; bit <<= 1) {
      if (!(fresh & bit)) continue;
      if (HWND window = windowOfView(bit))
        InvalidateRect(window, nullptr, FALSE);
      else
        pendingViews().take(bit);  // nothing paints it: do not leave it pending
    }
  }

  void scanStarting() override {
    if (appSettings().isWindows7 && taskbarList()) {
      taskbarList()->SetProgressState(mainWindow(), TBPF_NORMAL);
      taskbarList()->SetProgressValue(
          mainWindow(), scanResults().progress.counters.progressPercent.load(), 100);
    }
  }

  bool retryConnection(const std::u16string& title, const std::u16string& message) override {
    // A box that cannot be shown (0) counts as No rather than retrying unseen for ever.
    return MessageBoxW(mainWindow(), wide(message), wide(title), MB_YESNO) == IDYES;
  }

  void closeMainWindow() override { SendMessageW(mainWindow(), WM_CLOSE, 0, 0); }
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
  runScan(system, job.options, windowScanHost(), scanResults());
  return 0;
}

}  // namespace

ScanHost& windowScanHost() {
  static WindowScanHost* host = new WindowScanHost;
  return *host;
}

bool startWindowScan() {
  const AppSettings& settings = appSettings();
  const UiStrings& strings = uiStrings();
  ScanJob* job = new ScanJob;
  ScanOptions& options = job->options;
  options.osMajor = settings.osMajor;
  options.osMinor = settings.osMinor;
  options.localeTag = settings.localeTag;
  options.refer = settings.refer;
  options.debugDump = settings.debugDump;
  chooseUpdateServer(settings, toUtf8(skinConfig().services.updateServer), options.server);
  options.connectionTitle = strings.connection.title;
  options.connectionLine1 = strings.connection.line1;
  options.connectionLine2 = strings.connection.line2;

  ScanResults& results = scanResults();
  results.progress.setObserver(&windowScanHost());
  results.progress.setOnlineLookupText(strings.scanner.onlineLookup);

  const uintptr_t thread = _beginthreadex(nullptr, 0, scanThread, job, 0, nullptr);
  if (thread == 0) {
    delete job;
    return false;
  }
  CloseHandle(reinterpret_cast<HANDLE>(thread));
  return true;
}

}  // namespace vorunda
