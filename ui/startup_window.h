// The small window that shows from the first second of start-up what the program waits
// for (its icon and name, "Connecting to the update server..." and Cancel), and the one
// running copy per session: the claim a start makes and the bringing forward of the copy
// that already runs.
#pragma once

#include <windows.h>

#include <string>

#include "ui/gdi_owners.h"

namespace vorunda {

// The texts the start-up window shows, in the interface language.
struct StartupWindowTexts {
  std::u16string title;        // the window's title
  std::u16string programName;  // the line beside the icon
  std::u16string waitingFor;   // what start-up waits for
  std::u16string cancel;       // the button's caption
};

// The start-up window: created on the first show, centred on the desktop; owns its window,
// fonts and icon and destroys them with itself.
class StartupWindow {
 public:
  explicit StartupWindow(HINSTANCE instance) : instance_(instance) {}
  ~StartupWindow() { destroy(); }
  StartupWindow(const StartupWindow&) = delete;
  StartupWindow& operator=(const StartupWindow&) = delete;

  // Creates the window the first time, then shows and paints it at once and gives its
  // Cancel button the keyboard focus. False when the window cannot be created (start-up
  // then simply goes on without it).
  bool show(const StartupWindowTexts& texts);
  // Takes it off the screen; it stays as the window a second start finds while this copy
  // shows a prompt.
  void hide();
  void destroy();

  // Runs the messages of this thread until `done` is signalled (true) or the user cancels
  // (false): the Cancel button (click, Space or Enter), Escape, or closing the window.
  bool waitFor(HANDLE done);

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  bool create(const StartupWindowTexts& texts);
  void onPaint(HWND window);

  HINSTANCE instance_;
  HWND window_ = nullptr;
  Font textFont_;
  Font nameFont_;
  HICON icon_ = nullptr;
  bool cancelled_ = false;
};

// Claims the program's one running copy in this session (a named mutex in the session's
// Local namespace, held until the process ends). False when another copy holds it.
bool claimRunningCopy();

// Brings the copy that already runs to the front: finds its main window, or while it is
// still starting its start-up window, and raises the window of that copy's thread the user
// can act on (a prompt when one is open), restoring the main window when minimised; it
// also posts bringForwardMessage to that window, so the running copy raises it as well.
// Waits up to three seconds for a copy that has not made its first window yet.
void bringRunningCopyForward();

// The registered message a second start posts to the running copy's main or start-up
// window; their window procedures answer it with onBringForwardRequest, which raises the
// window of the calling thread the user can act on.
UINT bringForwardMessage();
void onBringForwardRequest();

}  // namespace vorunda
