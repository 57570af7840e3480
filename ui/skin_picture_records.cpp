// The picture keys' orders and the shared and preset size records.
#include "ui/skin_picture_records.h"

namespace vorunda {

using K = PictureKey;

// Each of the 21 keys appears exactly once; the order differs from the fields' order and decides
// the order in which failure messages appear.
const std::array<PictureKey, kPictureKeyCount> kPictureDecodeOrder = {
    K::Main,          K::ProcessesScanned,    K::MalwareTracesScanned,  K::ObjectsDetected,
    K::IndicatorEmpty, K::IndicatorFull,      K::HelpButton,            K::NextButton1,
    K::NextButton2,   K::PreviousButton,      K::StartButton,           K::Warning,
    K::SelectedRadioButton, K::UnselectedRadioButton, K::MinusBox,      K::PlusBox,
    K::LocationIcon,  K::UncheckedCheckBox,   K::CheckedCheckBox,       K::BuyNowButton,
    K::InfoBox,
};

// Each key appears once; IndicatorEmpty comes before IndicatorFull and UncheckedCheckBox before
// CheckedCheckBox, so those first pictures' sizes fill the records the pairs share.
const std::array<PictureKey, kPictureKeyCount> kPictureMeasureOrder = {
    K::IndicatorEmpty, K::IndicatorFull,      K::Main,                  K::ProcessesScanned,
    K::MalwareTracesScanned, K::ObjectsDetected, K::HelpButton,         K::NextButton1,
    K::NextButton2,   K::PreviousButton,      K::StartButton,           K::Warning,
    K::SelectedRadioButton, K::UnselectedRadioButton, K::MinusBox,      K::PlusBox,
    K::LocationIcon,  K::UncheckedCheckBox,   K::CheckedCheckBox,       K::BuyNowButton,
    K::InfoBox,
};

const std::u16string& pictureName(const SkinConfig::Pictures& p, PictureKey key) {
  switch (key) {
    case K::Main: return p.mainImage;
    case K::HelpButton: return p.helpButtonImage;
    case K::Warning: return p.warningImage;
    case K::ProcessesScanned: return p.processesScannedImage;
    case K::MalwareTracesScanned: return p.malwareTracesScannedImage;
    case K::ObjectsDetected: return p.objectsDetectedImage;
    case K::IndicatorEmpty: return p.indicatorEmptyImage;
    case K::IndicatorFull: return p.indicatorFullImage;
    case K::NextButton1: return p.nextButton1Image;
    case K::NextButton2: return p.nextButton2Image;
    case K::PreviousButton: return p.previousButtonImage;
    case K::StartButton: return p.startButtonImage;
    case K::SelectedRadioButton: return p.selectedRadioButtonImage;
    case K::UnselectedRadioButton: return p.unselectedRadioButtonImage;
    case K::MinusBox: return p.minusBoxImage;
    case K::PlusBox: return p.plusBoxImage;
    case K::LocationIcon: return p.locationIconImage;
    case K::UncheckedCheckBox: return p.uncheckedCheckBoxImage;
    case K::CheckedCheckBox: return p.checkedCheckBoxImage;
    case K::BuyNowButton: return p.buyNowButtonImage;
    case K::InfoBox: return p.infoBoxImageName;
  }
  // Reached only for a value outside the enumerators, which then falls back to the main picture's
  // name.
  return p.mainImage;
}

namespace {

// One past the last index, so it names no record.
constexpr size_t kNoRecord = kPictureKeyCount;

// The record that a key's measurement goes into.
size_t recordWritten(PictureKey key) {
  switch (key) {
    case K::IndicatorFull: return size_t(K::IndicatorEmpty);
    case K::CheckedCheckBox: return size_t(K::UncheckedCheckBox);
    // This measurement is dropped; the unselected radio's view reads the selected radio's record.
    case K::UnselectedRadioButton: return kNoRecord;
    default: return size_t(key);
  }
}

// The record that the controls read for a key.
size_t recordRead(PictureKey key) {
  // UnselectedRadioButton (13) reads record 12; IndicatorFull (7) reads record 6 through
  // recordWritten.
  if (key == K::UnselectedRadioButton) return size_t(K::SelectedRadioButton);
  return recordWritten(key);
}

}  // namespace

PictureSizeRecords::PictureSizeRecords() {
  // Non-zero from the start, so no measurement replaces it and the main picture always reports
  // 800x575.
  records_[size_t(K::Main)] = {kMainWindowWidth, kMainWindowHeight};
}

void PictureSizeRecords::recordMeasured(PictureKey key, PictureSize measured) {
  const size_t index = recordWritten(key);
  if (index == kNoRecord) return;
  PictureSize& record = records_[index];
  // Width and height are checked separately: with the empty indicator measured at 200x20, a later
  // 210x22 for the full one changes nothing, while a measured 0 leaves the field open to a later
  // writer.
  if (record.width == 0) record.width = measured.width;
  if (record.height == 0) record.height = measured.height;
}

// A key never measured reads 0x0 unless its record is preset or shared.
PictureSize PictureSizeRecords::sizeOf(PictureKey key) const { return records_[recordRead(key)]; }

}  // namespace vorunda
