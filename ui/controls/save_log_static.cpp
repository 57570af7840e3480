// SaveLogStatic: the results page's "Save log" link, right-aligned beside the scan line.
#include "platform/shell_open.h"
#include "ui/control_kit.h"
#include "ui/controls.h"
#include "ui/redirect_links.h"
#include "ui/scan_log_file.h"
#include "ui/skin_fonts.h"
#include "ui/ui_state.h"

namespace vorunda {
namespace {

void onPaint(HWND, HDC dc) {
  const SkinConfig& skin = skinConfig();
  FontGroup group(dc, skinFonts().saveLog, skin.font.saveLog);
  drawTextIn(dc, uiStrings().scanner.saveLog,
             RECT{0, 0, skin.rect.saveLogButton.width, skin.rect.saveLogButton.height},
             DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
}

// Opens the saved log with the program registered for it, trying a second time when the
// shell reports a failure; nothing is shown either way.
void openLog(const std::u16string& path) { openWithOneRetry(systemShellOpen(), path); }

void onClick(HWND) { saveScanLog(mainWindow(), scanResults(), openLog); }

constexpr ControlBehaviour kBehaviour{onPaint, onClick, ClickOn::ButtonUp, true};

}  // namespace

HWND createSaveLogStatic() {
  return createControl(L"SaveLogStatic", controlWindowProc<kBehaviour>, ControlCursor::Hand,
                       skinConfig().rect.saveLogButton, uiStrings().scanner.saveLog, true);
}

}  // namespace vorunda
