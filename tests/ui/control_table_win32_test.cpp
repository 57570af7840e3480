// Under Windows: the control table has one row per control, in the order of Control, with
// class names of their own; and against the skin's keys it is complete: every rectangle
// and caption box of the skin places or labels a control, and every picture and font group
// is drawn by a control's row or by one of the few controls named here that draw more
// than their row's. The skin is loaded from a CONFIG in which every key has a value of its
// own, so a row's member pointers can be traced back to the keys they read.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/date_time_format.h"
#include "platform/module_resources.h"
#include "utils/text.h"
#include "ui/controls/control_table.h"
#include "ui/skin_picture_records.h"

namespace vorunda {
namespace {

// Only CONFIG exists, as the text it is given.
class ConfigOnly final : public ModuleResources {
 public:
  explicit ConfigOnly(const std::u16string& text) : text_(text) {}
  ResourceBytes find(const std::u16string& type, const std::u16string& name) override {
    if (type != kConfigType || name != kConfigName) return {};
    return {reinterpret_cast<const uint8_t*>(text_.data()), text_.size() * 2};
  }
  void enumerateNames(const std::u16string&,
                      const std::function<bool(const std::u16string&)>&) override {}
  void enumerateLanguages(const std::u16string&, const std::u16string&,
                          const std::function<bool(uint16_t)>&) override {}

 private:
  std::u16string text_;
};

bool endsWith(const std::u16string& text, const std::u16string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}
std::u16string cut(const std::u16string& text, const std::u16string& end) {
  return text.substr(0, text.size() - end.size());
}

// The skin loaded with every key's value its own number, and the key of each number.
struct TracedSkin {
  SkinConfig config;
  std::map<int32_t, std::u16string> keyOf;
  std::set<std::u16string> rects, captions, fonts;  // the key prefixes of each kind

  TracedSkin() {
    std::u16string text;
    std::u16string section;
    int32_t value = 1000;
    for (const SkinConfigKey& k : skinConfigKeys()) {
      if (k.section != section) text += u"[" + (section = k.section) + u"]\r\n";
      text += k.key + u"=" + fromAscii(std::to_string(value)) + u"\r\n";
      keyOf[value++] = k.key;
    }
    for (const SkinConfigKey& k : skinConfigKeys()) {
      if (endsWith(k.key, u"Alignment")) captions.insert(cut(k.key, u"Alignment"));
      if (endsWith(k.key, u"FontName")) fonts.insert(cut(k.key, u"FontName"));
    }
    for (const SkinConfigKey& k : skinConfigKeys()) {
      for (const std::u16string end : {u"X", u"Width"}) {
        if (!endsWith(k.key, end)) continue;
        const std::u16string prefix = cut(k.key, end);
        if (!captions.count(prefix)) rects.insert(prefix);
      }
    }
    ConfigOnly resources(text);
    AppSettings settings;
    settings.langId = 0x0409;
    int32_t exitChoice = 1;
    loadSkinConfig(resources, systemDateTimeFormat(), settings, config, exitChoice);
  }

