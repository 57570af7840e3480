// vorunda-scan.exe: the quick scan for the console. Start-up's language and version steps
// without windows, one scan, then the results table (and a JSON report on request).
#include <windows.h>

#include <shellapi.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "app/console_options.h"
#include "app/console_report.h"
#include "scan_thread/scan_thread.h"
#include "app/settings_phase.h"
#include "utils/service_addresses.h"
#include "lookup/version_query.h"
#include "utils/app_settings.h"
#include "platform/date_time_format.h"
#include "platform/environment.h"
#include "platform/file_probe.h"
#include "platform/file_reader.h"
#include "platform/file_writer.h"
#include "platform/module_resources.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/standard_output.h"
#include "platform/system_info.h"
#include "utils/text.h"
#include "platform/tree_listing.h"
#include "platform/volumes.h"
#include "platform/win32/wide.h"
#include "platform/wow64.h"
#include "resources/skin_config.h"
#include "resources/ui_strings.h"

namespace vorunda {
namespace {

// Writes every byte (fwrite, not fputs: a NUL must not end the text early).
void writeTo(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

void writeError(const std::string& text) { writeTo(stderr, text); }

// The console's stand-in for the connection prompt: a fixed number of further tries, each
// announced on standard error and made after a pause that doubles from 1 s up to 30 s.
class ConnectionRetries {
 public:
  explicit ConnectionRetries(int retries) : left_(retries) {}

  // False when no try is left; otherwise announces the next try, waits its pause and
  // returns true.
  bool waitForNextTry() {
    if (left_ <= 0) return false;
    --left_;
    writeError("No connection to the update server; trying again in " + std::to_string(pauseSeconds_) + " s.\n");
    std::this_thread::sleep_for(std::chrono::seconds(pauseSeconds_));
    pauseSeconds_ = pauseSeconds_ * 2 > 30 ? 30 : pauseSeconds_ * 2;
    return true;
  }

 private:
  int left_;
  unsigned pauseSeconds_ = 1;
};

// Shows the scan's progress on standard error: redrawn in place on a console, one line per
// percent otherwise. Called on the scan thread for every step, so it draws at most ten
// times a second on a console.
class ConsoleHost final : public ScanHost {
 public:
  ConsoleHost(ScanResults& results, int retries)
      : results_(results), retries_(retries) {
    DWORD mode = 0;
    console_ = GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (console_ && GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info))
      width_ = size_t(info.dwSize.X > 1 ? info.dwSize.X - 1 : 79);
  }

  void viewsChanged(uint32_t) override { draw(false); }

  bool retryConnection(const std::u16string&, const std::u16string&) override {
    finishLine();
    return retries_.waitForNextTry();  // when none is left, the outcome line names the cause
  }

  // Draws the final state and ends the progress line.
  void finish() {
    draw(true);
    finishLine();
  }

 private:
  void draw(bool force) {
    std::lock_guard<std::mutex> guard(lock_);
    const uint32_t percent = results_.progress.counters.progressPercent.load();
    const ULONGLONG now = GetTickCount64();
    if (console_) {
      if (!force && now - lastDraw_ < 100 && percent == lastPercent_) return;
      std::string line = progressLine(percent, results_.progress.scannedItemText.get(), width_);
      line.resize(width_ > line.size() ? width_ : line.size(), ' ');
      writeError("\r" + line);
      open_ = true;
    } else {
      if (!force && percent == lastPercent_) return;
      writeError(progressLine(percent, results_.progress.scannedItemText.get(), 200) + "\n");
    }
    lastDraw_ = now;
    lastPercent_ = percent;
  }

  void finishLine() {
    std::lock_guard<std::mutex> guard(lock_);
    if (open_) writeError("\n");
    open_ = false;
  }

  ScanResults& results_;
  ConnectionRetries retries_;
  bool console_ = false;
  size_t width_ = 79;
  std::mutex lock_;
  ULONGLONG lastDraw_ = 0;
  uint32_t lastPercent_ = ~0u;
  bool open_ = false;
};

// The one-second indicator timer while the reply is awaited (90 to 99 percent).
class IndicatorTimer {
 public:
  explicit IndicatorTimer(ScanProgress& progress)
      : thread_([this, &progress] {
          std::unique_lock<std::mutex> guard(lock_);
          while (!stop_) {
            wake_.wait_for(guard, std::chrono::seconds(1));
            if (stop_) break;
            if (progress.counters.progressPercent.load() >= 90) indicatorTimerTick(progress);
          }
        }) {}
  ~IndicatorTimer() {
    {
      std::lock_guard<std::mutex> guard(lock_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

 private:
  std::mutex lock_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

std::vector<std::string> argumentsOfThisProcess() {
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 1; list && i < count; ++i) arguments.push_back(toUtf8(utf16(list[i])));
  if (list) LocalFree(list);
  return arguments;
}

// Asks the update server for its newest build, as start-up does; the retries stand in for
// the connection prompt. Returns false when no connection could be made.
bool versionStep(const UpdateServerAddress& server, int retries, UpdateStamp& newest) {
  ConnectionRetries again(retries);
  while (!queryServerVersion(server, newest, standardOutput()))
    if (!again.waitForNextTry()) return false;
  return true;
}

// The options phase. Returns false when the scanner ends here, with `exitCode` set: the
// usage text for --help (clean), or the refusal and the usage for wrong usage.
bool readOptions(ConsoleOptions& options, int& exitCode) {
  std::string error;
  switch (parseConsoleArguments(argumentsOfThisProcess(), options, error)) {
    case ConsoleParse::Help:
      std::fputs(consoleUsage(), stdout);
      exitCode = kExitClean;
      return false;
    case ConsoleParse::WrongUsage:
      writeError("vorunda-scan: " + error + "\n\n" + consoleUsage());
      exitCode = kExitWrongUsage;
      return false;
    case ConsoleParse::Run:
      break;
  }
  return true;
}

// The settings phase: the program's settings, the texts in the chosen language and the
// update server to ask (CONFIG's, or the one given with -u). Returns false, after naming
// the address on standard error, when that address cannot be used.
bool readSettings(const ConsoleOptions& options, AppSettings& settings, UiStrings& strings,
                  UpdateServerAddress& server) {
  runSettingsPhase(settings, systemInfo(), options.programLine);
  ModuleResources& resources = ownModuleResources();
  loadUiStrings(resources, settings.langId, strings);

  resolveServices(settings, resources);
  server = settings.services.updateServer;
  if (settings.services.updateServerUsable) return true;
  writeError("vorunda-scan: no usable update server address \"" +
             settings.services.updateServerText + "\"\n");
  return false;
}

// The version phase: asks the server for its newest build (with the retries). Returns
// false, after naming the server on standard error, when no connection could be made.
bool askNewestBuild(const UpdateServerAddress& server, int retries, UpdateStamp& newest) {
  if (!startSocketLibrary()) std::puts("failed");
  const bool connected = versionStep(server, retries, newest);
  stopSocketLibrary();
  if (!connected) writeError("No connection to the update server at " + server.hostHeader + ".\n");
  return connected;
}

// Reads the skin's settings, as the window's start-up does, and tells on standard error
// when the server has a newer build than this one's data.
void noticeNewerBuild(AppSettings& settings, const UpdateStamp& newest) {
  SkinConfig skin;
  int32_t exitChoice = 1;
  loadSkinConfig(ownModuleResources(), systemDateTimeFormat(), settings, skin, exitChoice);
  settings.updateAvailable = newest.isLaterThan(settings.lastUpdate);
  if (settings.updateAvailable)
    writeError("Notice: a newer build of Vorunda (" + toUtf8(newest.text()) +
               ") is available; this one has data of " + toUtf8(settings.lastUpdate.text()) + ".\n");
}

// The scan phase: one scan on the real system, its progress shown by `host`, with the
// indicator timer running while the reply is awaited. The trace diagnostics gathered
// meanwhile are printed once the progress line has ended.
ScanOutcome scanPhase(const AppSettings& settings, const UiStrings& strings, bool perTrace,
                      ConsoleHost& host,
                      ScanResults& results) {
  results.progress.setObserver(&host);
  results.progress.setOnlineLookupText(strings.scanner.onlineLookup);

  std::ostringstream diagnostics;
  ScanSystem system{ownModuleResources(), systemRegistry(),   systemEnvironment(),
                    systemFileProbe(),    thirtyTwoBitView(), systemProcesses(),
                    systemVolumes(),      systemFileReader(), systemClock(),
                    diagnostics,          standardOutput()};
  if (!perTrace) system.listing = &systemTreeListing();
  const ScanOptions scan = scanOptionsFor(settings, strings);
  ScanOutcome outcome;
  {
    IndicatorTimer timer(results.progress);
    outcome = runScan(system, scan, host, results);
  }
  host.finish();
  if (!diagnostics.str().empty()) writeTo(stdout, diagnostics.str());
  return outcome;
}

// Writes the JSON report when one was asked for, in place of any earlier file at once, so
// that a caller never reads a stale or half-written report. `cause` is why the results
// are no verdict ("" for a complete scan).
void writeReport(const ConsoleOptions& options, const ScanResults& results,
                 const AppSettings& settings, const UpdateServerAddress& server,
                 const std::string& cause) {
  if (options.jsonPath.empty()) return;
  ReportSettings report;
  report.versionText = settings.versionText;
  report.language = settings.localeTag;
  report.updateServer = server.hostHeader;
  report.debugDump = settings.debugDump;
  const std::string json = jsonReport(results, report, cause);
  std::u16string reason;
  if (!replaceWholeFile(fromUtf8(options.jsonPath), json.data(), json.size(), reason))
    writeError("vorunda-scan: cannot write " + options.jsonPath +
               (reason.empty() ? "" : ": " + toUtf8(reason)) + "\n");
}

// The report phase: the results table, the JSON report when asked for, the outcome line;
// returns the exit code. The JSON report is written for every scan that ran, so that a
// caller reading it sees why one gave no verdict.
int reportPhase(ScanOutcome outcome, const ScanResults& results, const ConsoleOptions& options,
                const AppSettings& settings, const UpdateServerAddress& server) {
  if (outcome != ScanOutcome::GaveUp) writeTo(stdout, resultsTable(results));
  writeReport(options, results, settings, server, scanIncompleteCause(results));
  writeError(consoleOutcomeLine(outcome, results));
  return consoleExitCode(outcome, results);
}

// The scanner's sequence: options, settings, the server's newest build, one scan, the
// report. Each phase that ends the run early gives its own exit code.
int run() {
  ConsoleOptions options;
  int exitCode = kExitClean;
  if (!readOptions(options, exitCode)) return exitCode;

  AppSettings settings;
  UiStrings strings;
  UpdateServerAddress server;
  if (!readSettings(options, settings, strings, server)) return kExitWrongUsage;

  UpdateStamp newest;
  if (!askNewestBuild(server, options.retries, newest)) {
    // No scan ran: the report says so, and replaces any report of an earlier run.
    ScanResults none;
    writeReport(options, none, settings, server,
                lookupOutcomeText(LookupOutcome::NoConnection, 0));
    return kExitNoConnection;
  }
  noticeNewerBuild(settings, newest);

  ScanResults results;
  ConsoleHost host(results, options.retries);
  const ScanOutcome outcome = scanPhase(settings, strings, options.perTrace, host, results);
  return reportPhase(outcome, results, options, settings, server);
}

}  // namespace
}  // namespace vorunda

int main() {
  SetConsoleOutputCP(CP_UTF8);
  return vorunda::run();
}
