// The page changes carried out on the real windows.
#include "ui/window_pages.h"

#include "ui/controls/control_table.h"
#include "ui/keyboard_focus.h"
#include "ui/results_page.h"
#include "ui/ui_state.h"
#include "ui/window_scan_host.h"

namespace vorunda {
namespace {

HWND& handleOf(Control control) { return controls()[control]; }

class WindowPageDriver final : public PageDriver {
 public:
  void create(Control control) override {
    const ControlRow& row = controlRow(control);
    handleOf(control) = row.create ? row.create(row) : createControl(row);
  }
  void show(Control control) override {
    if (HWND window = handleOf(control)) ShowWindow(window, SW_SHOW);
  }
  void hide(Control control) override {
    if (HWND window = handleOf(control)) ShowWindow(window, SW_HIDE);
  }
  void invalidate(Control control) override {
    if (HWND window = handleOf(control)) InvalidateRect(window, nullptr, FALSE);
  }
  void narrowScannedLine() override {
    const SkinConfig& skin = skinConfig();
    const SkinRect& line = skin.rect.scannedFileNameStatic;
    if (HWND window = controls()[Control::ScannedFileNameStatic])
      MoveWindow(window, line.x, line.y, line.width - skin.rect.saveLogButton.width, line.height,
                 TRUE);
  }
  void showScanLineText(const std::u16string& text) override {
    scanResults().progress.scannedItemText.set(text);
  }
  void clearTaskbarProgress() override {
    if (appSettings().isWindows7 && taskbarList())
      taskbarList()->SetProgressState(mainWindow(), TBPF_NOPROGRESS);
  }
  bool startScanThread() override { return startWindowScan(); }
};

}  // namespace

PageDriver& windowPageDriver() {
  static WindowPageDriver driver;
  return driver;
}

void createStartPageControls() { createStartPage(windowPageDriver(), interfaceState()); }

void showEndedScanResults() {
  const ScanResults& results = scanResults();
  showResultsPage(windowPageDriver(), interfaceState(),
                  resultsPageFor(uiStrings(), scanVerdict(results),
                                 results.progress.counters.detectionCount.load()));
  focusPageStart();
}

}  // namespace vorunda
