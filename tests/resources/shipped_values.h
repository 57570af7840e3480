// What the shipped data must give once loaded, taken from the readable sources in data/
// and shared by the native tests (data/ files) and the Windows tests (the executable's own
// resources).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "utils/text.h"
#include "resources/skin_config.h"
#include "resources/ui_strings.h"
#include "support/ini_source.h"

namespace vorunda {

// The data folder as the test program sees it: under Wine the Linux root is drive Z:.
inline std::string dataFolderPath() {
#ifdef _WIN32
  return std::string("Z:") + VORUNDA_DATA_DIR;
#else
  return VORUNDA_DATA_DIR;
#endif
}

// The readable source of a shipped table, data/NAME.utf8.ini.
inline const IniSource& shippedSource(const std::string& name) {
  static std::map<std::string, IniSource> read;
  auto found = read.find(name);
  if (found == read.end())
    found = read.emplace(name, readIniSourceFile(dataFolderPath() + "/" + name + ".utf8.ini")).first;
  return found->second;
}

// The value of [section] key in a source; a failure (and "") when the source lacks it.
inline std::string sourceValue(const IniSource& source, std::string_view section,
                               std::string_view key) {
  const std::string* value = source.find(section, key);
  if (!value) {
    ADD_FAILURE() << "the data file has no [" << section << "] " << key;
    return {};
  }
  return *value;
}

// A numeric key of a source, 0 when the source does not hold it (as the loader takes a
// missing number).
inline int32_t sourceNumber(const IniSource& source, std::string_view section,
                            const std::string& key) {
  const std::string* value = source.find(section, key);
  return value ? std::stoi(*value) : 0;
}

// Checks every entry of `strings` against the English source, through the loader's own
// list of entries (so a key read into the wrong field shows up as well).
inline void expectEnglishStrings(UiStrings& strings) {
  const IniSource& english = shippedSource("strings_en_us");
  ASSERT_FALSE(english.values.empty()) << "data/strings_en_us.utf8.ini not read";
  for (const auto& entry : uiStringKeys()) {
    const std::string section = toUtf8(entry.section), key = toUtf8(entry.key);
    SCOPED_TRACE(section + " " + key);
    EXPECT_EQ(toUtf8(entry.field(strings)), unescapedIniValue(sourceValue(english, section, key)));
  }
}

// The product settings the [General] section gives.
inline void expectShippedGeneral(const AppSettings& settings) {
  const IniSource& config = shippedSource("config");
  EXPECT_EQ(toUtf8(settings.refer), sourceValue(config, "General", "Refer"));
  EXPECT_EQ(toUtf8(settings.lastUpdate.text()), sourceValue(config, "General", "LastUpdate"));
}

// lastUpdateText of the stamp 100319-231644 for the three shipped languages, in the formats
// of Wine's locale data (and of the native fixed formatter). These are results of the
// formatting, so they name the stamp they were made from, which must be the one shipped.
inline constexpr char kFormattedStamp[] = "100319-231644";
struct ExpectedLastUpdate {
  uint16_t langId;
  const char16_t* text;
};
inline const ExpectedLastUpdate kShippedLastUpdate[] = {
    {0x0409, u"3/19/2010 23:16:44"},
    {0x0407, u"19.3.2010 23:16:44"},
    {0x040C, u"19/03/2010 23:16:44"},
};

// Every value of the shipped CONFIG, as data/config.utf8.ini gives it. The tables here
// name which field each key belongs in, independently of the loader's own key list.
inline void expectShippedSkin(const SkinConfig& c) {
  const IniSource& config = shippedSource("config");
  ASSERT_FALSE(config.values.empty()) << "data/config.utf8.ini not read";
  const auto number = [&](const std::string& key) { return sourceNumber(config, "GUI", key); };

  const auto& r = c.rect;
  const struct {
    const char* name;
    const SkinRect& rect;
  } rects[] = {
      {"CloseButton", r.closeButton},
      {"MinimizeButton", r.minimizeButton},
      {"HelpButton", r.helpButton},
      {"HelpBox", r.helpBox},
      {"WarningImage", r.warningImage},
      {"ProcessesScanned", r.processesScanned},
      {"MalwareTracesScanned", r.malwareTracesScanned},
      {"ObjectsDetected", r.objectsDetected},
      {"SaveLogButton", r.saveLogButton},
      {"ScanningStatic", r.scanningStatic},
      {"ScannedFileNameStatic", r.scannedFileNameStatic},
      {"ResultsListView", r.resultsListView},
      {"IndicatorImage", r.indicatorImage},
      {"InfoBox", r.infoBox},
      {"CopyrightBox", r.copyrightBox},
      {"WebsiteURLBox", r.websiteUrlBox},
      {"NextButton1", r.nextButton1},
      {"NextButton2", r.nextButton2},
      {"PreviousButton", r.previousButton},
      {"RadioButton", r.radioButton},
      {"Radio1", r.radio1},
      {"Radio2", r.radio2},
      {"Radio3", r.radio3},
      {"Radio4", r.radio4},
      {"Radio1LabelBox", r.radio1LabelBox},
      {"Radio2LabelBox", r.radio2LabelBox},
      {"Radio3LabelBox", r.radio3LabelBox},
      {"Radio4LabelBox", r.radio4LabelBox},
      {"Radio1InfoBox", r.radio1InfoBox},
      {"Radio2InfoBox", r.radio2InfoBox},
      {"Radio3InfoBox", r.radio3InfoBox},
      {"Radio4InfoBox", r.radio4InfoBox},
      {"CheckBox", r.checkBox},
      {"LicenseAgreementCheckBox", r.licenseAgreementCheckBox},
      {"LicenseAgreementLink", r.licenseAgreementLink},
      {"StartButton", r.startButton},
      {"BuyNowButton", r.buyNowButton},
  };
  for (const auto& row : rects) {
    SCOPED_TRACE(row.name);
    const std::string name = row.name;
    EXPECT_EQ(row.rect.x, number(name + "X"));
    EXPECT_EQ(row.rect.y, number(name + "Y"));
    EXPECT_EQ(row.rect.width, number(name + "Width"));
    EXPECT_EQ(row.rect.height, number(name + "Height"));
  }

  const auto& k = c.caption;
  const struct {
    const char* name;
    const CaptionBox& box;
  } captions[] = {
      {"WarningText", k.warningText},
      {"ProcessesScannedText", k.processesScannedText},
      {"MalwareTracesScannedText", k.malwareTracesScannedText},
      {"ObjectsDetectedText", k.objectsDetectedText},
      {"InfoBoxText", k.infoBoxText},
      {"NextButton1Text", k.nextButton1Text},
      {"NextButton2Text", k.nextButton2Text},
      {"PreviousButtonText", k.previousButtonText},
      {"StartButtonText", k.startButtonText},
      {"BuyNowButtonText", k.buyNowButtonText},
  };
  for (const auto& row : captions) {
    SCOPED_TRACE(row.name);
    const std::string name = row.name;
    EXPECT_EQ(row.box.x, number(name + "X"));
    EXPECT_EQ(row.box.y, number(name + "Y"));
    EXPECT_EQ(row.box.width, number(name + "Width"));
    EXPECT_EQ(row.box.height, number(name + "Height"));
    const std::string alignment = sourceValue(config, "GUI", name + "Alignment");
    EXPECT_EQ(row.box.alignment, alignment == "Left"    ? TextAlignment::Left
                                 : alignment == "Right" ? TextAlignment::Right
                                                        : TextAlignment::Center)
        << alignment;
  }

  const auto& p = c.picture;
  const struct {
    const char* name;
    const std::u16string& picture;
  } pictures[] = {
      {"MainImage", p.mainImage},
      {"HelpButtonImage", p.helpButtonImage},
      {"WarningImage", p.warningImage},
      {"ProcessesScannedImage", p.processesScannedImage},
      {"MalwareTracesScannedImage", p.malwareTracesScannedImage},
      {"ObjectsDetectedImage", p.objectsDetectedImage},
      {"IndicatorEmptyImage", p.indicatorEmptyImage},
      {"IndicatorFullImage", p.indicatorFullImage},
      {"NextButton1Image", p.nextButton1Image},
      {"NextButton2Image", p.nextButton2Image},
      {"PreviousButtonImage", p.previousButtonImage},
      {"StartButtonImage", p.startButtonImage},
      {"SelectedRadioButtonImage", p.selectedRadioButtonImage},
      {"UnselectedRadioButtonImage", p.unselectedRadioButtonImage},
      {"MinusBoxImage", p.minusBoxImage},
      {"PlusBoxImage", p.plusBoxImage},
      {"LocationIconImage", p.locationIconImage},
      {"UncheckedCheckBoxImage", p.uncheckedCheckBoxImage},
      {"CheckedCheckBoxImage", p.checkedCheckBoxImage},
      {"BuyNowButtonImage", p.buyNowButtonImage},
      {"InfoBoxImageName", p.infoBoxImageName},
  };
  for (const auto& row : pictures) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(toUtf8(row.picture), sourceValue(config, "GUI", row.name));
  }

