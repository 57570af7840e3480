// SkinConfig: the tables of CONFIG keys and the loading that walks them.
#include "resources/skin_config.h"

#include "utils/text.h"
#include "resources/resource_ini.h"

namespace vorunda {

// The resource type and name of the skin. They have external linkage because the header declares
// them extern, and both loaders use them.
const char16_t kConfigType[] = u"CONFIG";
const char16_t kConfigName[] = u"IDR_CONFIG";

namespace {

constexpr char16_t kGeneral[] = u"General";
constexpr char16_t kGui[] = u"GUI";

using R = SkinConfig::Rectangles;
using C = SkinConfig::Captions;
using P = SkinConfig::Pictures;
using F = SkinConfig::Fonts;
using K = SkinConfig::Colors;

// These are bit flags. kPositionAndSize sets both bits, so both the `parts & kPosition` test and
// the `parts & kSize` test hold for it.
enum RectParts { kPosition = 1, kSize = 2, kPositionAndSize = 3 };

// Each entry is a key prefix, the Rectangles member it fills and the parts it has. {"Radio1",
// radio1, kPosition} yields only Radio1X and Radio1Y, so that member's width and height stay 0.
struct RectKeys {
  const char16_t* prefix;
  SkinRect R::*field;
  int parts;
};

// The table order is the reading order of the rectangle integers, and it is the order
// skinConfigKeys reports them in.
const RectKeys kRects[] = {
    {u"CloseButton", &R::closeButton, kPositionAndSize},
    {u"MinimizeButton", &R::minimizeButton, kPositionAndSize},
    {u"HelpButton", &R::helpButton, kPositionAndSize},
    {u"HelpBox", &R::helpBox, kPositionAndSize},
    {u"WarningImage", &R::warningImage, kPositionAndSize},
    {u"ProcessesScanned", &R::processesScanned, kPositionAndSize},
    {u"MalwareTracesScanned", &R::malwareTracesScanned, kPositionAndSize},
    {u"ObjectsDetected", &R::objectsDetected, kPositionAndSize},
    {u"SaveLogButton", &R::saveLogButton, kPositionAndSize},
    {u"ScanningStatic", &R::scanningStatic, kPositionAndSize},
    {u"ScannedFileNameStatic", &R::scannedFileNameStatic, kPositionAndSize},
    {u"ResultsListView", &R::resultsListView, kPositionAndSize},
    {u"IndicatorImage", &R::indicatorImage, kPositionAndSize},
    {u"InfoBox", &R::infoBox, kPositionAndSize},
    {u"CopyrightBox", &R::copyrightBox, kPositionAndSize},
    {u"WebsiteURLBox", &R::websiteUrlBox, kPositionAndSize},
    {u"NextButton1", &R::nextButton1, kPositionAndSize},
    {u"NextButton2", &R::nextButton2, kPositionAndSize},
    {u"PreviousButton", &R::previousButton, kPositionAndSize},
    {u"RadioButton", &R::radioButton, kSize},
    {u"Radio1", &R::radio1, kPosition},
    {u"Radio2", &R::radio2, kPosition},
    {u"Radio3", &R::radio3, kPosition},
    {u"Radio4", &R::radio4, kPosition},
    {u"Radio1LabelBox", &R::radio1LabelBox, kPositionAndSize},
    {u"Radio2LabelBox", &R::radio2LabelBox, kPositionAndSize},
    {u"Radio3LabelBox", &R::radio3LabelBox, kPositionAndSize},
    {u"Radio4LabelBox", &R::radio4LabelBox, kPositionAndSize},
    {u"Radio1InfoBox", &R::radio1InfoBox, kPositionAndSize},
    {u"Radio2InfoBox", &R::radio2InfoBox, kPositionAndSize},
    {u"Radio3InfoBox", &R::radio3InfoBox, kPositionAndSize},
    {u"Radio4InfoBox", &R::radio4InfoBox, kPositionAndSize},
    {u"CheckBox", &R::checkBox, kSize},
    {u"LicenseAgreementCheckBox", &R::licenseAgreementCheckBox, kPosition},
    {u"LicenseAgreementLink", &R::licenseAgreementLink, kPositionAndSize},
    {u"StartButton", &R::startButton, kPositionAndSize},
    {u"BuyNowButton", &R::buyNowButton, kPositionAndSize},
};

// Each caption prefix gets X, Y, Width and Height as integers and Alignment as text, so
// "WarningText" gives WarningTextX through WarningTextAlignment.
struct CaptionKeys {
  const char16_t* prefix;
  CaptionBox C::*field;
};

const CaptionKeys kCaptions[] = {
    {u"WarningText", &C::warningText},
    {u"ProcessesScannedText", &C::processesScannedText},
    {u"MalwareTracesScannedText", &C::malwareTracesScannedText},
    {u"ObjectsDetectedText", &C::objectsDetectedText},
    {u"InfoBoxText", &C::infoBoxText},
    {u"NextButton1Text", &C::nextButton1Text},
    {u"NextButton2Text", &C::nextButton2Text},
    {u"PreviousButtonText", &C::previousButtonText},
    {u"StartButtonText", &C::startButtonText},
    {u"BuyNowButtonText", &C::buyNowButtonText},
};

// Each entry holds a full [GUI] key, not a prefix. Its value is read as a fixed value into the
// matching Pictures member.
struct PictureKey {
  const char16_t* key;
  std::u16string P::*field;
};

const PictureKey kPictures[] = {
    {u"MainImage", &P::mainImage},
    {u"HelpButtonImage", &P::helpButtonImage},
    {u"WarningImage", &P::warningImage},
    {u"ProcessesScannedImage", &P::processesScannedImage},
    {u"MalwareTracesScannedImage", &P::malwareTracesScannedImage},
    {u"ObjectsDetectedImage", &P::objectsDetectedImage},
    {u"IndicatorEmptyImage", &P::indicatorEmptyImage},
    {u"IndicatorFullImage", &P::indicatorFullImage},
    {u"NextButton1Image", &P::nextButton1Image},
    {u"NextButton2Image", &P::nextButton2Image},
    {u"PreviousButtonImage", &P::previousButtonImage},
    {u"StartButtonImage", &P::startButtonImage},
    {u"SelectedRadioButtonImage", &P::selectedRadioButtonImage},
    {u"UnselectedRadioButtonImage", &P::unselectedRadioButtonImage},
    {u"MinusBoxImage", &P::minusBoxImage},
    {u"PlusBoxImage", &P::plusBoxImage},
    {u"LocationIconImage", &P::locationIconImage},
    {u"UncheckedCheckBoxImage", &P::uncheckedCheckBoxImage},
    {u"CheckedCheckBoxImage", &P::checkedCheckBoxImage},
    {u"BuyNowButtonImage", &P::buyNowButtonImage},
    {u"InfoBoxImageName", &P::infoBoxImageName},
};

// Each prefix gets the Font suffixes, so "Help" gives HelpFontName, HelpFontSize and on to
// HelpFontColorB.
struct FontKeys {
  const char16_t* prefix;
  FontSpec F::*field;
};

const FontKeys kFonts[] = {
    {u"Help", &F::help},
    {u"Warning", &F::warning},
    {u"SaveLog", &F::saveLog},
    {u"Stats", &F::stats},
    {u"ObjectsDetected", &F::objectsDetected},
    {u"Scanning", &F::scanning},
    {u"ScannedFileName", &F::scannedFileName},
    {u"ListViewHeader", &F::listViewHeader},
    {u"ListViewMalwareName", &F::listViewMalwareName},
    {u"ListViewLocations", &F::listViewLocations},
    {u"ListViewRisk", &F::listViewRisk},
    {u"Info", &F::info},
    {u"Copyright", &F::copyright},
    {u"WebsiteURL", &F::websiteUrl},
    {u"Button", &F::button},
    {u"Radio", &F::radio},
    {u"RadioDetails", &F::radioDetails},
    {u"BuyNowButton", &F::buyNowButton},
    {u"Indicator", &F::indicator},
    {u"LicenseAgreementLink", &F::licenseAgreementLink},
};

// The stem gets R, G and B appended, so "ResultsListViewEdgeColor" gives
// ResultsListViewEdgeColorR, ResultsListViewEdgeColorG and ResultsListViewEdgeColorB.
struct ColorKeys {
  const char16_t* stem;
  SkinColor K::*field;
};

const ColorKeys kColors[] = {
    {u"ResultsListViewEdgeColor", &K::resultsListViewEdgeColor},
    {u"ResultsListViewBackgroundColor", &K::resultsListViewBackgroundColor},
    {u"ResultsListViewHeaderColor1", &K::resultsListViewHeaderColor1},
    {u"ResultsListViewHeaderColor2", &K::resultsListViewHeaderColor2},
    {u"ResultsListViewHighRiskColor1", &K::resultsListViewHighRiskColor1},
    {u"ResultsListViewHighRiskColor2", &K::resultsListViewHighRiskColor2},
    {u"ResultsListViewMediumRiskColor1", &K::resultsListViewMediumRiskColor1},
    {u"ResultsListViewMediumRiskColor2", &K::resultsListViewMediumRiskColor2},
    {u"ResultsListViewLowRiskColor1", &K::resultsListViewLowRiskColor1},
    {u"ResultsListViewLowRiskColor2", &K::resultsListViewLowRiskColor2},
};

// These [General] keys are read both by loadSkinConfig, into config.services, and by
// loadServiceAddresses.
struct ServiceKey {
  const char16_t* key;
  std::u16string ServiceAddresses::*field;
};

const ServiceKey kServices[] = {
    {u"UpdateServer", &ServiceAddresses::updateServer},
    {u"RedirectUrl", &ServiceAddresses::redirectUrl},
    {u"EncyclopediaUrl", &ServiceAddresses::encyclopediaUrl},
};

constexpr char16_t kRefer[] = u"Refer";
constexpr char16_t kLastUpdate[] = u"LastUpdate";
constexpr char16_t kDefaultExit[] = u"DefaultExit";

// The keys of the integers, with the fields they fill, in reading order. Loading and
// skinConfigKeys() both walk this one list, so the keys read are the keys listed.
template <typename Visit>
void forEachInteger(SkinConfig& config, Visit visit) {
  // The suffixes are built once as strings so that a char16_t prefix can be joined to them with
  // operator+.
  const std::u16string position[] = {u"X", u"Y"}, size[] = {u"Width", u"Height"};
  for (const auto& r : kRects) {
    SkinRect& rect = config.rect.*r.field;
    // For each rectangle, X and Y are visited before Width and Height. This order is what
    // skinConfigKeys lists.
    if (r.parts & kPosition) {
      visit(r.prefix + position[0], rect.x);
      visit(r.prefix + position[1], rect.y);
    }
    if (r.parts & kSize) {
      visit(r.prefix + size[0], rect.width);
      visit(r.prefix + size[1], rect.height);
    }
  }
  // Only the four integers of a caption are visited here. Its Alignment is text and goes through
  // forEachGuiText.
  for (const auto& c : kCaptions) {
    CaptionBox& box = config.caption.*c.field;
    visit(c.prefix + std::u16string(u"X"), box.x);
    visit(c.prefix + std::u16string(u"Y"), box.y);
    visit(c.prefix + std::u16string(u"Width"), box.width);
    visit(c.prefix + std::u16string(u"Height"), box.height);
  }
  // Only the seven integer keys of a font are visited here. FontName is text and goes through
  // forEachGuiText.
  for (const auto& f : kFonts) {
    FontSpec& font = config.font.*f.field;
    const std::u16string prefix = f.prefix;
    visit(prefix + u"FontSize", font.size);
    visit(prefix + u"FontWeight", font.weight);
    visit(prefix + u"FontItalic", font.italic);
    visit(prefix + u"FontUnderline", font.underline);
    visit(prefix + u"FontColorR", font.color.red);
    visit(prefix + u"FontColorG", font.color.green);
    visit(prefix + u"FontColorB", font.color.blue);
  }
  for (const auto& k : kColors) {
    SkinColor& color = config.color.*k.field;
    const std::u16string stem = k.stem;
    visit(stem + u"R", color.red);
    visit(stem + u"G", color.green);
    visit(stem + u"B", color.blue);
  }
}

// The [GUI] texts that are not picture names: alignments and face names.
template <typename VisitAlignment, typename VisitFaceName>
void forEachGuiText(SkinConfig& config, VisitAlignment visitAlignment,
                    VisitFaceName visitFaceName) {
  // Every alignment is visited before any face name. Both loadSkinConfig and skinConfigKeys depend
  // on this one order.
  for (const auto& c : kCaptions)
    visitAlignment(c.prefix + std::u16string(u"Alignment"), (config.caption.*c.field).alignment);
  for (const auto& f : kFonts)
    visitFaceName(f.prefix + std::u16string(u"FontName"), (config.font.*f.field).name);
}

}  // namespace

// A missing key reaches here as an empty value and yields Center. "center" itself matches no test
// and also falls through to Center.
TextAlignment parseTextAlignment(std::u16string_view value) {
  if (equalsIgnoreAsciiCase(value, u"right")) return TextAlignment::Right;
  if (equalsIgnoreAsciiCase(value, u"left")) return TextAlignment::Left;
  return TextAlignment::Center;
}

UpdateStamp parseLastUpdate(std::u16string_view value) {
  auto pair = [&](size_t first) -> uint8_t {
    // A pair needs both of its units. `value.size() <= first + 1` means the second unit is
    // missing, so the field becomes 0.
    if (value.size() <= first + 1) return 0;
    // The mask keeps the low 8 bits of the parsed number, so a pair such as "-9" parses to -9 and
    // is stored as 247.
    return uint8_t(parseDecimal(value.substr(first, 2)) & 0xFF);
  };
  UpdateStamp stamp;
  // "240309 140507" gives year 24, month 3, day 9, hour 14, minute 5 and second 7. Unit 6, the
  // blank here, is never read.
  stamp.year = pair(0);
  stamp.month = pair(2);
  stamp.day = pair(4);
  stamp.hour = pair(7);
  stamp.minute = pair(9);
  stamp.second = pair(11);
  return stamp;
}

std::u16string formatLastUpdate(const UpdateStamp& stamp, std::u16string_view value,
                                uint16_t langId, DateTimeFormat& formats) {
  // A stamp whose pointInTime is 0 is shown as the raw CONFIG text, unchanged.
  if (stamp.pointInTime() == 0) return std::u16string(value);
  LocalTime time;
  // The stamp holds the year as two digits, so 24 becomes 2024.
  time.year = uint16_t(2000 + stamp.year);
  time.month = stamp.month;
  time.day = stamp.day;
  time.hour = stamp.hour;
  time.minute = stamp.minute;
  time.second = stamp.second;
  const std::u16string date = formats.shortDate(langId, time);
  const std::u16string clock = formats.time24Hour(langId, time);
  // If the date or time cannot be formatted, the raw text is also returned.
  if (date.empty() || clock.empty()) return std::u16string(value);
  return date + u" " + clock;
}

// The keys follow loadSkinConfig's reading order: Refer, LastUpdate, the services, the pictures,
// the integers, DefaultExit, the alignments and then the face names.
std::vector<SkinConfigKey> skinConfigKeys() {
  std::vector<SkinConfigKey> keys;
  keys.push_back({kGeneral, kRefer});
  keys.push_back({kGeneral, kLastUpdate});
  for (const auto& s : kServices) keys.push_back({kGeneral, s.key});
  for (const auto& p : kPictures) keys.push_back({kGui, p.key});
  // The scratch config only gives the visitors fields to bind to. Its values are never read.
  SkinConfig scratch;
  forEachInteger(scratch, [&](const std::u16string& key, int32_t&) {
    keys.push_back({kGui, key});
  });
  keys.push_back({kGui, kDefaultExit});
  forEachGuiText(
      scratch,
      [&](const std::u16string& key, TextAlignment&) {
        keys.push_back({kGui, key});
      },
      [&](const std::u16string& key, std::u16string&) {
        keys.push_back({kGui, key});
      });
  return keys;
}

void loadServiceAddresses(ModuleResources& resources, ServiceAddresses& services) {
  const std::u16string text = loadUtf16Resource(resources, kConfigType, kConfigName);
  // Each missing key leaves its field as it was, because readFixedValue does not touch `out` on a
  // miss.
  for (const auto& s : kServices) readFixedValue(text, kGeneral, s.key, services.*s.field);
}

void loadSkinConfig(ModuleResources& resources, DateTimeFormat& formats, AppSettings& settings,
                    SkinConfig& config, int32_t& exitChoice) {
  // A missing resource gives empty text. Every lookup then misses, and the fields keep their
  // values, apart from the resets below.
  const std::u16string text = loadUtf16Resource(resources, kConfigType, kConfigName);

  // Refer is cleared first because a missed lookup leaves `out` untouched, so a key missing here
  // leaves refer empty.
  settings.refer.clear();
  readFixedValue(text, kGeneral, kRefer, settings.refer);
  // The local string starts empty, so a missing LastUpdate parses to an all-zero stamp.
  std::u16string lastUpdate;
  readFixedValue(text, kGeneral, kLastUpdate, lastUpdate);
  settings.lastUpdate = parseLastUpdate(lastUpdate);
  settings.lastUpdateText =
      formatLastUpdate(settings.lastUpdate, lastUpdate, settings.langId, formats);
  for (const auto& s : kServices) readFixedValue(text, kGeneral, s.key, config.services.*s.field);

  for (const auto& p : kPictures) readFixedValue(text, kGui, p.key, config.picture.*p.field);

  // The result of readGuiInteger is ignored, so a missing key leaves the field at its initial
  // value.
  forEachInteger(
      config, [&](const std::u16string& key, int32_t& field) { readGuiInteger(text, key, field); });
  // The caller's exitChoice survives when DefaultExit is missing.
  readGuiInteger(text, kDefaultExit, exitChoice);

  forEachGuiText(
      config,
      [&](const std::u16string& key, TextAlignment& alignment) {
        // The value is freshly empty for every caption, so a missing Alignment key gives Center,
        // not the previous caption's alignment.
        std::u16string value;
        readFixedValue(text, kGui, key, value);
        alignment = parseTextAlignment(value);
      },
      [&](const std::u16string& key, std::u16string& faceName) {
        // readFixedValue keeps up to 259 units, and anything longer than 31 is cut to
        // kMaxFaceName. A missing key returns 0 and leaves the initial name.
        if (readFixedValue(text, kGui, key, faceName) > kMaxFaceName) faceName.resize(kMaxFaceName);
      });
}

}  // namespace vorunda
