// The window side's process-wide records.
#include "ui/ui_state.h"

namespace vorunda {

ControlWindows& controls() {
  static ControlWindows windows;
  return windows;
}

InterfaceState& interfaceState() {
  static InterfaceState state;
  return state;
}

HWND& mainWindow() {
  static HWND window = nullptr;
  return window;
}

TaskbarLink& taskbarLink() {
  static TaskbarLink link;
  return link;
}

UiBrushes& uiBrushes() {
  static UiBrushes brushes;
  return brushes;
}

namespace {
// Not a static object: a scan thread that is still running when the program ends keeps
// writing into it until the process is gone, so no destructor may run at exit.
ScanResults* results = nullptr;
}  // namespace

ScanResults& scanResults() {
  if (!results) results = new ScanResults;
  return *results;
}

void releaseScanResults() {
  if (results && interfaceState().scanStarted && !results->ended.load()) return;
  delete results;
  results = nullptr;
}

PendingViews& pendingViews() {
  static PendingViews* views = new PendingViews;
  return *views;
}

}  // namespace vorunda
