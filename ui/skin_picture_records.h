// The portable rules behind the skin's pictures: the 21 picture keys, the orders in which
// they are decoded and measured, and the size records that several keys share.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "resources/skin_config.h"

namespace vorunda {

// One per CONFIG picture key, in the order of the fields of SkinImages.
enum class PictureKey : uint8_t {
  Main,                   // MainImage
  HelpButton,             // HelpButtonImage
  Warning,                // WarningImage
  ProcessesScanned,       // ProcessesScannedImage
  MalwareTracesScanned,   // MalwareTracesScannedImage
  ObjectsDetected,        // ObjectsDetectedImage
  IndicatorEmpty,         // IndicatorEmptyImage
  IndicatorFull,          // IndicatorFullImage
  NextButton1,            // NextButton1Image
  NextButton2,            // NextButton2Image
  PreviousButton,         // PreviousButtonImage
  StartButton,            // StartButtonImage
  SelectedRadioButton,    // SelectedRadioButtonImage
  UnselectedRadioButton,  // UnselectedRadioButtonImage
  MinusBox,               // MinusBoxImage
  PlusBox,                // PlusBoxImage
  LocationIcon,           // LocationIconImage
  UncheckedCheckBox,      // UncheckedCheckBoxImage
  CheckedCheckBox,        // CheckedCheckBoxImage
  BuyNowButton,           // BuyNowButtonImage
  InfoBox,                // InfoBoxImageName
};
constexpr size_t kPictureKeyCount = 21;

// The order of the 21 decodes at start-up.
extern const std::array<PictureKey, kPictureKeyCount> kPictureDecodeOrder;
// The order in which the decoded pictures get their device contexts and are measured;
// with shared records it decides whose size wins.
extern const std::array<PictureKey, kPictureKeyCount> kPictureMeasureOrder;

// The IMAGE_DATA resource name that CONFIG gives `key`.
const std::u16string& pictureName(const SkinConfig::Pictures& pictures, PictureKey key);

// The main window's size, which the main picture's record holds from the start.
constexpr int32_t kMainWindowWidth = 800;
constexpr int32_t kMainWindowHeight = 575;

struct PictureSize {
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const PictureSize& other) const {
    return width == other.width && height == other.height;
  }
};

// The size records of the pictures. Most keys have a record of their own; the main
// picture's record is preset to the window size; both indicator pictures share one record
// and both check-box pictures another; the selected radio's record serves both radios,
// and the unselected radio's measurement is recorded nowhere. A record's width and height
// are each filled only while still 0, so the first picture measured wins.
class PictureSizeRecords {
 public:
  PictureSizeRecords();

  // Records what measuring `key`'s picture gave. A picture that failed to decode is not
  // measured, so its record keeps what it held.
  void recordMeasured(PictureKey key, PictureSize measured);

  // The size the controls use for `key`'s picture.
  PictureSize sizeOf(PictureKey key) const;

 private:
  std::array<PictureSize, kPictureKeyCount> records_;
};

}  // namespace vorunda
