// SaveLogStatic: the results page's "Save log" link, right-aligned beside the scan line.
#include "scan_thread/scan_thread.h"
#include "platform/shell_open.h"
#include "ui/control_kit.h"
#include "ui/controls.h"
#include "ui/redirect_links.h"
#include "ui/scan_log_file.h"
#include "ui/program_context.h"

namespace vorunda {
namespace {

// Opens the saved log with the program registered for it, trying a second time when the
// shell reports a failure; nothing is shown either way.
void openLog(const std::u16string& path) { openWithOneRetry(systemShellOpen(), path); }

}  // namespace

void paintSaveLogLink(HWND window, HDC dc, const ControlRow& row) {
  ProgramContext& context = contextOf(window);
  const SkinRect& place = context.skin.rect.*row.place;
  FontGroup group = rowFontGroup(dc, context, row);
  drawTextIn(dc, context.strings.scanner.saveLog, RECT{0, 0, place.width, place.height},
             DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
}

void saveLogClicked(HWND window) {
  ProgramContext& context = contextOf(window);
  saveScanLog(context.mainWindow, context.settings, context.strings, *context.results, openLog);
}

}  // namespace vorunda
