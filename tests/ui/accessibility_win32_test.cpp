// Under Wine, on the real main window: every control on each page (start, scan, results,
// exit) as an assistive program reads it through AccessibleObjectFromWindow: its role,
// its name in the interface language (English and German), and the checked state of the
// terms box and the radio buttons; and the announcements a listening program receives
// when the box is ticked, the choice changes, a counter moves and the list's first
// detection arrives.
#include <windows.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/date_time_format.h"
#include "platform/module_resources.h"
#include "resources/skin_config.h"
#include "resources/ui_strings.h"
#include "scan_thread/scan_thread.h"
#include "ui/control_texts.h"
#include "ui/exit_page.h"
#include "ui/list_view_model.h"
#include "ui/main_window.h"
#include "ui/results_page.h"
#include "ui/skin_fonts.h"
#include "ui/skin_images.h"
#include "ui/program_context.h"
#include "window_test_context.h"
#include "ui/window_pages.h"
#include "utils/text.h"

namespace vorunda {
namespace {

// What a client reads of a window's client object.
struct Read {
  bool found = false;
  long role = 0;
  std::u16string name;
  long state = 0;
};

Read readClient(HWND window) {
  Read read;
  IAccessible* object = nullptr;
  if (FAILED(AccessibleObjectFromWindow(window, OBJID_CLIENT, IID_IAccessible,
                                        reinterpret_cast<void**>(&object))) ||
      !object)
    return read;
  read.found = true;
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  VARIANT value;
  VariantInit(&value);
  if (SUCCEEDED(object->get_accRole(self, &value)) && value.vt == VT_I4) read.role = value.lVal;
  VariantClear(&value);
  BSTR name = nullptr;
  if (SUCCEEDED(object->get_accName(self, &name)) && name)
    read.name = std::u16string(reinterpret_cast<const char16_t*>(name), SysStringLen(name));
  SysFreeString(name);
  if (SUCCEEDED(object->get_accState(self, &value)) && value.vt == VT_I4) read.state = value.lVal;
  VariantClear(&value);
  object->Release();
  return read;
}

bool checkedState(HWND window) { return (readClient(window).state & STATE_SYSTEM_CHECKED) != 0; }

// The announcements received, from the events hook.
struct Announcement {
  DWORD event;
  HWND window;
  LONG object;
  bool operator<(const Announcement& other) const {
    return std::tie(event, window, object) < std::tie(other.event, other.window, other.object);
  }
};
std::set<Announcement>& heard() {
  static std::set<Announcement> events;
  return events;
}
void CALLBACK onEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD,
                      DWORD) {
  if (child == CHILDID_SELF) heard().insert({event, window, object});
}
bool announced(DWORD event, HWND window) {
  return heard().count({event, window, OBJID_CLIENT}) != 0;
}

// The values the dynamic controls show in every run.
constexpr uint32_t kFiles = 1234, kTraces = 56789, kDetections = 2, kPercent = 37;
const std::u16string kScanLine = u"C:\\Windows\\explorer.exe";

// The skin, fonts and pictures once per process; the texts of `langId` each time.
void loadInterface(uint16_t langId) {
  static bool loaded = false;
  ProgramContext& c = context();
  c.settings.langId = langId;
  loadUiStrings(ownModuleResources(), langId, c.strings);
  if (loaded) return;
  loaded = true;
  int32_t exitChoice = 1;
  loadSkinConfig(ownModuleResources(), systemDateTimeFormat(), c.settings, c.skin, exitChoice);
  c.settings.services.redirectBase = u"http://127.0.0.1:9/redirect?";
  createSkinFonts(c.fonts, c.skin);
  HINSTANCE instance = GetModuleHandleW(nullptr);
  EXPECT_TRUE(registerMainWindowClass(instance)) << GetLastError();
  loadSkinImages(c.images, instance, c.skin, c.strings.scanner.windowTitle);
  c.brushes.white = Brush(CreateSolidBrush(RGB(255, 255, 255)));
  c.brushes.listBackground = Brush(CreateSolidBrush(RGB(255, 255, 255)));
}

ScanResults& results() { return *context().results; }
InterfaceState& state() { return context().state; }
const UiStrings& strings() { return context().strings; }
HWND windowOf(Control control) { return context().controls[control]; }

// A fresh main window on the start page, with a scan's counts and scan line but no
// detection yet.
void openStartPage() {
  releaseScanResults(context());
  context().results = std::make_unique<ScanResults>();
  ScanResults& results = *context().results;
  results.progress.counters.filesScanned = kFiles;
  results.progress.counters.tracesScanned = kTraces;
  results.progress.counters.progressPercent = kPercent;
  results.progress.scannedItemText.set(kScanLine);
  results.traceDatabaseVerified = true;
  results.lookupStatus = 200;
  results.lookupOutcome = LookupOutcome::Complete;
  context().controls = ControlWindows();
  state() = InterfaceState();
  state().exitChoice = 2;
  ASSERT_TRUE(createMainWindow(context(), GetModuleHandleW(nullptr), 112, 96)) << GetLastError();
  ShowWindow(context().mainWindow, SW_SHOW);
  pumpMessages(200);
}

// The scan page as Start leaves it, without a scan thread: the box, its link and Start
// hidden, the bar and the scan caption shown.
void toScanPage() {
  WindowPageDriver driver(context());
  driver.hide(Control::LicenseAgreementCheckBox);
  driver.hide(Control::LicenseAgreementLink);
  driver.hide(Control::StartButton);
  driver.show(Control::IndicatorBar);
  driver.show(Control::ScanningStatic);
  state().pageState = PageState::StartAndScan;
  pumpMessages(200);
}

// The detections arrive, the scan ends and the results page shows.
void toResultsPage() {
  ScanResults& results = *context().results;
  results.detections.addTraceHit(u"Trojan.Example", RiskLevel::High, u"C:\\example\\a");
  results.detections.addTraceHit(u"Trojan.Example", RiskLevel::High, u"C:\\example\\b");
  results.detections.addFileHit(u"Worm.Sample", u"C:\\example\\worm.exe");
  results.progress.counters.objectsDetected = kDetections;
  results.progress.counters.detectionCount = kDetections;
  showEndedScanResults(context());
  pumpMessages(200);
}

using Expected = std::u16string (*)(const UiStrings& strings);

struct ControlCase {
  Control control;
  long role;
  Expected name;
};

std::u16string listName(const UiStrings& strings) {
  return u"Trojan.Example, " +
         detectionDetailText(strings.scanner, DetectionSource::Trace, 2, RiskLevel::High);
}
ResultsPage finishedPage(const UiStrings& strings) {
  return resultsPageFor(strings, scanVerdict(results()), kDetections);
}

// Every control: its role and its name as the page shows it.
const std::vector<ControlCase>& controlCases() {
  using S = const UiStrings&;
  static const std::vector<ControlCase> cases = {
      {Control::IndicatorBar, ROLE_SYSTEM_PROGRESSBAR, [](S) { return indicatorText(kPercent); }},
      {Control::CloseButton, ROLE_SYSTEM_PUSHBUTTON, [](S s) { return s.scanner.close; }},
      {Control::MinimizeButton, ROLE_SYSTEM_PUSHBUTTON, [](S s) { return s.scanner.minimize; }},
      {Control::HelpButton, ROLE_SYSTEM_PUSHBUTTON, [](S s) { return s.scanner.help; }},
      {Control::HelpStatic, ROLE_SYSTEM_LINK, [](S s) { return s.scanner.help; }},
      {Control::ScannedFileNameStatic, ROLE_SYSTEM_STATICTEXT,
       [](S) { return results().progress.scannedItemText.get(); }},
      {Control::CustomListView, ROLE_SYSTEM_LIST, listName},
      {Control::CustomListViewClient, ROLE_SYSTEM_LIST, listName},
      {Control::LinkStatic, ROLE_SYSTEM_LINK, [](S s) { return s.scanner.websiteUrl; }},
      {Control::BottomLeftStatic, ROLE_SYSTEM_STATICTEXT, [](S s) { return s.scanner.copyrightText; }},
      {Control::TopLeftPanelStatic, ROLE_SYSTEM_STATICTEXT, [](S s) { return filesPanelText(s, kFiles); }},
      {Control::TopMiddlePanelStatic, ROLE_SYSTEM_STATICTEXT,
       [](S s) { return tracesPanelText(s, kTraces); }},
      {Control::TopRightPanelStatic, ROLE_SYSTEM_STATICTEXT,
       [](S s) { return objectsPanelText(s, kDetections); }},
      {Control::ScanningStatic, ROLE_SYSTEM_STATICTEXT, [](S s) { return s.scanner.scanning; }},
      {Control::StartButton, ROLE_SYSTEM_PUSHBUTTON, [](S s) { return s.scanner.start; }},
      {Control::LicenseAgreementCheckBox, ROLE_SYSTEM_CHECKBUTTON,
       [](S s) { return s.scanner.licenseAgreement; }},
      {Control::LicenseAgreementLink, ROLE_SYSTEM_LINK, [](S s) { return s.scanner.licenseAgreement; }},
      {Control::NextButton1, ROLE_SYSTEM_PUSHBUTTON, [](S s) { return s.scanner.next; }},
      {Control::BuyNowButton, ROLE_SYSTEM_PUSHBUTTON, [](S s) { return s.scanner.buyNow; }},
      {Control::InfoWindow, ROLE_SYSTEM_STATICTEXT, [](S s) { return finishedPage(s).info; }},
      {Control::SaveLogStatic, ROLE_SYSTEM_LINK, [](S s) { return s.scanner.saveLog; }},
      {Control::RedWarningPanel, ROLE_SYSTEM_STATICTEXT, [](S s) { return finishedPage(s).warning; }},
      {Control::PreviousButton, ROLE_SYSTEM_PUSHBUTTON, [](S s) { return s.scanner.previous; }},
      {Control::Radio1, ROLE_SYSTEM_RADIOBUTTON, [](S s) { return s.exit.buy; }},
      {Control::Radio2, ROLE_SYSTEM_RADIOBUTTON, [](S s) { return s.exit.continueLabel; }},
      {Control::Radio3, ROLE_SYSTEM_RADIOBUTTON, [](S s) { return s.exit.rescan; }},
      {Control::Radio4, ROLE_SYSTEM_RADIOBUTTON, [](S s) { return s.exit.exit; }},
      {Control::Radio1Static, ROLE_SYSTEM_STATICTEXT, [](S s) { return s.exit.buy; }},
      {Control::Radio2Static, ROLE_SYSTEM_STATICTEXT, [](S s) { return s.exit.continueLabel; }},
      {Control::Radio3Static, ROLE_SYSTEM_STATICTEXT, [](S s) { return s.exit.rescan; }},
      {Control::Radio4Static, ROLE_SYSTEM_STATICTEXT, [](S s) { return s.exit.exit; }},
      {Control::Radio1DetailsStatic, ROLE_SYSTEM_STATICTEXT, [](S s) { return s.exit.buyDetails; }},
      {Control::Radio2DetailsStatic, ROLE_SYSTEM_STATICTEXT,
       [](S s) { return s.exit.continueDetails; }},
      {Control::Radio3DetailsStatic, ROLE_SYSTEM_STATICTEXT, [](S s) { return s.exit.rescanDetails; }},
      {Control::Radio4DetailsStatic, ROLE_SYSTEM_STATICTEXT, [](S s) { return s.exit.exitDetails; }},
      {Control::NextButton2, ROLE_SYSTEM_PUSHBUTTON, [](S s) { return s.exit.next; }},
  };
  return cases;
}

const char* controlName(Control control) {
  static const char* const names[] = {
      "IndicatorBar",        "CloseButton",          "MinimizeButton",      "HelpButton",
      "HelpStatic",          "ScannedFileNameStatic", "CustomListView",     "CustomListViewClient",
      "LinkStatic",          "BottomLeftStatic",     "TopLeftPanelStatic",  "TopMiddlePanelStatic",
      "TopRightPanelStatic", "ScanningStatic",       "StartButton",         "LicenseAgreementCheckBox",
      "LicenseAgreementLink", "NextButton1",         "BuyNowButton",        "InfoWindow",
      "SaveLogStatic",       "RedWarningPanel",      "PreviousButton",      "Radio1",
      "Radio2",              "Radio3",               "Radio4",              "Radio1Static",
      "Radio2Static",        "Radio3Static",         "Radio4Static",        "Radio1DetailsStatic",
      "Radio2DetailsStatic", "Radio3DetailsStatic",  "Radio4DetailsStatic", "NextButton2"};
  static_assert(sizeof names / sizeof *names == kControlCount, "a name per control");
  return names[size_t(control)];
}

// Reads every visible control of the page and compares it with its case; returns the
// controls read. The names that change during the run (the list's, the objects counter's)
// are compared only once they have their final value, from the results page on.
std::set<Control> checkPage(const char* page, bool finalValues) {
  SCOPED_TRACE(page);
  std::set<Control> seen;
  for (const ControlCase& c : controlCases()) {
    const HWND window = windowOf(c.control);
    if (!window || !IsWindowVisible(window)) continue;
    SCOPED_TRACE(controlName(c.control));
    seen.insert(c.control);
    const Read read = readClient(window);
    EXPECT_TRUE(read.found) << "no accessible object";
    EXPECT_EQ(read.role, c.role);
    const bool changing = c.control == Control::CustomListView ||
                          c.control == Control::CustomListViewClient ||
                          c.control == Control::TopRightPanelStatic;
    if (changing && !finalValues) {
      EXPECT_FALSE(read.name.empty());
      continue;
    }
    EXPECT_EQ(toUtf8(read.name), toUtf8(c.name(strings())));
  }
  return seen;
}

class AccessibilityWin32 : public ::testing::TestWithParam<uint16_t> {
 protected:
  void SetUp() override {
    CoInitialize(nullptr);
    heard().clear();
    hook_ = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_NAMECHANGE, nullptr, onEvent,
                            GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    loadInterface(GetParam());
  }
  void TearDown() override {
    if (context().mainWindow && IsWindow(context().mainWindow)) DestroyWindow(context().mainWindow);
    pumpMessages(50);
    if (hook_) UnhookWinEvent(hook_);
    CoUninitialize();
  }
  HWINEVENTHOOK hook_ = nullptr;
};

TEST(AccessibilityWin32Table, OneCasePerControlInItsOrder) {
  ASSERT_EQ(controlCases().size(), kControlCount);
  for (size_t i = 0; i < kControlCount; ++i) EXPECT_EQ(size_t(controlCases()[i].control), i);
}

// Each page's visible controls read as the table says; every control is read on some
// page.
TEST_P(AccessibilityWin32, EveryControlOnEveryPageHasItsRoleAndName) {
  openStartPage();
  std::set<Control> seen = checkPage("start page", false);
  EXPECT_TRUE(seen.count(Control::StartButton) && seen.count(Control::LicenseAgreementCheckBox));
  toScanPage();
  for (Control c : checkPage("scan page", false)) seen.insert(c);
  EXPECT_TRUE(seen.count(Control::IndicatorBar));
  toResultsPage();
  for (Control c : checkPage("results page", true)) seen.insert(c);
  openExitPage(context());
  pumpMessages(200);
  ASSERT_EQ(state().pageState, PageState::Exit);
  for (Control c : checkPage("exit page", true)) seen.insert(c);
  for (const ControlCase& c : controlCases())
    EXPECT_TRUE(seen.count(c.control)) << controlName(c.control) << " shown on no page";
}

// The terms box and the radio buttons tell their state, and announce its changes; a
// counter's new count and the list's first detection are announced as new names.
TEST_P(AccessibilityWin32, StatesAndTheirChangesAreAnnounced) {
  openStartPage();
  const HWND box = windowOf(Control::LicenseAgreementCheckBox);
  ASSERT_TRUE(box);
  EXPECT_TRUE(state().termsAccepted);
  EXPECT_TRUE(checkedState(box));
  for (bool ticked : {false, true}) {
    heard().clear();
    SendMessageW(box, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    pumpMessages(100);
    EXPECT_EQ(state().termsAccepted, ticked);
    EXPECT_EQ(checkedState(box), ticked);
    EXPECT_TRUE(announced(EVENT_OBJECT_STATECHANGE, box)) << "ticked: " << ticked;
  }
  // The keyboard focus on the box: focused in its state, and announced. The page starts
  // with the focus on the box, its first control, so it first moves to the licence link.
  SetFocus(windowOf(Control::LicenseAgreementLink));
  pumpMessages(100);
  heard().clear();
  EXPECT_FALSE(readClient(box).state & STATE_SYSTEM_FOCUSED);
  EXPECT_TRUE(readClient(box).state & STATE_SYSTEM_FOCUSABLE);
  SetFocus(box);
  pumpMessages(100);
  EXPECT_TRUE(readClient(box).state & STATE_SYSTEM_FOCUSED);
  EXPECT_TRUE(announced(EVENT_OBJECT_FOCUS, box));

  toScanPage();
  const HWND files = windowOf(Control::TopLeftPanelStatic);
  const HWND client = windowOf(Control::CustomListViewClient);
  ASSERT_TRUE(files && client);
  EXPECT_EQ(readClient(client).name, detectionSpokenName(strings().scanner, nullptr));
  heard().clear();
  results().progress.counters.filesScanned = kFiles + 1;
  results().detections.addTraceHit(u"Adware.First", RiskLevel::Low, u"C:\\first");
  InvalidateRect(files, nullptr, FALSE);
  InvalidateRect(client, nullptr, FALSE);
  pumpMessages(200);
  EXPECT_TRUE(announced(EVENT_OBJECT_NAMECHANGE, files));
  EXPECT_EQ(readClient(files).name, filesPanelText(strings(), kFiles + 1));
  EXPECT_TRUE(announced(EVENT_OBJECT_NAMECHANGE, client));
  EXPECT_EQ(toUtf8(readClient(client).name),
            toUtf8(u"Adware.First, " + detectionDetailText(strings().scanner,
                                                          DetectionSource::Trace, 1,
                                                          RiskLevel::Low)));
  // A repaint with the same count and the same first detection announces nothing.
  heard().clear();
  InvalidateRect(files, nullptr, FALSE);
  InvalidateRect(client, nullptr, FALSE);
  pumpMessages(200);
  EXPECT_FALSE(announced(EVENT_OBJECT_NAMECHANGE, files));
  EXPECT_FALSE(announced(EVENT_OBJECT_NAMECHANGE, client));

  toResultsPage();
  openExitPage(context());
  pumpMessages(200);
  HWND radios[4];
  for (int i = 0; i < 4; ++i) radios[i] = windowOf(Control(int(Control::Radio1) + i));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(checkedState(radios[i]), i == 1) << "radio " << i + 1;
  heard().clear();
  SendMessageW(windowOf(Control::Radio3Static), WM_LBUTTONDOWN, 0, MAKELPARAM(3, 3));
  pumpMessages(100);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(checkedState(radios[i]), i == 2) << "radio " << i + 1;
    EXPECT_EQ(announced(EVENT_OBJECT_STATECHANGE, radios[i]), i == 1 || i == 2) << "radio " << i + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, AccessibilityWin32, ::testing::Values(0x0409, 0x0407),
                         [](const ::testing::TestParamInfo<uint16_t>& info) {
                           return info.param == 0x0409 ? std::string("English")
                                                       : std::string("German");
                         });

// The German texts are German: the table's names are read from the German strings, and
// the two buttons the window's chrome has got their names from there too.
TEST(AccessibilityWin32Languages, GermanNamesDifferFromEnglish) {
  UiStrings english, german;
  loadUiStrings(ownModuleResources(), 0x0409, english);
  loadUiStrings(ownModuleResources(), 0x0407, german);
  for (const ControlCase& c : controlCases()) {
    if (c.control == Control::IndicatorBar || c.control == Control::ScannedFileNameStatic ||
        c.control == Control::LinkStatic || c.control == Control::BottomLeftStatic)
      continue;  // a percentage, a path, an address and the notice read alike
    EXPECT_NE(toUtf8(c.name(english)), toUtf8(c.name(german))) << controlName(c.control);
  }
}

}  // namespace
}  // namespace vorunda
