// The start-up sequence after the settings phase: the single-instance check, strings, the
// socket layer, the start-up window shown while the version check runs (with its Cancel),
// the connection prompt, skin, update decision, fonts, the window class, pictures,
// brushes, the main window with its start-page controls, the update prompt, the message
// loop and clean-up. The order and the exit codes are decided here; every step that
// touches the system goes through StartupSteps.
#pragma once

#include <cstdint>

#include "utils/update_stamp.h"

namespace vorunda {

// The main window is always this size; start-up centres it on the desktop.
constexpr int32_t kMainWindowWidth = 800;
constexpr int32_t kMainWindowHeight = 575;

struct WindowOrigin {
  int32_t x = 0, y = 0;
};
// (desktop width - 800) / 2 and (desktop height - 575) / 2, negative on a smaller desktop.
WindowOrigin centredWindowOrigin(int32_t desktopWidth, int32_t desktopHeight);

// How one round of the version check ended.
enum class VersionCheck {
  answered,      // an exchange with the update server took place
  noConnection,  // no connection could be made
  cancelled,     // the user pressed Cancel on the start-up window while it ran
};

class StartupSteps {
 public:
  virtual ~StartupSteps() = default;
  // Claims the one running copy of the program for this session, before anything goes to
  // the network. False when another copy already holds it.
  virtual bool claimSingleInstance() = 0;
  // Brings the running copy's window (its main window, or its start-up window or prompt
  // while it is still starting) to the front.
  virtual void bringRunningCopyForward() = 0;
  virtual void loadStrings() = 0;
  // WSAStartup; false on failure (start-up goes on).
  virtual bool startSockets() = 0;
  // Writes "failed" and a line end to the wide standard output.
  virtual void reportSocketFailure() = 0;
  // Shows the small start-up window (the program's icon, "Connecting to the update
  // server..." and Cancel) at once; hideStartupWindow takes it off the screen. Both may be
  // called repeatedly.
  virtual void showStartupWindow() = 0;
  virtual void hideStartupWindow() = 0;
  // The version query, run while the start-up window answers the user: answered with the
  // server's stamp in `stamp` (fields 0 where the reply did not supply them),
  // noConnection with `stamp` untouched, or cancelled (`stamp` untouched) as soon as the
  // user cancels, without waiting for the query to end.
  virtual VersionCheck queryVersion(UpdateStamp& stamp) = 0;
  // The connection prompt without owner window; true for Yes (try again).
  virtual bool askRetryConnection() = 0;
  // Loads the skin (refer, lastUpdate, lastUpdateText and the layout); returns lastUpdate.
  virtual UpdateStamp loadSkin() = 0;
  virtual void setUpdateAvailable(bool available) = 0;
  virtual void createFonts() = 0;
  // The desktop window's size.
  virtual void desktopSize(int32_t& width, int32_t& height) = 0;
  virtual bool registerMainWindowClass() = 0;
  virtual void loadPictures() = 0;
  virtual void createBrushes() = 0;
  // Creates the main window at (x, y) and then the start-page controls; false when the
  // main window could not be created.
  virtual bool createMainWindow(int32_t x, int32_t y) = 0;
  // Error box without owner, caption WindowTitle, error icon.
  virtual void showError(const char16_t* text) = 0;
  virtual void showMainWindow() = 0;
  // The update prompt owned by the main window; true for Yes.
  virtual bool askDownloadUpdate() = 0;
  virtual void openDownloadLink() = 0;
  virtual void closeMainWindow() = 0;
  // Runs until the quit message; returns its wParam.
  virtual int runMessageLoop() = 0;
  virtual void releaseDetections() = 0;
  virtual void stopSockets() = 0;
};

// Runs the sequence and returns the exit code: 0 when another copy already runs (it is
// brought forward instead), when the user cancels the start-up window or declines the
// connection prompt, and after the window closes; 1 when the window class or the main
// window cannot be created. The start-up window is on screen while the version check
// runs and off it before every prompt, error box and the main window.
int runStartup(StartupSteps& steps);

}  // namespace vorunda
