// The start-up sequence in its order.
#include "app/startup_sequence.h"

namespace vorunda {

WindowOrigin centredWindowOrigin(int32_t desktopWidth, int32_t desktopHeight) {
  return {(desktopWidth - kMainWindowWidth) / 2, (desktopHeight - kMainWindowHeight) / 2};
}

int runStartup(StartupSteps& steps) {
  // A second start only brings the first copy forward; it touches neither the network nor
  // the sockets.
  if (!steps.claimSingleInstance()) {
    steps.bringRunningCopyForward();
    return 0;
  }
  steps.loadStrings();
  if (!steps.startSockets()) steps.reportSocketFailure();

  // A failed query writes nothing into the stamp, so it is cleared once, before the loop.
  UpdateStamp serverStamp;
  for (;;) {
    steps.showStartupWindow();
    const VersionCheck check = steps.queryVersion(serverStamp);
    if (check == VersionCheck::answered) break;
    steps.hideStartupWindow();
    if (check == VersionCheck::cancelled || !steps.askRetryConnection()) {
      steps.stopSockets();
      return 0;
    }
  }

  // The start-up window stays while the skin and pictures load, and leaves before any
  // error box or the main window.
  const UpdateStamp lastUpdate = steps.loadSkin();
  const bool updateAvailable = serverStamp.isLaterThan(lastUpdate);
  steps.setUpdateAvailable(updateAvailable);
  steps.createFonts();

  int32_t desktopWidth = 0, desktopHeight = 0;
  steps.desktopSize(desktopWidth, desktopHeight);
  const WindowOrigin origin = centredWindowOrigin(desktopWidth, desktopHeight);

  if (!steps.registerMainWindowClass()) {
    steps.hideStartupWindow();
    steps.showError(u"RegisterClassEx failed!");
    steps.stopSockets();
    return 1;
  }
  steps.loadPictures();
  steps.createBrushes();
  const bool created = steps.createMainWindow(origin.x, origin.y);
  steps.hideStartupWindow();
  if (!created) {
    steps.showError(u"CreateWindow() failed!");
    steps.stopSockets();
    return 1;
  }
  steps.showMainWindow();
  if (updateAvailable && steps.askDownloadUpdate()) {
    steps.openDownloadLink();
    steps.closeMainWindow();
  }
  const int exitCode = steps.runMessageLoop();
  steps.releaseDetections();
  steps.stopSockets();
  return exitCode;
}

}  // namespace vorunda
