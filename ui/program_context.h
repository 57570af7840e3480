// The window program's one owner of its state: the settings, the texts, the skin with its
// fonts, pictures and brushes, the scan's results, the taskbar link, the pending views,
// the interface state and the window table. WinMain makes it; every window of the program
// reaches it through the main window's user data (contextOf), page code takes it by
// reference. Only the user-interface thread touches it, except the scan results and the
// pending views, which the scan thread writes.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>

#include "resources/skin_config.h"
#include "resources/ui_strings.h"
#include "ui/com_owners.h"
#include "scan/scan_observer.h"
#include "ui/control_windows.h"
#include "ui/gdi_owners.h"
#include "ui/interface_state.h"
#include "ui/list_view_shared.h"
#include "ui/skin_fonts.h"
#include "ui/skin_images.h"
#include "utils/app_settings.h"

namespace vorunda {

struct ScanResults;   // scan_thread/scan_thread.h
struct TaskbarLink;   // ui/taskbar_link.h

struct UiBrushes {
  Brush white;           // the scan line's ground
  Brush listBackground;  // the results list's ground
};

struct ProgramContext {
  ProgramContext();
  ~ProgramContext();
  ProgramContext(const ProgramContext&) = delete;
  ProgramContext& operator=(const ProgramContext&) = delete;

  AppSettings settings;
  UiStrings strings;
  SkinConfig skin;
  SkinFonts fonts;
  SkinImages images;
  UiBrushes brushes;
  // The results of the program's one scan, made with the context. A scan thread that is
  // still running when the program closes writes them until the process ends, so they
  // are freed only by releaseScanResults.
  std::unique_ptr<ScanResults> results;
  std::unique_ptr<TaskbarLink> taskbar;
  // Coalesces the scan's repaint requests: a view's control is invalidated when its bit
  // turns on; the control's paint takes the bit after BeginPaint (which validates whatever
  // was invalidated before it) and before reading the state it draws.
  PendingViews pendingViews;
  InterfaceState state;
  ControlWindows controls;
  HWND mainWindow = nullptr;  // null until start-up has created it
  ListViewShared list;        // what the results list's two windows share
  // The keyboard focus: whether its marks show (from the first key pressed in the window)
  // and the control focused last, focused again when the window is activated again.
  struct KeyboardFocus {
    bool marksShown = false;
    HWND last = nullptr;
  } focus;
  // COM on the window's thread for handing accessible objects to screen readers,
  // initialised when the first one is asked for.
  std::optional<ComScope> com;
};

// The context of the program `window` belongs to: the user data of its top-level window,
// which the main window takes from its creation data.
ProgramContext& contextOf(HWND window);

// After the message loop: frees the scan results with their detection list, unless a scan
// thread is still running (it keeps writing until the process ends). Nothing may use the
// results afterwards.
void releaseScanResults(ProgramContext& context);

}  // namespace vorunda
