// The window side's process-wide records: the interface state, the main window and one
// handle per control (null until the control exists), the taskbar list, the brushes, and
// the program's one record of its settings, texts, skin and scan results.
#pragma once

#include <windows.h>

#include <shobjidl.h>

#include <array>
#include <optional>

#include "scan_thread/scan_thread.h"
#include "utils/app_settings.h"
#include "resources/skin_config.h"
#include "resources/ui_strings.h"
#include "scan/scan_observer.h"
#include "ui/com_owners.h"
#include "ui/gdi_owners.h"
#include "ui/interface_state.h"
#include "ui/page_changes.h"

namespace vorunda {

// One handle per control, null until the control exists.
class ControlWindows {
 public:
  HWND& operator[](Control control) { return handles_[size_t(control)]; }
  HWND operator[](Control control) const { return handles_[size_t(control)]; }

 private:
  std::array<HWND, kControlCount> handles_{};
};

ControlWindows& controls();
InterfaceState& interfaceState();

// The main window; null until start-up has created it.
HWND& mainWindow();
// The taskbar button's list: made on each "TaskbarButtonCreated" message (Windows 7
// only), with COM initialised once for the window's thread on the first of them. The list
// is released before COM is uninitialised (members end in reverse order).
struct TaskbarLink {
  std::optional<ComScope> com;
  ComPtr<ITaskbarList3> list;
};
TaskbarLink& taskbarLink();
// The list; null until the first "TaskbarButtonCreated" message has arrived.
inline ITaskbarList3* taskbarList() { return taskbarLink().list.get(); }

struct UiBrushes {
  Brush white;           // the scan line's ground
  Brush listBackground;  // the results list's ground
};
UiBrushes& uiBrushes();

// The results of the program's one scan. Lives until the process ends (the scan thread may
// still write it while the program closes).
ScanResults& scanResults();
// After the message loop: frees the scan results with their detection list, unless a scan
// thread is still running (it keeps writing until the process ends). Nothing may use
// scanResults() afterwards.
void releaseScanResults();

// Coalesces the scan's repaint requests: a view's control is invalidated when its bit
// turns on; the control's paint takes the bit after BeginPaint (which validates whatever
// was invalidated before it) and before reading the state it draws.
PendingViews& pendingViews();

}  // namespace vorunda