  // The key prefix whose value a field holds ("" when none).
  std::u16string prefixOf(int32_t value, const std::u16string& end) const {
    const auto found = keyOf.find(value);
    if (found == keyOf.end() || !endsWith(found->second, end)) return u"";
    return cut(found->second, end);
  }
  std::u16string prefixOf(const std::u16string& value, const std::u16string& end) const {
    return prefixOf(int32_t(std::stol(toUtf8(value))), end);
  }
};

TEST(ControlTableWin32, OneRowPerControlInItsOrderWithItsOwnClassName) {
  std::set<std::u16string> names;
  for (size_t i = 0; i < kControlCount; ++i) {
    const ControlRow& row = controlRows()[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(size_t(row.control), i);
    EXPECT_EQ(&controlRow(Control(i)), &row);
    ASSERT_NE(row.className, nullptr);
    const std::u16string name(reinterpret_cast<const char16_t*>(row.className));
    EXPECT_FALSE(name.empty());
    EXPECT_TRUE(names.insert(name).second) << toUtf8(name) << " twice";
    // A row is made by the common creation, which needs a place, or by its own.
    EXPECT_TRUE(row.place || row.create) << toUtf8(name);
    // What the common paint kinds read must be there.
    if (row.counter) {
      EXPECT_TRUE(row.picture && row.caption && row.font) << toUtf8(name);
    }
    if (row.choice) {
      EXPECT_TRUE(row.choice >= 1 && row.choice <= 4) << toUtf8(name);
    }
  }
}

TEST(ControlTableWin32, EverySkinPlaceCaptionPictureAndFontHasItsControl) {
  const TracedSkin skin;
  ASSERT_FALSE(skin.rects.empty());
  ASSERT_FALSE(skin.captions.empty());
  ASSERT_FALSE(skin.fonts.empty());
  // Pictures and font groups drawn by controls beside their row's own: the main window's
  // ground, the bar's full picture, the radio buttons' and the terms box's two states,
  // the results list's boxes, icon and fonts, the objects counter's font above zero.
  const std::set<PictureKey> otherPictures = {
      PictureKey::Main,          PictureKey::IndicatorFull,       PictureKey::SelectedRadioButton,
      PictureKey::UnselectedRadioButton, PictureKey::MinusBox,   PictureKey::PlusBox,
      PictureKey::LocationIcon,  PictureKey::UncheckedCheckBox,  PictureKey::CheckedCheckBox};
  const std::set<std::u16string> otherFonts = {u"ListViewHeader", u"ListViewMalwareName",
                                               u"ListViewLocations", u"ListViewRisk",
                                               u"ObjectsDetected"};

  std::set<std::u16string> rects, captions, fonts;
  std::set<PictureKey> pictures;
  for (const ControlRow& row : controlRows()) {
    const std::string name = toUtf8(std::u16string(reinterpret_cast<const char16_t*>(row.className)));
    SCOPED_TRACE(name);
    if (row.place) {
      const SkinRect& place = skin.config.rect.*row.place;
      const std::u16string prefix = skin.prefixOf(place.x, u"X");
      EXPECT_TRUE(skin.rects.count(prefix)) << "no rectangle key holds its place";
      rects.insert(prefix);
    }
    if (row.size == ControlSize::CheckBox) rects.insert(u"CheckBox");
    if (row.size == ControlSize::RadioButton) rects.insert(u"RadioButton");
    if (row.caption) {
      const std::u16string prefix = skin.prefixOf((skin.config.caption.*row.caption).x, u"X");
      EXPECT_TRUE(skin.captions.count(prefix)) << "no caption key holds its box";
      captions.insert(prefix);
    }
    if (row.font) {
      const std::u16string prefix = skin.prefixOf((skin.config.font.*row.font).name, u"FontName");
      EXPECT_TRUE(skin.fonts.count(prefix)) << "no font group holds its font";
      fonts.insert(prefix);
    }
    if (row.picture) {
      EXPECT_FALSE(otherPictures.count(*row.picture)) << "a row's picture is listed as drawn elsewhere";
      pictures.insert(*row.picture);
    }
  }
  EXPECT_EQ(rects, skin.rects);
  EXPECT_EQ(captions, skin.captions);
  for (const std::u16string& font : otherFonts) {
    EXPECT_TRUE(skin.fonts.count(font)) << toUtf8(font);
    EXPECT_FALSE(fonts.count(font)) << toUtf8(font) << " is a row's font and listed as drawn elsewhere";
    fonts.insert(font);
  }
  EXPECT_EQ(fonts, skin.fonts);
  for (size_t i = 0; i < kPictureKeyCount; ++i) {
    const PictureKey key = PictureKey(i);
    EXPECT_TRUE(pictures.count(key) || otherPictures.count(key))
        << toUtf8(skin.keyOf.at(int32_t(std::stol(toUtf8(pictureName(skin.config.picture, key))))))
        << " is drawn by no control";
  }
}

}  // namespace
}  // namespace vorunda