  const auto& f = c.font;
  const struct {
    const char* name;
    const FontSpec& font;
  } fonts[] = {
      {"Help", f.help},
      {"Warning", f.warning},
      {"SaveLog", f.saveLog},
      {"Stats", f.stats},
      {"ObjectsDetected", f.objectsDetected},
      {"Scanning", f.scanning},
      {"ScannedFileName", f.scannedFileName},
      {"ListViewHeader", f.listViewHeader},
      {"ListViewMalwareName", f.listViewMalwareName},
      {"ListViewLocations", f.listViewLocations},
      {"ListViewRisk", f.listViewRisk},
      {"Info", f.info},
      {"Copyright", f.copyright},
      {"WebsiteURL", f.websiteUrl},
      {"Button", f.button},
      {"Radio", f.radio},
      {"RadioDetails", f.radioDetails},
      {"BuyNowButton", f.buyNowButton},
      {"Indicator", f.indicator},
      {"LicenseAgreementLink", f.licenseAgreementLink},
  };
  for (const auto& row : fonts) {
    SCOPED_TRACE(row.name);
    const std::string name = std::string(row.name) + "Font";
    EXPECT_EQ(toUtf8(row.font.name), sourceValue(config, "GUI", name + "Name"));
    EXPECT_EQ(row.font.size, number(name + "Size"));
    EXPECT_EQ(row.font.weight, number(name + "Weight"));
    EXPECT_EQ(row.font.italic, number(name + "Italic"));
    EXPECT_EQ(row.font.underline, number(name + "Underline"));
    EXPECT_EQ(row.font.color.red, number(name + "ColorR"));
    EXPECT_EQ(row.font.color.green, number(name + "ColorG"));
    EXPECT_EQ(row.font.color.blue, number(name + "ColorB"));
  }

