// The program's entry point: the settings phase, then the start-up sequence.
#include <windows.h>

#include "app/settings_phase.h"
#include "platform/app_settings.h"
#include "platform/system_info.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  vorunda::runSettingsPhase(vorunda::appSettings(), vorunda::systemInfo(),
                            commandLine ? commandLine : "");
  return 0;
}
