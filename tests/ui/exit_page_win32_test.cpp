// The exit page on the real main window under Wine: the results page as the scan leaves
// it, the exit page and back, the choices by radio button and label, and what Next does:
// the reminder in the scheduler, the links as a recorder registered for http receives
// them, the main window closed.
#include <windows.h>
#include <mstask.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <thread>
#include <sstream>
#include <string>
#include <vector>

#include "utils/app_settings.h"
#include "platform/date_time_format.h"
#include "platform/module_resources.h"
#include "utils/placeholders.h"
#include "utils/text.h"
#include "reports/scan_log.h"
#include "scan_thread/scan_thread.h"
#include "resources/skin_config.h"
#include "resources/ui_strings.h"
#include "ui/http_recorder.h"
#include "ui/main_window.h"
#include "ui/redirect_links.h"
#include "ui/skin_fonts.h"
#include "ui/skin_images.h"
#include "ui/program_context.h"
#include "window_test_context.h"
#include "ui/window_pages.h"

namespace vorunda {
namespace {

void pauseForScreenshot() {
  wchar_t value[16] = {};
  if (GetEnvironmentVariableW(L"VORUNDA_SCREENSHOT_PAUSE", value, 16)) pumpMessages(_wtoi(value));
}

// Start-up's resources, once per process: English texts, the skin, fonts, pictures.
void loadInterfaceOnce() {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  AppSettings& settings = context().settings;
  settings.langId = 0x0409;
  loadUiStrings(ownModuleResources(), settings.langId, context().strings);
  int32_t exitChoice = 1;
  loadSkinConfig(ownModuleResources(), systemDateTimeFormat(), settings, context().skin, exitChoice);
  context().state.exitChoice = exitChoice;
  settings.services.redirectBase = u"http://127.0.0.1:9/redirect?";
  createSkinFonts(context().fonts, context().skin);
  HINSTANCE instance = GetModuleHandleW(nullptr);
  EXPECT_TRUE(registerMainWindowClass(instance)) << GetLastError();
  loadSkinImages(context().images, instance, context().skin, context().strings.scanner.windowTitle);
  context().brushes.white = Brush(CreateSolidBrush(RGB(255, 255, 255)));
  context().brushes.listBackground = Brush(CreateSolidBrush(RGB(255, 255, 255)));
}

// A fresh main window on the results page of a finished scan with `detections` trace
// detections, as the switch at the scan's end leaves it.
void openResultsPage(int detections, int32_t exitChoice) {
  loadInterfaceOnce();
  releaseScanResults(context());
  context().results = std::make_unique<ScanResults>();
  ScanResults& results = *context().results;
  for (int i = 0; i < detections; ++i)
    results.detections.addTraceHit(u"Trojan.Example" + decimalText(i), RiskLevel::High,
                                   u"C:\\example\\" + decimalText(i));
  results.progress.counters.progressPercent = 100;
  // A complete scan: the database verified and the reply read whole.
  results.traceDatabaseVerified = true;
  results.lookupStatus = 200;
  results.lookupOutcome = LookupOutcome::Complete;
  context().controls = ControlWindows();
  InterfaceState& state = context().state;
  state = InterfaceState();
  state.exitChoice = exitChoice;
  ASSERT_TRUE(createMainWindow(context(), GetModuleHandleW(nullptr), 112, 96)) << GetLastError();
  ShowWindow(context().mainWindow, SW_SHOW);
  // As Start leaves the start page (without starting a scan): the terms box, its link and
  // Start hidden, the scan caption shown.
  WindowPageDriver driver(context());
  driver.hide(Control::LicenseAgreementCheckBox);
  driver.hide(Control::LicenseAgreementLink);
  driver.hide(Control::StartButton);
  driver.show(Control::ScanningStatic);
  state.pageState = PageState::StartAndScan;
  showEndedScanResults(context());
  ASSERT_EQ(state.pageState, PageState::Results);
  pumpMessages(300);
}

void click(HWND control, UINT message = WM_LBUTTONUP) {
  ASSERT_TRUE(control != nullptr);
  SendMessageW(control, message, 0, MAKELPARAM(3, 3));
  pumpMessages(150);
}

struct Named {
  const char* name;
  HWND window;
};

// The results page's controls that exist (the results list's frame only once the list is
// built into the program).
std::vector<Named> resultsControls() {
  const ControlWindows& c = context().controls;
  std::vector<Named> all = {{"list", c[Control::CustomListView]},       {"left panel", c[Control::TopLeftPanelStatic]},
          {"middle panel", c[Control::TopMiddlePanelStatic]}, {"right panel", c[Control::TopRightPanelStatic]},
          {"scan line", c[Control::ScannedFileNameStatic]}, {"info", c[Control::InfoWindow]},
          {"save log", c[Control::SaveLogStatic]},     {"buy now", c[Control::BuyNowButton]},
          {"next 1", c[Control::NextButton1]},         {"warning", c[Control::RedWarningPanel]}};
  std::vector<Named> existing;
  for (const Named& n : all)
    if (n.window) existing.push_back(n);
  return existing;
}

std::vector<Named> exitControls() {
  const ControlWindows& c = context().controls;
  std::vector<Named> all = {{"previous", c[Control::PreviousButton]}};
  for (int i = 0; i < 4; ++i) {
    all.push_back({"radio", c[Control(int(Control::Radio1) + i)]});
    all.push_back({"label", c[Control(int(Control::Radio1Static) + i)]});
    all.push_back({"details", c[Control(int(Control::Radio1DetailsStatic) + i)]});
  }
  all.push_back({"next 2", c[Control::NextButton2]});
  return all;
}

std::vector<bool> visibility(const std::vector<Named>& windows) {
  std::vector<bool> seen;
  for (const Named& n : windows) seen.push_back(n.window && IsWindowVisible(n.window));
  return seen;
}

bool reminderExists(const std::u16string& name, bool remove) {
  CoInitialize(nullptr);
  ITaskScheduler* scheduler = nullptr;
  bool found = false;
  if (SUCCEEDED(CoCreateInstance(CLSID_CTaskScheduler, nullptr, CLSCTX_INPROC_SERVER,
                                 IID_ITaskScheduler, reinterpret_cast<void**>(&scheduler)))) {
    const wchar_t* wide = reinterpret_cast<const wchar_t*>(name.c_str());
    IUnknown* task = nullptr;
    found = SUCCEEDED(scheduler->Activate(wide, IID_ITask, &task));
    if (task) task->Release();
    if (remove) scheduler->Delete(wide);
    scheduler->Release();
  }
  CoUninitialize();
  return found;
}

// To the exit page and back twice with detections: the results page returns exactly as
// it was, warning panel included; the choice made survives; Rescan + Next leaves the
// reminder and closes the window.
TEST(ExitPageWin32, ThereAndBackThenRescan) {
  const std::u16string title = u"Vorunda";
  reminderExists(title, true);
  openResultsPage(2, 2);
  ASSERT_NE(context().controls[Control::SaveLogStatic], nullptr) << "the save-log link is created with the page";
  const std::vector<bool> resultsPage = visibility(resultsControls());
  EXPECT_GE(resultsPage.size(), 9u);
  for (size_t i = 0; i < resultsPage.size(); ++i)
    EXPECT_TRUE(resultsPage[i]) << resultsControls()[i].name;

  click(context().controls[Control::NextButton1]);
  EXPECT_EQ(context().state.pageState, PageState::Exit);
  EXPECT_EQ(context().state.exitPageBuilt, 1);
  EXPECT_EQ(context().state.exitChoice, 2) << "the shipped skin preselects choice 2";
  for (const Named& n : resultsControls()) EXPECT_FALSE(IsWindowVisible(n.window)) << n.name;
  const std::vector<Named> exitPage = exitControls();
  for (const Named& n : exitPage) EXPECT_TRUE(n.window && IsWindowVisible(n.window)) << n.name;
  pauseForScreenshot();

  click(context().controls[Control::Radio3Static], WM_LBUTTONDOWN);  // the Rescan label
  EXPECT_EQ(context().state.exitChoice, 3);
  click(context().controls[Control::Radio1], WM_LBUTTONUP);  // radio buttons react to the button going down
  EXPECT_EQ(context().state.exitChoice, 3);
  click(context().controls[Control::Radio1DetailsStatic], WM_LBUTTONDOWN);  // details do not react
  EXPECT_EQ(context().state.exitChoice, 3);

  for (int round = 0; round < 2; ++round) {
    click(context().controls[Control::PreviousButton]);
    EXPECT_EQ(context().state.pageState, PageState::Results);
    EXPECT_EQ(visibility(resultsControls()), resultsPage);
    for (const Named& n : exitControls()) EXPECT_FALSE(IsWindowVisible(n.window)) << n.name;
    if (round == 0) pauseForScreenshot();
    click(context().controls[Control::NextButton1]);
    EXPECT_EQ(context().state.pageState, PageState::Exit);
    for (size_t i = 0; i < exitPage.size(); ++i) {
      EXPECT_EQ(exitControls()[i].window, exitPage[i].window) << "created once";
      EXPECT_TRUE(IsWindowVisible(exitPage[i].window)) << exitPage[i].name;
    }
    EXPECT_EQ(context().state.exitChoice, 3);
  }

  const HWND window = context().mainWindow;
  click(context().controls[Control::NextButton2]);
  EXPECT_FALSE(IsWindow(window)) << "Next closes the main window";
  EXPECT_TRUE(reminderExists(title, true)) << "the reminder is in the scheduler";
}

// The deep-scan choice: the order3 page, two seconds, the download page, then the window
// closes.
TEST(ExitPageWin32, DeepScanOpensTwoPagesTwoSecondsApart) {
  HttpRecorder recorder(L"exit_page_links.txt");
  const std::wstring& record = recorder.record;
  openResultsPage(0, 2);
  click(context().controls[Control::NextButton1]);
  ASSERT_EQ(context().state.exitChoice, 2);
  const HWND window = context().mainWindow;
  const DWORD before = GetTickCount();
  click(context().controls[Control::NextButton2]);
  const DWORD took = GetTickCount() - before;
  EXPECT_FALSE(IsWindow(window));
  EXPECT_GE(took, 2000u);
  const std::vector<RecordedLink> links = recordedLinks(record, 2);
  ASSERT_EQ(links.size(), 2u);
  EXPECT_NE(links[0].address.find("t=order3_clean"), std::string::npos) << links[0].address;
  EXPECT_NE(links[1].address.find("t=download_rz3dorn"), std::string::npos) << links[1].address;
  const double apart = double(links[1].stamp - links[0].stamp) / 1e7;
  EXPECT_GT(apart, 1.5);
  EXPECT_LT(apart, 5.0);
}

// A choice outside 1-4 selects nothing and Next does nothing until a radio button is
// pressed; the order choice opens order2 (infected) and closes.
TEST(ExitPageWin32, NoChoiceThenOrder) {
  HttpRecorder recorder(L"exit_page_links.txt");
  const std::wstring& record = recorder.record;
  openResultsPage(1, 7);
  click(context().controls[Control::NextButton1]);
  click(context().controls[Control::NextButton2]);
  EXPECT_TRUE(IsWindow(context().mainWindow)) << "no choice: Next does nothing";
  click(context().controls[Control::Radio1], WM_LBUTTONDOWN);
  EXPECT_EQ(context().state.exitChoice, 1);
  const HWND window = context().mainWindow;
  click(context().controls[Control::NextButton2]);
  EXPECT_FALSE(IsWindow(window));
  const std::vector<RecordedLink> links = recordedLinks(record, 1);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_NE(links[0].address.find("t=order2_infected"), std::string::npos) << links[0].address;
}

// The save-log link on the results page: the real Save dialog, titled with the [log] title
// and the last update and proposing the scan's start as name; the written file is the log
// composed from this scan's results.
TEST(ExitPageWin32, SaveLogLinkWritesTheScansLog) {
  openResultsPage(3, 2);
  ScanResults& results = *context().results;
  results.progress.counters.filesScanned = 45;
  results.progress.counters.tracesScanned = 53743;
  results.processCount = 8;
  results.scanStartTime = LocalTime{2010, 3, 5, 19, 23, 16, 44, 0};
  results.scanEndTime = LocalTime{2010, 3, 5, 19, 23, 18, 7, 0};

  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring path = std::wstring(temp) + L"exit-page-test.log";
  DeleteFileW(path.c_str());
  const std::u16string title =
      formatText(context().strings.log.title, context().settings.lastUpdateText);
  std::wstring proposed;
  std::thread helper([&] {
    HWND dialog = nullptr;
    for (int i = 0; i < 1000 && !dialog; ++i, Sleep(10))
      dialog = FindWindowW(L"#32770", reinterpret_cast<const wchar_t*>(title.c_str()));
    if (!dialog) return;
    pauseForScreenshot();
    const int box = GetDlgItem(dialog, 0x47C) ? 0x47C : 0x480;
    wchar_t text[MAX_PATH] = {};
    GetDlgItemTextW(dialog, box, text, MAX_PATH);
    proposed = text;
    SetDlgItemTextW(dialog, box, path.c_str());
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  click(context().controls[Control::SaveLogStatic]);
  helper.join();
  EXPECT_EQ(proposed, L"scan_100319-231644.log");

  std::ifstream file(path.c_str(), std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::u16string expected =
      scanLogText(context().strings, context().settings, results, systemDateTimeFormat());
  EXPECT_EQ(written, utf16leBytes(expected));
  EXPECT_NE(expected.find(u"C:\\example\\2 Trojan.Example2\r\n"), std::u16string::npos);
  EXPECT_NE(expected.find(u"Scan start: 3/19/2010 23:16:44\r\n"), std::u16string::npos);
  EXPECT_NE(expected.find(u"Scan time: 0:01:23\r\n"), std::u16string::npos);
  file.close();
  DeleteFileW(path.c_str());
  DestroyWindow(context().mainWindow);
  pumpMessages(100);
}

}  // namespace
}  // namespace vorunda