  const auto& o = c.color;
  const struct {
    const char* name;
    const SkinColor& color;
  } colors[] = {
      {"ResultsListViewEdgeColor", o.resultsListViewEdgeColor},
      {"ResultsListViewBackgroundColor", o.resultsListViewBackgroundColor},
      {"ResultsListViewHeaderColor1", o.resultsListViewHeaderColor1},
      {"ResultsListViewHeaderColor2", o.resultsListViewHeaderColor2},
      {"ResultsListViewHighRiskColor1", o.resultsListViewHighRiskColor1},
      {"ResultsListViewHighRiskColor2", o.resultsListViewHighRiskColor2},
      {"ResultsListViewMediumRiskColor1", o.resultsListViewMediumRiskColor1},
      {"ResultsListViewMediumRiskColor2", o.resultsListViewMediumRiskColor2},
      {"ResultsListViewLowRiskColor1", o.resultsListViewLowRiskColor1},
      {"ResultsListViewLowRiskColor2", o.resultsListViewLowRiskColor2},
  };
  for (const auto& row : colors) {
    SCOPED_TRACE(row.name);
    const std::string name = row.name;
    // The Windows RGB layout: red in the low byte.
    EXPECT_EQ(row.color.value(), uint32_t(number(name + "R")) | uint32_t(number(name + "G")) << 8 |
                                     uint32_t(number(name + "B")) << 16);
  }

  EXPECT_EQ(toUtf8(c.services.updateServer), sourceValue(config, "General", "UpdateServer"));
  EXPECT_EQ(toUtf8(c.services.redirectUrl), sourceValue(config, "General", "RedirectUrl"));
  EXPECT_EQ(toUtf8(c.services.encyclopediaUrl), sourceValue(config, "General", "EncyclopediaUrl"));
}

}  // namespace vorunda
