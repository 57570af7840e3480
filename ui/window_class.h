// Registering the program's window classes: one description, one RegisterClassExW.
#pragma once

#include <windows.h>

namespace vorunda {

// What differs between the program's window classes; the rest of WNDCLASSEXW stays zero.
struct WindowClassSettings {
  const wchar_t* name;
  WNDPROC procedure;
  UINT style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
  const wchar_t* cursor = IDC_ARROW;  // a system cursor
  HICON icon = nullptr;               // large and small icon alike
  HBRUSH background = nullptr;        // null: the class paints its whole ground itself
  HINSTANCE instance = nullptr;       // null: the program's own module
};

// RegisterClassExW of `classSettings`; false when the class was not registered (a second
// registration of the same name fails harmlessly and the first one stays).
bool registerWindowClass(const WindowClassSettings& classSettings);

}  // namespace vorunda
