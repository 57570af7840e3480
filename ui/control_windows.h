// One window handle per control, null until the control exists.
#pragma once

#include <windows.h>

#include <array>

#include "ui/page_changes.h"

namespace vorunda {

class ControlWindows {
 public:
  HWND& operator[](Control control) { return handles_[size_t(control)]; }
  HWND operator[](Control control) const { return handles_[size_t(control)]; }

 private:
  std::array<HWND, kControlCount> handles_{};
};

}  // namespace vorunda
