// MinimizeButton: an invisible hot area over the minimise mark of the main picture.
#include "ui/control_kit.h"
#include "ui/controls.h"
#include "ui/ui_state.h"

namespace vorunda {
namespace {

void onClick(HWND) { ShowWindow(mainWindow(), SW_MINIMIZE); }

constexpr ControlBehaviour kBehaviour{nullptr, onClick, ClickOn::ButtonUp, true};

}  // namespace

HWND createMinimizeButton() {
  return createControl(L"MinimizeButton", controlWindowProc<kBehaviour>, ControlCursor::Arrow,
                       skinConfig().rect.minimizeButton, u"", true);
}

}  // namespace vorunda
