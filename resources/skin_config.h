// SkinConfig: the window's whole layout (rectangles, caption boxes, pictures, fonts,
// colours) and the product settings, read once at start-up from the CONFIG resource.
// Each field is named after its CONFIG key; a key missing from CONFIG leaves its field
// at the initial value (0, an empty name, Center).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "utils/service_addresses.h"
#include "utils/app_settings.h"
#include "platform/date_time_format.h"
#include "platform/module_resources.h"
#include "utils/update_stamp.h"

namespace vorunda {

enum class TextAlignment : int32_t { Center = 1, Right = 2, Left = 3 };

// "center", "right" or "left" in any ASCII case; anything else is Center.
TextAlignment parseTextAlignment(std::u16string_view value);

// A colour from the three keys ...R, ...G, ...B.
struct SkinColor {
  int32_t red = 0, green = 0, blue = 0;
  // red + 256 * green + 65536 * blue, each from the low 8 bits of its key (the Windows
  // RGB layout).
  uint32_t value() const {
    return uint32_t(red & 0xFF) | uint32_t(green & 0xFF) << 8 | uint32_t(blue & 0xFF) << 16;
  }
};

constexpr size_t kMaxFaceName = 31;  // LOGFONT's 32 units less the terminator

// The keys prefix + FontName, FontSize, FontWeight, FontItalic, FontUnderline and
// FontColorR/G/B.
struct FontSpec {
  std::u16string name = u"Tahoma";  // cut to kMaxFaceName units; Tahoma when the key is missing
  int32_t size = 0;                 // cell height in pixels
  int32_t weight = 0;               // 0 the font's default, 400 normal, 700 bold
  int32_t italic = 0;               // 0 off, anything else on
  int32_t underline = 0;
  SkinColor color;
};

// The keys prefix + X, Y, Width, Height (some prefixes have only a position or a size).
struct SkinRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
};

// A caption box in its control's coordinates: prefix + X, Y, Width, Height, Alignment.
// The controls take Width and Height as the right and bottom edges of the box.
struct CaptionBox {
  int32_t x = 0, y = 0, width = 0, height = 0;
  TextAlignment alignment = TextAlignment::Center;
};

struct SkinConfig {
  struct Rectangles {
    SkinRect closeButton, minimizeButton, helpButton, helpBox, warningImage;
    SkinRect processesScanned, malwareTracesScanned, objectsDetected, saveLogButton;
    SkinRect scanningStatic, scannedFileNameStatic, resultsListView, indicatorImage, infoBox;
    SkinRect copyrightBox, websiteUrlBox, nextButton1, nextButton2, previousButton;
    SkinRect radioButton;                     // size only
    SkinRect radio1, radio2, radio3, radio4;  // position only
    SkinRect radio1LabelBox, radio2LabelBox, radio3LabelBox, radio4LabelBox;
    SkinRect radio1InfoBox, radio2InfoBox, radio3InfoBox, radio4InfoBox;
    SkinRect checkBox;                  // size only
    SkinRect licenseAgreementCheckBox;  // position only
    SkinRect licenseAgreementLink, startButton, buyNowButton;
  } rect;

  struct Captions {
    CaptionBox warningText, processesScannedText, malwareTracesScannedText, objectsDetectedText;
    CaptionBox infoBoxText, nextButton1Text, nextButton2Text, previousButtonText;
    CaptionBox startButtonText, buyNowButtonText;
  } caption;

  // Names of IMAGE_DATA resources, at most 259 units each.
  struct Pictures {
    std::u16string mainImage, helpButtonImage, warningImage, processesScannedImage;
    std::u16string malwareTracesScannedImage, objectsDetectedImage, indicatorEmptyImage;
    std::u16string indicatorFullImage, nextButton1Image, nextButton2Image, previousButtonImage;
    std::u16string startButtonImage, selectedRadioButtonImage, unselectedRadioButtonImage;
    std::u16string minusBoxImage, plusBoxImage, locationIconImage, uncheckedCheckBoxImage;
    std::u16string checkedCheckBoxImage, buyNowButtonImage, infoBoxImageName;
  } picture;

  struct Fonts {
    FontSpec help, warning, saveLog, stats, objectsDetected, scanning, scannedFileName;
    FontSpec listViewHeader, listViewMalwareName, listViewLocations, listViewRisk, info;
    FontSpec copyright, websiteUrl, button, radio, radioDetails, buyNowButton, indicator;
    FontSpec licenseAgreementLink;
  } font;

  struct Colors {
    SkinColor resultsListViewEdgeColor, resultsListViewBackgroundColor;
    SkinColor resultsListViewHeaderColor1, resultsListViewHeaderColor2;
    SkinColor resultsListViewHighRiskColor1, resultsListViewHighRiskColor2;
    SkinColor resultsListViewMediumRiskColor1, resultsListViewMediumRiskColor2;
    SkinColor resultsListViewLowRiskColor1, resultsListViewLowRiskColor2;
  } color;

  ServiceAddresses services;
};

// Where the skin comes from.
extern const char16_t kConfigType[];
extern const char16_t kConfigName[];

// A key the skin loader reads: [General] or [GUI] and the full key name.
struct SkinConfigKey {
  std::u16string section;
  std::u16string key;
};

// Every key loadSkinConfig reads, in the order it reads them.
std::vector<SkinConfigKey> skinConfigKeys();

// Fills `config` from the CONFIG resource, and of `settings` the fields refer (cleared
// first, so it is empty when the key is missing), lastUpdate and lastUpdateText, the
// latter formatted for settings.langId. [GUI] DefaultExit goes straight into
// `exitChoice`, which keeps its value when the key is missing.
void loadSkinConfig(ModuleResources& resources, DateTimeFormat& formats, AppSettings& settings,
                    SkinConfig& config, int32_t& exitChoice);

// Reads only the three service addresses of [General]; fields whose keys are missing keep
// their values.
void loadServiceAddresses(ModuleResources& resources, ServiceAddresses& services);

// The LastUpdate value taken by position: year from units 0-1, month 2-3, day 4-5, unit 6
// skipped, hour 7-8, minute 9-10, second 11-12. Each pair is converted with parseDecimal
// (so "1a" gives 1) and keeps its low 8 bits; a pair the value does not reach is 0.
UpdateStamp parseLastUpdate(std::u16string_view value);

// The short date, a blank and the 24-hour time of `stamp` in the formats of `langId`.
// A stamp that is no valid date and time gives `value`, the text as CONFIG has it.
std::u16string formatLastUpdate(const UpdateStamp& stamp, std::u16string_view value,
                                uint16_t langId, DateTimeFormat& formats);

}  // namespace vorunda
