// What screen readers and other assistive programs learn of the program's windows. The
// controls draw themselves, so the system's default description of them says only
// "client" with no name; each control window answers WM_GETOBJECT for its client area
// with the system's standard object wrapped so that the role, the name and the checked
// state come from the control, asked afresh on every question. Everything else (place,
// visibility, focus, parent and children) stays the standard object's.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace vorunda {

// The roles the program's controls take, each one of the standard accessibility roles.
enum class AccessRole : uint8_t {
  StaticText,
  PushButton,
  CheckBox,
  RadioButton,
  Link,
  List,
  ProgressBar,
};

// The standard role number (ROLE_SYSTEM_...) of `role`.
long standardRole(AccessRole role);

// What a control tells of itself.
struct AccessFacts {
  AccessRole role = AccessRole::StaticText;
  std::u16string name;
  bool checked = false;    // a ticked check box, the chosen radio button
  bool focusable = false;  // the keyboard can reach it
};

// Describes one window; called on the user-interface thread whenever a client asks.
using DescribeWindow = AccessFacts (*)(HWND window);

// WM_GETOBJECT for the client area (OBJID_CLIENT): the standard client object of `window`
// wrapped with `describe`, handed back through LresultFromObject. Returns false for any
// other object (and when the standard object cannot be made); the message then goes to
// default processing.
bool answerGetObject(HWND window, WPARAM wParam, LPARAM lParam, DescribeWindow describe,
                     LRESULT& result);

// Announcements to the listening assistive programs (NotifyWinEvent for the window's
// client object): a changed checked state, a changed name (a counter, the list's current
// detection). The keyboard focus needs none of its own: SetFocus announces it.
void announceStateChange(HWND window);
void announceNameChange(HWND window);

// Keeps the window text equal to `text`, the name a control shows, and announces the
// name's change when it was another. Returns whether it changed.
bool keepSpokenText(HWND window, const std::u16string& text);

}  // namespace vorunda
