// Filling WNDCLASSEXW from a class description.
#include "ui/window_class.h"

namespace vorunda {

bool registerWindowClass(const WindowClassSettings& classSettings) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = classSettings.style;
  windowClass.lpfnWndProc = classSettings.procedure;
  // A null instance falls back to the executable's own module handle.
  windowClass.hInstance = classSettings.instance ? classSettings.instance : GetModuleHandleW(nullptr);
  windowClass.hIcon = classSettings.icon;
  // The same icon serves as the small icon.
  windowClass.hIconSm = classSettings.icon;
  // The cursor is a system cursor id, hence the null instance.
  windowClass.hCursor = LoadCursorW(nullptr, classSettings.cursor);
  windowClass.hbrBackground = classSettings.background;
  windowClass.lpszClassName = classSettings.name;
  // False on any failure, including a class already registered under this name.
  return RegisterClassExW(&windowClass) != 0;
}

}  // namespace vorunda
