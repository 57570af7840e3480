// The rows of the program's controls, their common window procedure and their creation.
#include "ui/controls/control_table.h"

#include "platform/win32/wide.h"
#include "scan_thread/scan_thread.h"
#include "ui/control_kit.h"
#include "ui/control_texts.h"
#include "ui/controls.h"
#include "ui/exit_page.h"
#include "ui/keyboard_focus.h"
#include "ui/list_view.h"
#include "ui/open_redirect_link.h"
#include "ui/program_context.h"
#include "ui/results_page.h"
#include "ui/skin_picture_records.h"
#include "ui/window_class.h"
#include "ui/window_pages.h"

namespace vorunda {
namespace {

using R = SkinConfig::Rectangles;
using F = SkinConfig::Fonts;
using C = SkinConfig::Captions;

// This is the start of every row. Each field not set here stays value-initialised until a chained
// builder call sets it. That is why a row with no paint, click or keys leaves those messages to
// DefWindowProcW.
constexpr ControlRow row(Control control, const wchar_t* className, ControlPaint paint = nullptr) {
  ControlRow made{};
  made.control = control;
  made.className = className;
  made.paint = paint;
  return made;
}

// A picture with a caption on it, in the Button group unless told, clicked on release.
constexpr ControlRow pictureButton(Control control, const wchar_t* className,
                                   SkinRect R::*place, PictureKey picture,
                                   CaptionBox C::*caption, std::u16string (*text)(const UiStrings&),
                                   ControlClick click, bool passClickOn = false,
                                   FontSpec F::*font = &F::button) {
  // Keyed with Press, so keyboard activation runs the same click as the mouse. It is spoken as a
  // push button with no name function, so controlName falls back to the titled text.
  return row(control, className, paintPictureButton)
      .at(place)
      .drawing(picture)
      .in(font)
      .captioned(caption)
      .titled(text)
      .clicks(click, passClickOn)
      .keyed(KeyKind::Press)
      .spoken(AccessRole::PushButton);
}

// A counter panel: its picture, its count in the Stats group in its caption box.
constexpr ControlRow counterPanel(Control control, const wchar_t* className, SkinRect R::*place,
                                  PictureKey picture, CaptionBox C::*caption,
                                  const Counter& counter) {
  // Counter panels set no click, keys or role. Their accessible name comes from the counter, so it
  // follows the live count.
  return row(control, className, paintCounterPanel)
      .at(place)
      .drawing(picture)
      .in(&F::stats)
      .captioned(caption)
      .counting(counter);
}

// One of the exit page's four choices: its radio button, its label and its details.
constexpr ControlRow choiceButton(Control control, const wchar_t* className, SkinRect R::*place,
                                  int number) {
  // Radio buttons take the skin's fixed radio-button size instead of their place's size, keeping
  // only its x and y. They click on button down and are named by their label's text.
  return row(control, className, paintChoiceButton)
      .at(place, ControlSize::RadioButton)
      .forChoice(number)
      .clicks(choiceClicked, false, ClickOn::ButtonDown)
      .spoken(AccessRole::RadioButton, choiceLabelName);
}
constexpr ControlRow choiceLabel(Control control, const wchar_t* className, SkinRect R::*place,
                                 int number) {
  // The label also chooses its number on button down. Unlike its radio button, it is keyed with
  // Choice, so keyboard handling goes through the label.
  return row(control, className, paintChoiceLabel)
      .at(place)
      .in(&F::radio)
      .forChoice(number)
      .clicks(choiceClicked, false, ClickOn::ButtonDown)
      .keyed(KeyKind::Choice)
      .spoken(AccessRole::StaticText, choiceLabelName);
}
constexpr ControlRow choiceDetails(Control control, const wchar_t* className, SkinRect R::*place,
                                   int number) {
  // The details have no click and no keys, so mouse and key messages pass to DefWindowProcW.
  return row(control, className, paintChoiceDetails)
      .at(place)
      .in(&F::radioDetails)
      .forChoice(number)
      .spoken(AccessRole::StaticText, choiceDetailsName);
}

// Each count is read with an atomic load, so a paint or a name read gets a whole value without
// locking.
uint32_t filesScanned(const ScanResults& r) { return r.progress.counters.filesScanned.load(); }
uint32_t tracesScanned(const ScanResults& r) { return r.progress.counters.tracesScanned.load(); }
uint32_t objectsDetected(const ScanResults& r) { return r.progress.counters.objectsDetected.load(); }

// A counter links three things: its panel's pending-view bit, the function that reads its count
// from the results, and the function that formats the text.
constexpr Counter kFilesCounter{kFilesPanelView, filesScanned, filesPanelText, false};
constexpr Counter kTracesCounter{kTracesPanelView, tracesScanned, tracesPanelText, false};
constexpr Counter kObjectsCounter{kDetectionsPanelView, objectsDetected, objectsPanelText, true};

void openLink(HWND window, LinkKind kind) { OpenRedirectLink(contextOf(window), kind); }
void openHelpLink(HWND window) { openLink(window, LinkKind::Help); }

std::u16string helpText(const UiStrings& s) { return s.scanner.help; }
std::u16string termsText(const UiStrings& s) { return s.scanner.licenseAgreement; }

// The names of the controls that show the scan's state, as they draw it.
ResultsPage shownResultsPage(const ProgramContext& context) {
  // The page is built from the current verdict and detection count, so the names match what the
  // info and warning panels show at that moment.
  const ScanResults& results = *context.results;
  return resultsPageFor(context.strings, scanVerdict(results),
                        results.progress.counters.detectionCount.load());
}
std::u16string infoName(const ProgramContext& context, const ControlRow&) {
  return shownResultsPage(context).info;
}
std::u16string warningName(const ProgramContext& context, const ControlRow&) {
  const ResultsPage page = shownResultsPage(context);
  // The cause is added after a single space only when it is not empty; otherwise the warning text
  // stands alone.
  return page.warningCause.empty() ? page.warning : page.warning + u" " + page.warningCause;
}
std::u16string scanLineName(const ProgramContext& context, const ControlRow&) {
  // The current scan line's text, read from the results while the scan runs.
  return context.results->progress.scannedItemText.get();
}
std::u16string barName(const ProgramContext& context, const ControlRow&) {
  // The same "percent%" text the bar shows, built from the current progress percentage.
  return indicatorText(context.results->progress.counters.progressPercent.load());
}

// The list frame is created under the main window, with a skin filled from the context's skin
// config, strings, settings, fonts and images.
HWND createListFrame(ProgramContext& context, const ControlRow&) {
  ListViewSkin skin;
  fillListViewSkin(context.skin, context.strings, context.settings, context.fonts, context.images,
                   skin);
  return createCustomListView(context.mainWindow, context.list, skin);
}

HWND createListClient(ProgramContext& context, const ControlRow&) {
  // The pending-views pointer is set before the client is created, and the detections are shown
  // only after it exists. The client row has no place, so controlPlace gives it (0, 0, 0, 0).
  context.list.pendingViews = &context.pendingViews;
  HWND client = createCustomListViewClient(context.list, context.brushes.listBackground.get());
  showDetectionList(context.list, &context.results->detections);
  return client;
}

// controlRow indexes this array by size_t(control), so each row must sit at its own Control's
// index. A row inserted out of enum order makes controlRow, and every caller of it, get the wrong
// row. The array is namespace-scope, so the row pointers stored in windows stay valid for the
// whole program.
const std::array<ControlRow, kControlCount> kRows = {
    // The start page and the window chrome, in the order start-up creates them.
    row(Control::IndicatorBar, L"IndicatorBar")
        .at(&R::indicatorImage, ControlSize::Picture)
        .drawing(PictureKey::IndicatorEmpty)
        .in(&F::indicator)
        .hidden()
        .procedureOf(indicatorBarProc)
        .spoken(AccessRole::ProgressBar, barName),
    row(Control::CloseButton, L"CloseButton")
        .at(&R::closeButton)
        .clicks([](HWND window) { SendMessageW(contextOf(window).mainWindow, WM_CLOSE, 0, 0); }, true)
        .spoken(AccessRole::PushButton, closeButtonName),
    row(Control::MinimizeButton, L"MinimizeButton")
        .at(&R::minimizeButton)
        .clicks([](HWND window) { ShowWindow(contextOf(window).mainWindow, SW_MINIMIZE); }, true)
        .spoken(AccessRole::PushButton, minimizeButtonName),
    row(Control::HelpButton, L"HelpButton", paintHelpButton)
        .at(&R::helpButton, ControlSize::Picture)
        .drawing(PictureKey::HelpButton)
        .titled(helpText)
        .clicks(openHelpLink, true)
        .hand()
        .spoken(AccessRole::PushButton),
    row(Control::HelpStatic, L"HelpStatic", paintHelpStatic)
        .at(&R::helpBox)
        .in(&F::help)
        .titled(helpText)
        .clicks(openHelpLink, true)
        .hand()
        .keyed(KeyKind::Press)
        .spoken(AccessRole::Link),
    row(Control::ScannedFileNameStatic, L"ScannedFileNameStatic", paintScanLine)
        .at(&R::scannedFileNameStatic)
        .in(&F::scannedFileName)
        .spoken(AccessRole::StaticText, scanLineName),
    row(Control::CustomListView, L"CustomListView").at(&R::resultsListView).createdBy(createListFrame),
    row(Control::CustomListViewClient, L"CustomListViewClient").createdBy(createListClient),
    row(Control::LinkStatic, L"LinkStatic", paintWebsiteLink)
        .at(&R::websiteUrlBox)
        .in(&F::websiteUrl)
        .titled([](const UiStrings& s) { return s.scanner.websiteUrl; })
        .clicks([](HWND window) { openLink(window, LinkKind::Home); }, true)
        .hand()
        .keyed(KeyKind::Press)
        .spoken(AccessRole::Link),
    row(Control::BottomLeftStatic, L"BottomLeftStatic", paintNoticeLine)
        .at(&R::copyrightBox)
        .in(&F::copyright)
        .titled([](const UiStrings& s) { return s.scanner.copyrightText; }),
    counterPanel(Control::TopLeftPanelStatic, L"TopLeftPanelStatic", &R::processesScanned,
                 PictureKey::ProcessesScanned, &C::processesScannedText, kFilesCounter),
    counterPanel(Control::TopMiddlePanelStatic, L"TopMiddlePanelStatic", &R::malwareTracesScanned,
                 PictureKey::MalwareTracesScanned, &C::malwareTracesScannedText, kTracesCounter),
    counterPanel(Control::TopRightPanelStatic, L"TopRightPanelStatic", &R::objectsDetected,
                 PictureKey::ObjectsDetected, &C::objectsDetectedText, kObjectsCounter),
    row(Control::ScanningStatic, L"ScanningStatic", paintScanningCaption)
        .at(&R::scanningStatic)
        .in(&F::scanning)
        .titled([](const UiStrings& s) { return s.scanner.scanning; })
        .hidden(),
    pictureButton(Control::StartButton, L"StartButton", &R::startButton, PictureKey::StartButton,
                  &C::startButtonText, [](const UiStrings& s) { return s.scanner.start; },
                  [](HWND window) { clickStart(contextOf(window)); }),
    row(Control::LicenseAgreementCheckBox, L"LicenseAgreementCheckBox", paintTermsBox)
        .at(&R::licenseAgreementCheckBox, ControlSize::CheckBox)
        .titled(termsText)
        .clicks([](HWND box) {
          // The terms state is toggled first, and then the change is announced. Assistive programs
          // therefore read the new checked state when they query describeControl.
          clickTermsBox(contextOf(box));
          announceStateChange(box);
        })
        .keyed(KeyKind::Press)
        .spoken(AccessRole::CheckBox),
    row(Control::LicenseAgreementLink, L"LicenseAgreementLink", paintTermsLink)
        .at(&R::licenseAgreementLink)
        .in(&F::licenseAgreementLink)
        .titled(termsText)
        .clicks([](HWND window) { openLink(window, LinkKind::License); })
        .hand()
        .keyed(KeyKind::Press)
        .spoken(AccessRole::Link),
    // The results page.
    pictureButton(Control::NextButton1, L"NextButton1", &R::nextButton1, PictureKey::NextButton1,
                  &C::nextButton1Text, [](const UiStrings& s) { return s.scanner.next; },
                  [](HWND window) { openExitPage(contextOf(window)); }),
    pictureButton(Control::BuyNowButton, L"BuyNowButton", &R::buyNowButton,
                  PictureKey::BuyNowButton, &C::buyNowButtonText,
                  [](const UiStrings& s) { return s.scanner.buyNow; },
                  [](HWND window) { openLink(window, LinkKind::Order); }, false, &F::buyNowButton),
    row(Control::InfoWindow, L"InfoWindow", paintInfoPanel)
        .at(&R::infoBox)
        .drawing(PictureKey::InfoBox)
        .in(&F::info)
        .captioned(&C::infoBoxText)
        .spoken(AccessRole::StaticText, infoName),
    row(Control::SaveLogStatic, L"SaveLogStatic", paintSaveLogLink)
        .at(&R::saveLogButton)
        .in(&F::saveLog)
        .titled([](const UiStrings& s) { return s.scanner.saveLog; })
        .clicks(saveLogClicked, true)
        .hand()
        .keyed(KeyKind::Press)
        .spoken(AccessRole::Link),
    row(Control::RedWarningPanel, L"RedWarningPanel", paintWarningPanel)
        .at(&R::warningImage)
        .drawing(PictureKey::Warning)
        .in(&F::warning)
        .captioned(&C::warningText)
        .spoken(AccessRole::StaticText, warningName),
    // The exit page.
    pictureButton(Control::PreviousButton, L"PreviousButton", &R::previousButton,
                  PictureKey::PreviousButton, &C::previousButtonText,
                  [](const UiStrings& s) { return s.scanner.previous; },
                  [](HWND window) { backFromExitPage(contextOf(window)); }),
    choiceButton(Control::Radio1, L"Radio1", &R::radio1, 1),
    choiceButton(Control::Radio2, L"Radio2", &R::radio2, 2),
    choiceButton(Control::Radio3, L"Radio3", &R::radio3, 3),
    choiceButton(Control::Radio4, L"Radio4", &R::radio4, 4),
    choiceLabel(Control::Radio1Static, L"Radio1Static", &R::radio1LabelBox, 1),
    choiceLabel(Control::Radio2Static, L"Radio2Static", &R::radio2LabelBox, 2),
    choiceLabel(Control::Radio3Static, L"Radio3Static", &R::radio3LabelBox, 3),
    choiceLabel(Control::Radio4Static, L"Radio4Static", &R::radio4LabelBox, 4),
    choiceDetails(Control::Radio1DetailsStatic, L"Radio1DetailsStatic", &R::radio1InfoBox, 1),
    choiceDetails(Control::Radio2DetailsStatic, L"Radio2DetailsStatic", &R::radio2InfoBox, 2),
    choiceDetails(Control::Radio3DetailsStatic, L"Radio3DetailsStatic", &R::radio3InfoBox, 3),
    choiceDetails(Control::Radio4DetailsStatic, L"Radio4DetailsStatic", &R::radio4InfoBox, 4),
    pictureButton(Control::NextButton2, L"NextButton2", &R::nextButton2, PictureKey::NextButton2,
                  &C::nextButton2Text, [](const UiStrings& s) { return s.exit.next; },
                  [](HWND window) { carryOutExitChoice(contextOf(window)); }, true),
};

}  // namespace

// The rows in Control order, for code that walks every control, such as creating them all.
const std::array<ControlRow, kControlCount>& controlRows() { return kRows; }

// Used with a Control value below kControlCount, since std::array indexing here is unchecked.
const ControlRow& controlRow(Control control) { return kRows[size_t(control)]; }

// The row pointer stored at WM_NCCREATE. It is null before that message and for any window whose
// creation parameter was null.
const ControlRow* rowOf(HWND window) {
  return reinterpret_cast<const ControlRow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT CALLBACK controlWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // createControl passes the row's address as lpCreateParams, and it is stored before any other
  // handling. Messages that arrive before WM_NCCREATE, such as WM_GETMINMAXINFO, find no row and
  // go to DefWindowProcW.
  if (message == WM_NCCREATE) {
    const auto* created = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(created->lpCreateParams));
  }
  const ControlRow* row = rowOf(window);
  if (!row) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    // Rows without a paint, such as the close and minimize buttons, break out and leave WM_PAINT
    // to DefWindowProcW.
    case WM_PAINT:
      if (row->paint) {
        // The scope ends the paint when it goes out of scope after row->paint returns, so the
        // paint function only draws into the dc it is given.
        PaintScope scope(window);
        row->paint(window, scope.dc(), *row);
        return 0;
      }
      break;
    case WM_KEYDOWN:
      // A keyed row consumes every WM_KEYDOWN, returning 0 even when the key does not activate.
      // The click runs only for Activate, and only if the row has one.
      if (row->keys != KeyKind::None) {
        if (onControlKey(window, row->keys, wParam, lParam) == KeyCommand::Activate && row->click)
          row->click(window);
        return 0;
      }
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // Only keyed rows report focus changes. The message still goes on to DefWindowProcW
      // afterwards.
      if (row->keys != KeyKind::None) onControlFocus(window, message == WM_SETFOCUS);
      break;
    case WM_GETOBJECT: {
      LRESULT object = 0;
      // answerGetObject is given describeControl to fill in the facts; when it does not answer,
      // the default handling runs.
      if (answerGetObject(window, wParam, lParam, describeControl, object)) return object;
      break;
    }
    case WM_LBUTTONUP:
    case WM_LBUTTONDOWN:
      // The click fires only on its chosen edge. With ButtonUp, only WM_LBUTTONUP fires it; with
      // ButtonDown, only WM_LBUTTONDOWN does. A radio button's release therefore reaches
      // DefWindowProcW untouched.
      if (row->click && (message == WM_LBUTTONUP) == (row->clickOn == ClickOn::ButtonUp)) {
        row->click(window);
        // With passClickOn set, the message also reaches DefWindowProcW after the click; otherwise
        // it ends here.
        if (!row->passClickOn) return 0;
      }
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

SkinRect controlPlace(const ProgramContext& context, const ControlRow& row) {
  const SkinConfig& skin = context.skin;
  // A row with no place starts at (0, 0, 0, 0).
  SkinRect place = row.place ? skin.rect.*row.place : SkinRect{};
  // Each size other than Own replaces only the width and height; x and y always come from the
  // row's place.
  switch (row.size) {
    case ControlSize::Own: break;
    case ControlSize::Picture:
      // Picture sizing needs a picture. For example, IndicatorBar takes the empty indicator
      // picture's width and height; without a picture the place's own size stays.
      if (row.picture) {
        place.width = skinImage(context.images, *row.picture).width;
        place.height = skinImage(context.images, *row.picture).height;
      }
      break;
    case ControlSize::CheckBox:
      place.width = skin.rect.checkBox.width;
      place.height = skin.rect.checkBox.height;
      break;
    case ControlSize::RadioButton:
      place.width = skin.rect.radioButton.width;
      place.height = skin.rect.radioButton.height;
      break;
  }
  return place;
}

HWND createControl(ProgramContext& context, const ControlRow& row) {
  // A row with its own procedure, such as IndicatorBar, registers its class with that procedure;
  // every other row uses controlWindowProc.
  WindowClassSettings classSettings{row.className, row.procedure ? row.procedure : controlWindowProc};
  classSettings.cursor = row.cursor == ControlCursor::Hand ? IDC_HAND : IDC_ARROW;
  // A registration that fails, or one for a class already registered, is not checked here. A real
  // failure shows up as CreateWindowExW returning null.
  registerWindowClass(classSettings);  // a failure shows as a failed creation
  const SkinRect place = controlPlace(context, row);
  // The window name is the row's accessible name, and WS_VISIBLE is set unless the row was marked
  // hidden. The const_cast only fits lpParam's non-const type, since the row is read back through
  // rowOf as const.
  return CreateWindowExW(0, row.className, wide(controlName(context, row)), WS_CHILD | (row.visible ? WS_VISIBLE : 0),
                         place.x, place.y, place.width, place.height, context.mainWindow, nullptr,
                         GetModuleHandleW(nullptr), const_cast<ControlRow*>(&row));
}

}  // namespace vorunda
