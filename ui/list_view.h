// The results list: a frame with a two-column header whose divider can be dragged
// ("CustomListView") and the scrolling client with one block of rows per detection
// ("CustomListViewClient"). The client draws each detection's name link and plus/minus
// box itself and finds them again under the mouse, so the list's windows are these two
// and one tooltip however many detections there are. Every window runs on the
// user-interface thread; the list it shows may still grow on the scan thread (see
// scan/detection_list.h).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "resources/skin_config.h"
#include "resources/ui_strings.h"
#include "scan/detection_list.h"
#include "ui/accessibility.h"
#include "ui/list_view_model.h"
#include "ui/skin_fonts.h"
#include "ui/skin_images.h"

namespace vorunda {

struct ListViewShared;  // ui/list_view_shared.h

// Everything the list draws with. Colours are COLORREF values; fonts and pictures are
// owned by whoever made them and must outlive the list (the program keeps them for the
// whole run). A missing font or picture (null) simply draws nothing.
struct ListViewSkin {
  SkinRect place;  // the frame in the main window: ResultsListView X, Y, Width, Height
  COLORREF edgeColor = 0, backgroundColor = 0, headerColor1 = 0, headerColor2 = 0;
  COLORREF riskColor1[4] = {}, riskColor2[4] = {};  // by RiskLevel 1..3; 0 for anything else
  HFONT headerFont = nullptr, nameFont = nullptr, riskFont = nullptr, locationsFont = nullptr;
  COLORREF nameColor = 0, riskColor = 0, locationsColor = 0;
  SkinImage minusBox, plusBox, locationIcon;
  UiStrings::Scanner strings;    // Diagnosis, Details, ViewDetails, the count and risk texts
  std::u16string encyclopediaBase;  // scheme and host (ServiceEndpoints::encyclopediaBase)
  uint16_t langId = 0;              // the program's language: picks the page's language
};

// The list's skin from the program's records: place, colours, texts and encyclopedia
// address from SkinConfig, UiStrings and AppSettings; fonts and pictures from the made and
// decoded ones, which must exist by then.
void fillListViewSkin(const SkinConfig& config, const UiStrings& strings, const AppSettings& settings,
                      const SkinFonts& fonts, const SkinImages& images, ListViewSkin& skin);

// Creation, in this order, once: the frame as a child of `parent` (registering its class
// and making its pens), then the client inside it (registering its class with the ground
// `background`, or a brush of its own when that is null, setting the view state to its
// initial values and both scroll bars to their empty ranges, and making the tooltip of
// cut names). Both windows keep `list`, which holds their shared state and must outlive
// them. Each returns the window, or null when it could not be made; a list without its
// tooltip works, showing cut names cut.
HWND createCustomListView(HWND parent, ListViewShared& list, const ListViewSkin& skin);
HWND createCustomListViewClient(ListViewShared& list, HBRUSH background);

// The list the client shows from its next paint on; null shows nothing. The list must
// outlive the windows (it lives until the message loop has ended).
void showDetectionList(ListViewShared& list, DetectionList* detections);

// Opens (shows every location of) or closes a detection's block and repaints the list:
// what a click on its box does.
void setDetectionExpanded(ListViewShared& list, Detection& detection, bool expanded);

// The list's current detection (the keyboard's, the first one until a key moves it): the
// one assistive programs are told of as the list's name; null when the list is empty.
const Detection* listCurrentDetection(const ListViewShared& list);

// What assistive programs learn of the list's windows: a list, named by the current
// detection's name and details (the column titles while there is none), focusable.
AccessFacts describeList(HWND window);

// Announces the list's new name when the current detection is another than the one last
// announced; the client's paints ask, and so may whatever moves the current detection.
void announceCurrentDetection(ListViewShared& list);

}  // namespace vorunda
