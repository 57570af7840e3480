// The page changes carried out on the real windows.
#include "ui/window_pages.h"

#include "scan_thread/scan_thread.h"
#include "ui/controls/control_table.h"
#include "ui/program_context.h"
#include "ui/results_page.h"
#include "ui/taskbar_link.h"
#include "ui/window_scan_host.h"

namespace vorunda {

// Stores the new handle in the control table, where show, hide and invalidate look it up; a row
// with its own create function makes its control that way, and any other row goes through
// createControl.
void WindowPageDriver::create(Control control) {
  const ControlRow& row = controlRow(control);
  context_.controls[control] = row.create ? row.create(context_, row) : createControl(context_, row);
}

// Show, hide and invalidate each skip a control whose handle is still null.
void WindowPageDriver::show(Control control) {
  if (HWND window = context_.controls[control]) ShowWindow(window, SW_SHOW);
}

void WindowPageDriver::hide(Control control) {
  if (HWND window = context_.controls[control]) ShowWindow(window, SW_HIDE);
}

// FALSE repaints without erasing the background first.
void WindowPageDriver::invalidate(Control control) {
  if (HWND window = context_.controls[control]) InvalidateRect(window, nullptr, FALSE);
}

void WindowPageDriver::narrowScannedLine() {
  const SkinConfig& skin = context_.skin;
  const SkinRect& line = skin.rect.scannedFileNameStatic;
  // Keeps the skin's position and height and takes the save-log button's width off the line's
  // width; TRUE repaints the moved window.
  if (HWND window = context_.controls[Control::ScannedFileNameStatic])
    MoveWindow(window, line.x, line.y, line.width - skin.rect.saveLogButton.width, line.height,
               TRUE);
}

void WindowPageDriver::showScanLineText(const std::u16string& text) {
  // The text goes into the results' progress record, not straight into the control.
  context_.results->progress.scannedItemText.set(text);
}

void WindowPageDriver::clearTaskbarProgress() {
  ITaskbarList3* taskbar = taskbarListOf(context_);
  // Acts only on exactly Windows 7 and when a taskbar list is available.
  if (context_.settings.isWindows7 && taskbar)
    taskbar->SetProgressState(context_.mainWindow, TBPF_NOPROGRESS);
}

bool WindowPageDriver::startScanThread() { return startWindowScan(context_); }

void createStartPageControls(ProgramContext& context) {
  // A driver holds only a reference to the context, so each entry point builds its own for the one
  // call.
  WindowPageDriver driver(context);
  createStartPage(driver, context.state);
}

void clickStart(ProgramContext& context) {
  WindowPageDriver driver(context);
  startClicked(driver, context.state);
}

void clickTermsBox(ProgramContext& context) {
  WindowPageDriver driver(context);
  termsBoxClicked(driver, context.state);
}

void showEndedScanResults(ProgramContext& context) {
  const ScanResults& results = *context.results;
  WindowPageDriver driver(context);
  showResultsPage(driver, context.state,
                  resultsPageFor(context.strings, scanVerdict(results),
                                 results.progress.counters.detectionCount.load()));
}

}  // namespace vorunda
