// CloseButton: an invisible hot area over the close mark of the main picture.
#include "ui/control_kit.h"
#include "ui/controls.h"
#include "ui/ui_state.h"

namespace vorunda {
namespace {

void onClick(HWND) { SendMessageW(mainWindow(), WM_CLOSE, 0, 0); }

constexpr ControlBehaviour kBehaviour{nullptr, onClick, ClickOn::ButtonUp, true};

}  // namespace

HWND createCloseButton() {
  return createControl(L"CloseButton", controlWindowProc<kBehaviour>, ControlCursor::Arrow,
                       skinConfig().rect.closeButton, u"", true);
}

}  // namespace vorunda
