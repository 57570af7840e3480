// The picture keys' names and orders and the size records: shared, preset,
// first-measured-wins, and a picture that failed keeping the earlier value.
#include "ui/skin_picture_records.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

#include "platform/date_time_format.h"
#include "utils/text.h"
#include "resources/shipped_data.h"

namespace vorunda {
namespace {

using K = PictureKey;

// Checks the picture keys against the shipped skin's resource names, checks that the decode and
// measure orders each list every key exactly once, and checks the rules of PictureSizeRecords. The
// main record is preset to 800 x 575 and no measurement changes it. The indicator pair and the
// check-box pair each share one record, which the first member measured fills. The unselected
// radio always reads the selected radio's record and records nothing itself. Other keys keep
// records of their own even when they name the same picture, and each dimension is filled only
// while it is still 0.
TEST(PictureKeys, NamesFromTheShippedSkin) {
  SkinConfig config;
  AppSettings settings;
  int32_t exitChoice = 1;
  // Default settings with exitChoice 1 are enough here, since only the picture names in
  // config.picture are read afterwards.
  loadSkinConfig(shippedResources(), systemDateTimeFormat(), settings, config, exitChoice);
  const std::map<K, std::string> expected = {
      {K::Main, "IDR_MAIN"},
      {K::HelpButton, "IDR_HELP"},
      {K::Warning, "IDR_WARNING_PANEL"},
      {K::ProcessesScanned, "IDR_PANEL"},
      {K::MalwareTracesScanned, "IDR_PANEL"},
      {K::ObjectsDetected, "IDR_PANEL"},
      {K::IndicatorEmpty, "IDR_EMPTY_INDICATOR"},
      {K::IndicatorFull, "IDR_FULL_INDICATOR"},
      {K::NextButton1, "IDR_BUTTON"},
      {K::NextButton2, "IDR_BUTTON"},
      {K::PreviousButton, "IDR_BUTTON"},
      {K::StartButton, "IDR_BUTTON"},
      {K::SelectedRadioButton, "IDR_SELECTED_RADIO"},
      {K::UnselectedRadioButton, "IDR_UNSELECTED_RADIO"},
      {K::MinusBox, "IDR_MINUS_BOX"},
      {K::PlusBox, "IDR_PLUS_BOX"},
      {K::LocationIcon, "IDR_LOCATION_ICON"},
      {K::UncheckedCheckBox, "IDR_UNCHECKED_CHECKBOX"},
      {K::CheckedCheckBox, "IDR_CHECKED_CHECKBOX"},
      {K::BuyNowButton, "IDR_RED_BUTTON"},
      {K::InfoBox, "IDR_INFO_PANEL"},
  };
  // Ties the table to kPictureKeyCount, so a key with no expected name fails here rather than
  // going unchecked.
  ASSERT_EQ(expected.size(), kPictureKeyCount);
  for (const auto& [key, name] : expected) {
    SCOPED_TRACE(int(key));
    EXPECT_EQ(toUtf8(pictureName(config.picture, key)), name);
  }
}

TEST(PictureKeys, EveryKeyOnceInEachOrder) {
  for (const auto* order : {&kPictureDecodeOrder, &kPictureMeasureOrder}) {
    std::vector<int> seen(kPictureKeyCount, 0);
    // Each key's numeric value is used as an index, so keys must run from 0 to kPictureKeyCount -
    // 1. A missing key leaves a 0 and a repeated key leaves a 2.
    for (K key : *order) ++seen[size_t(key)];
    EXPECT_EQ(seen, std::vector<int>(kPictureKeyCount, 1));
  }
  // Decoding starts with the main picture; measuring with the two indicators, empty first,
  // which decides whose size the shared indicator record takes.
  EXPECT_EQ(kPictureDecodeOrder.front(), K::Main);
  EXPECT_EQ(kPictureDecodeOrder.back(), K::InfoBox);
  // IndicatorEmpty comes before IndicatorFull, so on a normal start-up the empty picture's size is
  // the one that fills the shared indicator record.
  EXPECT_EQ(kPictureMeasureOrder[0], K::IndicatorEmpty);
  EXPECT_EQ(kPictureMeasureOrder[1], K::IndicatorFull);
  EXPECT_EQ(kPictureMeasureOrder[2], K::Main);
}

struct Measurement {
  K key;
  PictureSize size;
};

struct RecordCase {
  const char* name;
  std::vector<Measurement> measured;  // in this order; a key left out failed to decode
  // Only the listed keys are asserted; records for keys left out of a case are not checked.
  std::vector<std::pair<K, PictureSize>> expected;
};

TEST(PictureSizeRecords, Rules) {
  const RecordCase cases[] = {
      {"nothing measured: only the main record is preset",
       {},
       {{K::Main, {800, 575}}, {K::IndicatorEmpty, {0, 0}}, {K::IndicatorFull, {0, 0}},
        {K::SelectedRadioButton, {0, 0}}, {K::HelpButton, {0, 0}}}},
      {"the main picture's own size is never taken",
       {{K::Main, {640, 480}}},
       {{K::Main, {800, 575}}}},
      {"indicators share one record, the empty picture measured first wins",
       {{K::IndicatorEmpty, {720, 20}}, {K::IndicatorFull, {700, 30}}},
       {{K::IndicatorEmpty, {720, 20}}, {K::IndicatorFull, {720, 20}}}},
      {"a failed empty indicator leaves the record to the full one",
       {{K::IndicatorFull, {700, 30}}},
       {{K::IndicatorEmpty, {700, 30}}, {K::IndicatorFull, {700, 30}}}},
      {"both radios take the selected radio's size",
       {{K::SelectedRadioButton, {12, 12}}, {K::UnselectedRadioButton, {14, 15}}},
       {{K::SelectedRadioButton, {12, 12}}, {K::UnselectedRadioButton, {12, 12}}}},
      {"the unselected radio's measurement is recorded nowhere",
       {{K::UnselectedRadioButton, {14, 15}}},
       {{K::SelectedRadioButton, {0, 0}}, {K::UnselectedRadioButton, {0, 0}}}},
      {"check boxes share one record, the unchecked picture wins",
       {{K::UncheckedCheckBox, {13, 13}}, {K::CheckedCheckBox, {16, 16}}},
       {{K::UncheckedCheckBox, {13, 13}}, {K::CheckedCheckBox, {13, 13}}}},
      {"a failed unchecked box leaves the record to the checked one",
       {{K::CheckedCheckBox, {16, 16}}},
       {{K::UncheckedCheckBox, {16, 16}}, {K::CheckedCheckBox, {16, 16}}}},
      {"keys naming the same picture keep records of their own",
       {{K::ProcessesScanned, {239, 24}}, {K::ObjectsDetected, {239, 24}}},
       {{K::ProcessesScanned, {239, 24}}, {K::MalwareTracesScanned, {0, 0}},
        {K::ObjectsDetected, {239, 24}}}},
      {"a record's second measurement does not replace the first",
       {{K::HelpButton, {17, 17}}, {K::HelpButton, {30, 30}}},
       {{K::HelpButton, {17, 17}}}},
      {"width and height are filled each while still 0",
       {{K::InfoBox, {0, 80}}, {K::InfoBox, {720, 90}}},
       {{K::InfoBox, {720, 80}}}},
  };
  // Each case starts from a fresh PictureSizeRecords, so no measurement carries over from one case
  // to the next.
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    PictureSizeRecords records;
    // Measurements are replayed in the listed order because first-measured-wins makes the result
    // depend on that order.
    for (const Measurement& m : c.measured) records.recordMeasured(m.key, m.size);
    for (const auto& [key, size] : c.expected) {
      SCOPED_TRACE(int(key));
      EXPECT_EQ(records.sizeOf(key).width, size.width);
      EXPECT_EQ(records.sizeOf(key).height, size.height);
    }
  }
}

// Every picture measured in the start-up order, each with a size of its own: the shared
// records end up with the sizes of the pictures measured first.
TEST(PictureSizeRecords, StartUpOrderDecidesTheSharedRecords) {
  PictureSizeRecords records;
  for (K key : kPictureMeasureOrder)
    records.recordMeasured(key, {100 + int32_t(key), 200 + int32_t(key)});
  for (size_t i = 0; i < kPictureKeyCount; ++i) {
    const K key = K(i);
    SCOPED_TRACE(i);
    std::optional<K> owner;
    if (key == K::Main) {
      // Main is measured like every other key, yet it must still hold the preset window size.
      EXPECT_EQ(records.sizeOf(key), (PictureSize{800, 575}));
      continue;
    }
    // The second key of each shared pair is expected to carry its partner's offset size. A key
    // with no owner is expected to carry its own.
    if (key == K::IndicatorFull) owner = K::IndicatorEmpty;
    if (key == K::UnselectedRadioButton) owner = K::SelectedRadioButton;
    if (key == K::CheckedCheckBox) owner = K::UncheckedCheckBox;
    const int32_t from = int32_t(owner.value_or(key));
    EXPECT_EQ(records.sizeOf(key), (PictureSize{100 + from, 200 + from}));
  }
}

}  // namespace
}  // namespace vorunda
