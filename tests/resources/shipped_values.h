// What the shipped data must give once loaded, shared by the native tests (data/ files)
// and the Windows tests (the executable's own resources).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text.h"
#include "resources/skin_config.h"
#include "resources/ui_strings.h"

namespace vorunda {

struct ExpectedText {
  const char16_t* section;
  const char16_t* key;
  const char16_t* text;
};

// The English table, entry by entry.
inline const std::vector<ExpectedText>& shippedEnglishTexts() {
  static const std::vector<ExpectedText> texts = {
      {u"update", u"Title", u"Update"},
      {u"update", u"Line1",
       u"This scanner is outdated. Please obtain the latest version to ensure best malware "
       u"detection."},
      {u"update", u"Line2", u"Would you like to download the latest version now?"},
      {u"update", u"Yes", u"Yes"},
      {u"update", u"No", u"No"},
      {u"connection", u"Title", u"No internet connection"},
      {u"connection", u"Line1",
       u"Please note, that this scanner requires an active internet connection for best detection "
       u"performance."},
      {u"connection", u"Line2", u"Connect to the internet and then click OK."},
      {u"connection", u"Ok", u"OK"},
      {u"scanner", u"WindowTitle", u"Vorunda"},
      {u"scanner", u"CopyrightText", u"\u00a9 2026 Vorunda. Malware data of %s"},
      {u"scanner", u"CopyrightUrl", u"http://www.vorunda.example/"},
      {u"scanner", u"WebsiteUrl", u"http://www.vorunda.example/"},
      {u"scanner", u"Help", u"Help"},
      {u"scanner", u"Attention1", u"ATTENTION: 1 INFECTION FOUND!"},
      {u"scanner", u"Attention2", u"ATTENTION: %d INFECTIONS FOUND!"},
      {u"scanner", u"ProcessesScanned", u"Processes scanned: %d"},
      {u"scanner", u"TracesScanned", u"Malware Traces scanned: %d"},
      {u"scanner", u"ObjectsDetected", u"Objects detected: %d"},
      {u"scanner", u"Scanning", u"Scanning:"},
      {u"scanner", u"Finished", u"Finished!"},
      {u"scanner", u"SaveLog", u"Save log"},
      {u"scanner", u"Diagnosis", u"Diagnosis"},
      {u"scanner", u"Details", u"Details"},
      {u"scanner", u"ViewDetails", u"View all detected locations"},
      {u"scanner", u"File1", u"1 active file"},
      {u"scanner", u"File2", u"%d active files"},
      {u"scanner", u"Trace1", u"1 malware trace"},
      {u"scanner", u"Trace2", u"%d malware traces"},
      {u"scanner", u"RiskHigh", u"high risk"},
      {u"scanner", u"RiskMedium", u"medium risk"},
      {u"scanner", u"RiskLow", u"low risk"},
      {u"scanner", u"RiskUnknown", u"unknown risk"},
      {u"scanner", u"InfoInfected",
       u"Your PC is infected with %d malware objects. Please note, that this tool only did a very "
       u"fast scan that did\r\nnot include all areas of your PC. A deep scan will most likely find "
       u"many more infections.\r\nPlease click on \"Clean/Protect\" to download Halvermark which "
       u"is "
       u"the best choice to clean and\r\nprotect your PC against new infections. A resident "
       u"protection is urgently advised for your PC."},
      {u"scanner", u"InfoClean",
       u"Congratulations! Your PC seems to be clean. But please note, that this tool only did a "
       u"very "
       u"fast scan that\r\ndid not include all areas of your PC. A deep scan will maybe find "
       u"malware "
       u"in hidden locations.\r\nTake some time to run a deep scan with Halvermark to check the "
       u"whole "
       u"PC with its multiple award-\r\nwinning dual scan engine. Click on \"Clean/Protect\" to "
       u"proceed."},
      {u"scanner", u"Next", u"Exit"},
      {u"scanner", u"Previous", u"Back"},
      {u"scanner", u"OnlineLookup", u"Online lookup. Please wait..."},
      {u"scanner", u"Start", u"Start"},
      {u"scanner", u"LicenseAgreement", u"I agree with the licensing terms"},
      {u"scanner", u"BuyNow", u"Clean/Protect"},
      {u"exit", u"Buy", u"Set up long term protection"},
      {u"exit", u"BuyDetails",
       u"Don't take any chances and buy the multiple awarded protection software Halvermark "
       u"today\r\nto keep your computer free from more than 3 million known nasties."},
      {u"exit", u"Continue", u"Continue with deep scan and cleaning"},
      {u"exit", u"ContinueDetails",
       u"Download Halvermark and run a thorough scan of all your harddisk drives to clean "
       u"all\r\nmalware infections."},
      {u"exit", u"Rescan", u"Scan this PC once again in 30 days"},
      {u"exit", u"RescanDetails",
       u"If no malware infection has been found right now, you should scan this PC once again "
       u"later. "},
      {u"exit", u"Exit", u"Exit"},
      {u"exit", u"ExitDetails",
       u"Please keep in mind, that this quick scanner can only give you a rough overview, if the "
       u"PC is infected."},
      {u"exit", u"Next", u"Next"},
      {u"log", u"Title", u"Vorunda - Version %s"},
      {u"log", u"LastUpdate", u"Last update: "},
      {u"log", u"ScanSettings", u"Scan settings:"},
      {u"log", u"ScanType", u"Scan type: Quick Scan"},
      {u"log", u"Objects", u"Objects: Memory, Traces"},
      {u"log", u"Cleaning", u"Cleaning: Off"},
      {u"log", u"ScanStart", u"Scan start: "},
      {u"log", u"Detected", u""},
      {u"log", u"Scanned", u"Scanned"},
      {u"log", u"Files", u"Files: "},
      {u"log", u"Traces", u"Traces: "},
      {u"log", u"Cookies", u"Cookies: "},
      {u"log", u"Processes", u"Processes: "},
      {u"log", u"Found", u"Found"},
      {u"log", u"RegistryKeys", u"Registry keys: "},
      {u"log", u"ScanEnd", u"Scan end: "},
      {u"log", u"ScanTime", u"Scan time: "},
  };
  return texts;
}

// Checks every entry of `strings` against the English table, through the loader's own
// list of entries (so a key read into the wrong field shows up as well).
inline void expectEnglishStrings(UiStrings& strings) {
  const auto& expected = shippedEnglishTexts();
  const auto& keys = uiStringKeys();
  ASSERT_EQ(keys.size(), expected.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(toUtf8(std::u16string(keys[i].section) + u" " + keys[i].key));
    EXPECT_EQ(std::u16string(keys[i].section), expected[i].section);
    EXPECT_EQ(std::u16string(keys[i].key), expected[i].key);
    EXPECT_EQ(toUtf8(keys[i].field(strings)), toUtf8(expected[i].text));
  }
}

// lastUpdateText of the shipped stamp 100319-231644 for the three shipped languages, in
// the formats of Wine's locale data (and of the native fixed formatter).
struct ExpectedLastUpdate {
  uint16_t langId;
  const char16_t* text;
};
inline const ExpectedLastUpdate kShippedLastUpdate[] = {
    {0x0409, u"3/19/2010 23:16:44"},
    {0x0407, u"19.3.2010 23:16:44"},
    {0x040C, u"19/03/2010 23:16:44"},
};

// Every value of the shipped CONFIG.
inline void expectShippedSkin(const SkinConfig& c) {
  const auto& r = c.rect;
  const struct {
    const char* name;
    const SkinRect& rect;
    int32_t x, y, width, height;
  } rects[] = {
      {"CloseButton", r.closeButton, 765, 1, 28, 16},
      {"MinimizeButton", r.minimizeButton, 735, 1, 28, 16},
      {"HelpButton", r.helpButton, 649, 78, 17, 17},
      {"HelpBox", r.helpBox, 670, 79, 50, 17},
      {"WarningImage", r.warningImage, 40, 116, 720, 52},
      {"ProcessesScanned", r.processesScanned, 40, 169, 239, 24},
      {"MalwareTracesScanned", r.malwareTracesScanned, 280, 169, 239, 24},
      {"ObjectsDetected", r.objectsDetected, 520, 169, 239, 24},
      {"SaveLogButton", r.saveLogButton, 625, 200, 130, 24},
      {"ScanningStatic", r.scanningStatic, 40, 204, 80, 24},
      {"ScannedFileNameStatic", r.scannedFileNameStatic, 120, 204, 599, 24},
      {"ResultsListView", r.resultsListView, 40, 228, 720, 180},
      {"IndicatorImage", r.indicatorImage, 40, 460, 720, 20},
      {"InfoBox", r.infoBox, 40, 418, 720, 80},
      {"CopyrightBox", r.copyrightBox, 10, 554, 400, 20},
      {"WebsiteURLBox", r.websiteUrlBox, 560, 552, 230, 20},
      {"NextButton1", r.nextButton1, 616, 508, 147, 29},
      {"NextButton2", r.nextButton2, 616, 508, 147, 29},
      {"PreviousButton", r.previousButton, 40, 508, 147, 29},
      {"RadioButton", r.radioButton, 0, 0, 12, 12},
      {"Radio1", r.radio1, 66, 158, 0, 0},
      {"Radio2", r.radio2, 66, 243, 0, 0},
      {"Radio3", r.radio3, 66, 330, 0, 0},
      {"Radio4", r.radio4, 66, 416, 0, 0},
      {"Radio1LabelBox", r.radio1LabelBox, 90, 155, 640, 18},
      {"Radio2LabelBox", r.radio2LabelBox, 90, 241, 640, 18},
      {"Radio3LabelBox", r.radio3LabelBox, 90, 328, 640, 18},
      {"Radio4LabelBox", r.radio4LabelBox, 90, 415, 640, 18},
      {"Radio1InfoBox", r.radio1InfoBox, 90, 185, 640, 32},
      {"Radio2InfoBox", r.radio2InfoBox, 90, 272, 640, 32},
      {"Radio3InfoBox", r.radio3InfoBox, 90, 358, 640, 32},
      {"Radio4InfoBox", r.radio4InfoBox, 90, 445, 640, 32},
      {"CheckBox", r.checkBox, 0, 0, 13, 13},
      {"LicenseAgreementCheckBox", r.licenseAgreementCheckBox, 40, 523, 0, 0},
      {"LicenseAgreementLink", r.licenseAgreementLink, 61, 522, 300, 16},
      {"StartButton", r.startButton, 329, 460, 147, 29},
      {"BuyNowButton", r.buyNowButton, 458, 507, 147, 29},
  };
  for (const auto& row : rects) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.rect.x, row.x);
    EXPECT_EQ(row.rect.y, row.y);
    EXPECT_EQ(row.rect.width, row.width);
    EXPECT_EQ(row.rect.height, row.height);
  }

  const auto& k = c.caption;
  const TextAlignment center = TextAlignment::Center;
  const struct {
    const char* name;
    const CaptionBox& box;
    int32_t x, y, width, height;
    TextAlignment alignment;
  } captions[] = {
      {"WarningText", k.warningText, 0, 0, 720, 52, center},
      {"ProcessesScannedText", k.processesScannedText, 0, 0, 239, 24, center},
      {"MalwareTracesScannedText", k.malwareTracesScannedText, 0, 0, 239, 24, center},
      {"ObjectsDetectedText", k.objectsDetectedText, 0, 0, 239, 24, center},
      {"InfoBoxText", k.infoBoxText, 33, 8, 720, 70, TextAlignment::Left},
      {"NextButton1Text", k.nextButton1Text, 0, 0, 147, 29, center},
      {"NextButton2Text", k.nextButton2Text, 0, 0, 147, 29, center},
      {"PreviousButtonText", k.previousButtonText, 0, 0, 147, 29, center},
      {"StartButtonText", k.startButtonText, 0, 0, 147, 29, center},
      {"BuyNowButtonText", k.buyNowButtonText, 0, 0, 147, 29, center},
  };
  for (const auto& row : captions) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.box.x, row.x);
    EXPECT_EQ(row.box.y, row.y);
    EXPECT_EQ(row.box.width, row.width);
    EXPECT_EQ(row.box.height, row.height);
    EXPECT_EQ(row.box.alignment, row.alignment);
  }

  const auto& p = c.picture;
  const struct {
    const char* name;
    const std::u16string& picture;
    const char16_t* expected;
  } pictures[] = {
      {"MainImage", p.mainImage, u"IDR_MAIN"},
      {"HelpButtonImage", p.helpButtonImage, u"IDR_HELP"},
      {"WarningImage", p.warningImage, u"IDR_WARNING_PANEL"},
      {"ProcessesScannedImage", p.processesScannedImage, u"IDR_PANEL"},
      {"MalwareTracesScannedImage", p.malwareTracesScannedImage, u"IDR_PANEL"},
      {"ObjectsDetectedImage", p.objectsDetectedImage, u"IDR_PANEL"},
      {"IndicatorEmptyImage", p.indicatorEmptyImage, u"IDR_EMPTY_INDICATOR"},
      {"IndicatorFullImage", p.indicatorFullImage, u"IDR_FULL_INDICATOR"},
      {"NextButton1Image", p.nextButton1Image, u"IDR_BUTTON"},
      {"NextButton2Image", p.nextButton2Image, u"IDR_BUTTON"},
      {"PreviousButtonImage", p.previousButtonImage, u"IDR_BUTTON"},
      {"StartButtonImage", p.startButtonImage, u"IDR_BUTTON"},
      {"SelectedRadioButtonImage", p.selectedRadioButtonImage, u"IDR_SELECTED_RADIO"},
      {"UnselectedRadioButtonImage", p.unselectedRadioButtonImage, u"IDR_UNSELECTED_RADIO"},
      {"MinusBoxImage", p.minusBoxImage, u"IDR_MINUS_BOX"},
      {"PlusBoxImage", p.plusBoxImage, u"IDR_PLUS_BOX"},
      {"LocationIconImage", p.locationIconImage, u"IDR_LOCATION_ICON"},
      {"UncheckedCheckBoxImage", p.uncheckedCheckBoxImage, u"IDR_UNCHECKED_CHECKBOX"},
      {"CheckedCheckBoxImage", p.checkedCheckBoxImage, u"IDR_CHECKED_CHECKBOX"},
      {"BuyNowButtonImage", p.buyNowButtonImage, u"IDR_RED_BUTTON"},
      {"InfoBoxImageName", p.infoBoxImageName, u"IDR_INFO_PANEL"},
  };
  for (const auto& row : pictures) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(toUtf8(row.picture), toUtf8(row.expected));
  }

  const auto& f = c.font;
  const struct {
    const char* name;
    const FontSpec& font;
    int32_t size, weight, italic, underline, red, green, blue;
  } fonts[] = {
      {"Help", f.help, 16, 0, 0, 0, 0, 97, 199},
      {"Warning", f.warning, 26, 700, 0, 0, 255, 255, 255},
      {"SaveLog", f.saveLog, 16, 700, 0, 1, 0, 97, 199},
      {"Stats", f.stats, 16, 0, 0, 0, 0, 0, 0},
      {"ObjectsDetected", f.objectsDetected, 16, 700, 0, 0, 217, 17, 17},
      {"Scanning", f.scanning, 16, 700, 0, 0, 56, 102, 162},
      {"ScannedFileName", f.scannedFileName, 16, 0, 0, 0, 0, 0, 0},
      {"ListViewHeader", f.listViewHeader, 14, 700, 0, 0, 0, 0, 0},
      {"ListViewMalwareName", f.listViewMalwareName, 16, 700, 0, 1, 0, 97, 199},
      {"ListViewLocations", f.listViewLocations, 14, 0, 0, 0, 140, 140, 150},
      {"ListViewRisk", f.listViewRisk, 14, 0, 0, 0, 0, 0, 0},
      {"Info", f.info, 14, 400, 0, 0, 255, 0, 6},
      {"Copyright", f.copyright, 16, 0, 0, 0, 140, 140, 150},
      {"WebsiteURL", f.websiteUrl, 16, 0, 0, 1, 0, 97, 199},
      {"Button", f.button, 16, 0, 0, 0, 0, 0, 0},
      {"Radio", f.radio, 18, 700, 0, 0, 255, 0, 25},
      {"RadioDetails", f.radioDetails, 13, 700, 0, 0, 113, 113, 113},
      {"BuyNowButton", f.buyNowButton, 16, 0, 0, 0, 0, 0, 0},
      {"Indicator", f.indicator, 16, 700, 0, 0, 0, 0, 0},
      {"LicenseAgreementLink", f.licenseAgreementLink, 16, 0, 0, 0, 0, 97, 199},
  };
  for (const auto& row : fonts) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(toUtf8(row.font.name), "Tahoma");
    EXPECT_EQ(row.font.size, row.size);
    EXPECT_EQ(row.font.weight, row.weight);
    EXPECT_EQ(row.font.italic, row.italic);
    EXPECT_EQ(row.font.underline, row.underline);
    EXPECT_EQ(row.font.color.red, row.red);
    EXPECT_EQ(row.font.color.green, row.green);
    EXPECT_EQ(row.font.color.blue, row.blue);
  }

  const auto& o = c.color;
  const struct {
    const char* name;
    const SkinColor& color;
    uint32_t value;
  } colors[] = {
      {"ResultsListViewEdgeColor", o.resultsListViewEdgeColor, 0xB99D7F},
      {"ResultsListViewBackgroundColor", o.resultsListViewBackgroundColor, 0xFFFFFF},
      {"ResultsListViewHeaderColor1", o.resultsListViewHeaderColor1, 0xF8F8F8},
      {"ResultsListViewHeaderColor2", o.resultsListViewHeaderColor2, 0xE6DDD8},
      {"ResultsListViewHighRiskColor1", o.resultsListViewHighRiskColor1, 0xAFC9FF},
      {"ResultsListViewHighRiskColor2", o.resultsListViewHighRiskColor2, 0xFFFFFF},
      {"ResultsListViewMediumRiskColor1", o.resultsListViewMediumRiskColor1, 0xCCEDFF},
      {"ResultsListViewMediumRiskColor2", o.resultsListViewMediumRiskColor2, 0xFFFFFF},
      {"ResultsListViewLowRiskColor1", o.resultsListViewLowRiskColor1, 0xD0FAFF},
      {"ResultsListViewLowRiskColor2", o.resultsListViewLowRiskColor2, 0xFFFFFF},
  };
  for (const auto& row : colors) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.color.value(), row.value);
  }

  EXPECT_EQ(toUtf8(c.services.updateServer), "update.vorunda.example");
  EXPECT_EQ(toUtf8(c.services.redirectUrl), "http://www.vorunda.example/redirect?");
  EXPECT_EQ(toUtf8(c.services.encyclopediaUrl), "http://www.vorunda.example");
}

}  // namespace vorunda
