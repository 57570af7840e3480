// What the two window classes of the results list share: the skin, the view state, the
// shown list with its row index, the two pens and the tip that shows a cut name whole.
// Both windows keep it in their user data. Only the user-interface thread touches it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/win32/wide.h"
#include "scan/scan_observer.h"
#include "ui/control_kit.h"
#include "ui/list_row_index.h"
#include "ui/list_view.h"

namespace vorunda {

struct ListViewShared {
  ListViewSkin skin;
  ListViewState state;
  HWND frame = nullptr;
  HWND client = nullptr;         // the main window forwards WM_MOUSEWHEEL to it
  HWND tip = nullptr;            // the tooltip of cut names, null when it could not be made
  size_t tipEntry = SIZE_MAX;    // the detection whose name the tip shows, SIZE_MAX: hidden
  bool hoverArmed = false;       // a hover report (TME_HOVER) has been asked for
  DetectionList* detections = nullptr;
  ListRowIndex rows;             // block start rows of `detections`
  size_t current = 0;            // the keyboard's current detection, a position in `rows`
  Pen edgePen, backgroundPen;
  ListScrollAxis verticalSet, horizontalSet;  // the numbers each bar was last given
  // The scan's repaint requests: the client's paint takes its bit; null for a list that
  // no scan repaints.
  PendingViews* pendingViews = nullptr;
  const Detection* spokenCurrent = nullptr;  // the current detection last announced
};

// The record a window of the list keeps (its user data).
ListViewShared& listOf(HWND window);
// Keeps the record of a list window's creation data (WM_NCCREATE's `creation`).
void keepListOf(HWND window, LPARAM creation);

// Registers a window class of the list: own device context, redrawn on resizing, with
// `extraStyle` besides, the system cursor `cursor` and no background brush. Returns whether
// it was registered; a second registration fails harmlessly.
bool registerListClass(const wchar_t* className, WNDPROC procedure, UINT extraStyle,
                       const wchar_t* cursor);

// A two-colour GradientFill over `rect`, GRADIENT_FILL_RECT_H or _V.
void fillGradient(HDC dc, const RECT& rect, COLORREF from, COLORREF to, ULONG mode);

}  // namespace vorunda
