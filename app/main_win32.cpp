// The program's entry point: the settings phase, then the start-up sequence with the
// real system, windows and update server behind its steps.
#include <windows.h>

#include <memory>
#include <thread>

#include "app/settings_phase.h"
#include "app/startup_sequence.h"
#include "utils/service_addresses.h"
#include "lookup/version_query.h"
#include "utils/app_settings.h"
#include "platform/date_time_format.h"
#include "platform/module_resources.h"
#include "platform/shell_open.h"
#include "platform/sockets.h"
#include "platform/standard_output.h"
#include "platform/system_info.h"
#include "utils/text.h"
#include "platform/win32/wide.h"
#include "resources/skin_config.h"
#include "resources/ui_strings.h"
#include "ui/main_window.h"
#include "ui/redirect_links.h"
#include "ui/skin_fonts.h"
#include "ui/skin_images.h"
#include "ui/startup_window.h"
#include "ui/program_context.h"

namespace vorunda {
namespace {

// One version query on a worker thread. The thread shares the job, so a start-up that
// is cancelled may leave without waiting for the query: the job lives until both are done.
struct VersionJob {
  UpdateServerAddress server;
  UpdateStamp stamp;
  bool connected = false;
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ~VersionJob() {
    if (done) CloseHandle(done);
  }
};

class Win32Startup final : public StartupSteps {
 public:
  Win32Startup(ProgramContext& context, HINSTANCE instance, int showCommand)
      : context_(context), instance_(instance), showCommand_(showCommand), startupWindow_(instance) {}

  bool claimSingleInstance() override { return claimRunningCopy(); }
  void bringRunningCopyForward() override { vorunda::bringRunningCopyForward(); }

  void loadStrings() override {
    loadUiStrings(ownModuleResources(), context_.settings.langId, context_.strings);
  }
  bool startSockets() override { return startSocketLibrary(); }
  void reportSocketFailure() override { standardOutput().wideLine(u"failed"); }

  void showStartupWindow() override {
    const UiStrings& strings = context_.strings;
    startupWindow_.show({strings.startup.title, strings.scanner.windowTitle,
                         strings.startup.connecting, strings.startup.cancel});
  }
  // Once the main window exists it is the one a second start finds, so the start-up
  // window goes for good; before that it stays, hidden, while a prompt is open.
  void hideStartupWindow() override {
    if (context_.mainWindow) startupWindow_.destroy();
    else startupWindow_.hide();
  }

  VersionCheck queryVersion(UpdateStamp& stamp) override {
    // The update server is known before the skin: resolved with the settings.
    const ServiceEndpoints& services = context_.settings.services;
    if (!services.updateServerUsable) return VersionCheck::noConnection;

    // The query runs on a worker thread while this thread keeps the start-up window
    // answering, so that Cancel works however long the server takes.
    auto job = std::make_shared<VersionJob>();
    job->server = services.updateServer;
    job->stamp = stamp;
    if (!job->done) {
      return queryServerVersion(services.updateServer, stamp, standardOutput()) ? VersionCheck::answered
                                                                  : VersionCheck::noConnection;
    }
    std::thread([job] {
      job->connected = queryServerVersion(job->server, job->stamp, standardOutput());
      SetEvent(job->done);
    }).detach();
    if (!startupWindow_.waitFor(job->done)) return VersionCheck::cancelled;
    if (!job->connected) return VersionCheck::noConnection;
    stamp = job->stamp;
    return VersionCheck::answered;
  }

  bool askRetryConnection() override {
    const UiStrings::Connection& c = context_.strings.connection;
    const std::u16string text = promptText(c);
    // Every answer but No asks again; under Wine the very first box of a session can fail
    // (0) while the desktop starts, and the next round shows it.
    return MessageBoxW(nullptr, wide(text), wide(c.title), MB_YESNO) != IDNO;
  }

  UpdateStamp loadSkin() override {
    AppSettings& settings = context_.settings;
    settings.refer.clear();
    int32_t exitChoice = context_.state.exitChoice;
    loadSkinConfig(ownModuleResources(), systemDateTimeFormat(), settings, context_.skin,
                   exitChoice);
    context_.state.exitChoice = exitChoice;
    return settings.lastUpdate;
  }
  void setUpdateAvailable(bool available) override { context_.settings.updateAvailable = available; }
  void createFonts() override { createSkinFonts(context_.fonts, context_.skin); }

  void desktopSize(int32_t& width, int32_t& height) override {
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    width = desktop.right - desktop.left;
    height = desktop.bottom - desktop.top;
  }

  bool registerMainWindowClass() override { return vorunda::registerMainWindowClass(instance_); }
  void loadPictures() override {
    loadSkinImages(context_.images, instance_, context_.skin, context_.strings.scanner.windowTitle);
  }
  void createBrushes() override {
    context_.brushes.white = Brush(CreateSolidBrush(RGB(255, 255, 255)));
    context_.brushes.listBackground = Brush(
        CreateSolidBrush(COLORREF(context_.skin.color.resultsListViewBackgroundColor.value())));
  }
  bool createMainWindow(int32_t x, int32_t y) override {
    return vorunda::createMainWindow(context_, instance_, x, y);
  }
  void showError(const char16_t* text) override {
    MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(text),
                wide(context_.strings.scanner.windowTitle), MB_OK | MB_ICONERROR);
  }
  void showMainWindow() override {
    ShowWindow(context_.mainWindow, showCommand_);
    UpdateWindow(context_.mainWindow);
  }
  bool askDownloadUpdate() override {
    const UiStrings::Update& u = context_.strings.update;
    const std::u16string text = promptText(u);
    return MessageBoxW(context_.mainWindow, wide(text), wide(u.title), MB_YESNO | MB_ICONWARNING) ==
           IDYES;
  }
  void openDownloadLink() override {
    const AppSettings& settings = context_.settings;
    openWithOneRetry(systemShellOpen(),
                     redirectLinkAddress(settings.services.redirectBase, LinkKind::DownloadRz3mesa,
                                         settings.langId, settings.refer, false));
  }
  void closeMainWindow() override { SendMessageW(context_.mainWindow, WM_CLOSE, 0, 0); }
  int runMessageLoop() override { return vorunda::runMessageLoop(); }

  void releaseDetections() override { releaseScanResults(context_); }
  void stopSockets() override { stopSocketLibrary(); }

 private:
  ProgramContext& context_;
  HINSTANCE instance_;
  int showCommand_;
  StartupWindow startupWindow_;
};

}  // namespace
}  // namespace vorunda

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
  // The program's one context, never freed: a scan thread still running when the window
  // closes keeps writing its results and reporting to its host until ExitProcess below
  // ends it, so no destructor of the context may run before the process is gone.
  vorunda::ProgramContext& context = *new vorunda::ProgramContext;
  vorunda::runSettingsPhase(context.settings, vorunda::systemInfo(), commandLine ? commandLine : "");
  vorunda::resolveServices(context.settings, vorunda::ownModuleResources());
  vorunda::Win32Startup startup(context, instance, showCommand);
  const int exitCode = vorunda::runStartup(startup);
  // A scan thread may still be running (the window was closed during the scan), or a
  // version query that the start-up window's Cancel left behind: end the process here,
  // which stops it, rather than returning into the run-time library's exit,
  // whose destructors would run while the thread still uses the program's records.
  ExitProcess(UINT(exitCode));
}
