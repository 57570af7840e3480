// The start-up sequence in its order.
#include "app/startup_sequence.h"

namespace vorunda {

WindowOrigin centredWindowOrigin(int32_t desktopWidth, int32_t desktopHeight) {
  return {(desktopWidth - kMainWindowWidth) / 2, (desktopHeight - kMainWindowHeight) / 2};
}

int runStartup(StartupSteps& steps) {
  steps.loadStrings();
  if (!steps.startSockets()) steps.reportSocketFailure();

  // A failed query writes nothing into the stamp, so it is cleared once, before the loop.
  UpdateStamp serverStamp;
  while (!steps.queryVersion(serverStamp)) {
    if (!steps.askRetryConnection()) {
      steps.stopSockets();
      return 0;
    }
  }

  const UpdateStamp lastUpdate = steps.loadSkin();
  const bool updateAvailable = serverStamp.isLaterThan(lastUpdate);
  steps.setUpdateAvailable(updateAvailable);
  steps.createFonts();

  int32_t desktopWidth = 0, desktopHeight = 0;
  steps.desktopSize(desktopWidth, desktopHeight);
  const WindowOrigin origin = centredWindowOrigin(desktopWidth, desktopHeight);

  if (!steps.registerMainWindowClass()) {
    steps.showError(u"RegisterClassEx failed!");
    steps.stopSockets();
    return 1;
  }
  steps.loadPictures();
  steps.createBrushes();
  if (!steps.createMainWindow(origin.x, origin.y)) {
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
