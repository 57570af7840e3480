// SaveLogStatic: the results page's "Save log" link, right-aligned beside the scan line.
#include "platform/shell_open.h"
#include "ui/control_kit.h"
#include "ui/controls.h"
#include "ui/redirect_links.h"
#include "ui/scan_log_file.h"
#include "ui/ui_state.h"

namespace vorunda {
namespace {

// Opens the saved log with the program registered for it, trying a second time when the
// shell reports a failure; nothing is shown either way.
void openLog(const std::u16string& path) { openWithOneRetry(systemShellOpen(), path); }

}  // namespace

void paintSaveLogLink(HWND, HDC dc, const ControlRow& row) {
  const SkinRect& place = skinConfig().rect.*row.place;
  FontGroup group = rowFontGroup(dc, row);
  drawTextIn(dc, uiStrings().scanner.saveLog, RECT{0, 0, place.width, place.height},
             DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
}

void saveLogClicked(HWND) { saveScanLog(mainWindow(), scanResults(), openLog); }

}  // namespace vorunda
