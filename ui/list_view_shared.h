// What the four window classes of the results list share: the skin, the view state, the
// shown list, the two pens and where each detection's controls were last put. Only the
// user-interface thread touches it.
#pragma once

#include <windows.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win32/wide.h"
#include "ui/control_kit.h"
#include "ui/list_view.h"

namespace vorunda {

// Where a detection's two controls were last moved (client coordinates); a control is
// moved again only when its place changes and it is, or was, within the client.
struct ListChildPlaces {
  ListRect link, box;
};

struct ListViewShared {
  ListViewSkin skin;
  ListViewState state;
  HWND frame = nullptr, client = nullptr;
  DetectionList* detections = nullptr;
  HPEN edgePen = nullptr, backgroundPen = nullptr;
  std::vector<ListChildPlaces> places;  // by the detection's position in the list
  ListScrollAxis verticalSet, horizontalSet;  // the numbers each bar was last given
  std::unordered_map<const DetectionLocation*, int32_t> locationWidths;  // measured lines
  bool placeAll = false;  // the next paint moves every control (a batch of moves failed)
};

ListViewShared& listViewShared();

// Registers a window class of the list: own device context, redrawn on resizing, with
// `extraStyle` besides, the system cursor `cursor` and no background brush. Returns whether
// it was registered; a second registration fails harmlessly.
bool registerListClass(const wchar_t* className, WNDPROC procedure, UINT extraStyle,
                       const wchar_t* cursor);

// The detection named by a control's window text (its identifier text), or null.
Detection* detectionOfControl(HWND control);

// A detection's control in the client: the class `className` (registerListClass), the
// window named by the detection's identifier text, visible and without a size until the
// client's paint places it. Returns the window, or null.
HWND createDetectionControl(HWND client, const Detection& detection, const wchar_t* className,
                            WNDPROC procedure, UINT extraStyle, const wchar_t* cursor);

// The two child classes; the client's paint creates them.
HWND createMalwareLinkStatic(HWND client, const Detection& detection);
HWND createPlusMinusButton(HWND client, const Detection& detection);

// A two-colour GradientFill over `rect`, GRADIENT_FILL_RECT_H or _V.
void fillGradient(HDC dc, const RECT& rect, COLORREF from, COLORREF to, ULONG mode);

}  // namespace vorunda
