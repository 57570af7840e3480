// Filling WNDCLASSEXW from a class description.
#include "ui/window_class.h"

namespace vorunda {

bool registerWindowClass(const WindowClassSpec& spec) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = spec.style;
  windowClass.lpfnWndProc = spec.procedure;
  windowClass.hInstance = spec.instance ? spec.instance : GetModuleHandleW(nullptr);
  windowClass.hIcon = spec.icon;
  windowClass.hIconSm = spec.icon;
  windowClass.hCursor = LoadCursorW(nullptr, spec.cursor);
  windowClass.hbrBackground = spec.background;
  windowClass.lpszClassName = spec.name;
  return RegisterClassExW(&windowClass) != 0;
}

}  // namespace vorunda
