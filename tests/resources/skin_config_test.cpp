// SkinConfig: the shipped CONFIG, alignments, the LastUpdate stamp, colours, font names
// and the keys that may be missing.
#include "resources/skin_config.h"

#include <gtest/gtest.h>

#include "utils/text.h"
#include "resources/memory_resources.h"
#include "resources/shipped_data.h"
#include "resources/shipped_values.h"

namespace vorunda {
namespace {

// Holds the three outputs of loadSkinConfig. exitChoice starts at 1, the value the tests expect to
// survive when DefaultExit or the whole resource is missing.
struct Loaded {
  SkinConfig config;
  AppSettings settings;
  int32_t exitChoice = 1;
};

Loaded load(ModuleResources& resources, uint16_t langId = 0x0409) {
  Loaded loaded;
  // The language picks which formatted LastUpdate text is expected, as the ShippedValues loop
  // shows for each language.
  loaded.settings.langId = langId;
  // Seeded with text so a test can see whether loading replaces it. With no resource at all,
  // MissingResourceLeavesInitialValues expects it to come back empty.
  loaded.settings.refer = u"left over";
  // The date format is the running system's, so lastUpdateText is compared against texts listed
  // per language rather than one fixed string.
  loadSkinConfig(resources, systemDateTimeFormat(), loaded.settings, loaded.config,
                 loaded.exitChoice);
  return loaded;
}

// The shipped CONFIG with one change made to its text.
Loaded loadChanged(std::u16string_view from, std::u16string_view to) {
  MemoryResources resources;
  // Added under the shipped type and name with language 0x0409, the default that load asks for, so
  // the changed text is the one read. Replacing a key line with an empty string removes the key.
  resources.addText(kConfigType, kConfigName, 0x0409,
                    replaced(shippedText(kConfigType, kConfigName), from, to));
  return load(resources);
}

TEST(SkinConfig, ShippedValues) {
  // Asserted first, so a changed stamp stops the test with one message instead of one failure per
  // language below.
  ASSERT_EQ(sourceValue(shippedSource("config"), "General", "LastUpdate"), kFormattedStamp)
      << "the shipped stamp changed: make kShippedLastUpdate its formatted texts";
  for (const auto& expected : kShippedLastUpdate) {
    SCOPED_TRACE(expected.langId);
    Loaded loaded = load(shippedResources(), expected.langId);
    expectShippedSkin(loaded.config);
    // The shipped DefaultExit is 2, which differs from the initial 1, so this shows the key was
    // read.
    EXPECT_EQ(loaded.exitChoice, 2);
    expectShippedGeneral(loaded.settings);
    EXPECT_EQ(toUtf8(loaded.settings.lastUpdateText), toUtf8(expected.text));
  }
  ServiceAddresses services;
  loadServiceAddresses(shippedResources(), services);
  const IniSource& config = shippedSource("config");
  // The service addresses come from a separate loader, but they must equal the raw INI values of
  // the same CONFIG.
  EXPECT_EQ(toUtf8(services.updateServer), sourceValue(config, "General", "UpdateServer"));
  EXPECT_EQ(toUtf8(services.redirectUrl), sourceValue(config, "General", "RedirectUrl"));
}

// Matching ignores letter case and also accepts the spelling "centre". Any other text, including a
// leading space, a longer word or an empty value, gives Center.
TEST(SkinConfig, AlignmentWords) {
  const struct {
    const char16_t* value;
    TextAlignment expected;
  } cases[] = {
      {u"center", TextAlignment::Center}, {u"CENTER", TextAlignment::Center},
      {u"Center", TextAlignment::Center}, {u"centre", TextAlignment::Center},
      {u"Right", TextAlignment::Right},   {u"RIGHT", TextAlignment::Right},
      {u"left", TextAlignment::Left},     {u"lEfT", TextAlignment::Left},
      {u" left", TextAlignment::Center},  {u"righty", TextAlignment::Center},
      {u"", TextAlignment::Center},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(toUtf8(c.value));
    EXPECT_EQ(parseTextAlignment(c.value), c.expected);
  }
  EXPECT_EQ(int(TextAlignment::Center), 1);
  EXPECT_EQ(int(TextAlignment::Right), 2);
  EXPECT_EQ(int(TextAlignment::Left), 3);

  // Read from CONFIG: a changed word takes effect, a missing key gives Center.
  EXPECT_EQ(loadChanged(u"InfoBoxTextAlignment=Left", u"InfoBoxTextAlignment=RIGHT")
                .config.caption.infoBoxText.alignment,
            TextAlignment::Right);
  // Removing the key gives the same Center as an unrecognised word.
  EXPECT_EQ(loadChanged(u"InfoBoxTextAlignment=Left", u"").config.caption.infoBoxText.alignment,
            TextAlignment::Center);
}

// The stamp is read as two-digit fields at fixed positions: "100319-231644" gives year 10, month
// 3, day 19 and 23:16:44, and the seventh character is skipped. A field cut short, such as the
// lone "1" of "10031" or the "4" of "23164", reads 0. A pair whose second character is not a digit
// keeps its first digit, so "1a" is year 1. Characters past the thirteenth are ignored.
TEST(SkinConfig, LastUpdateTakenByPosition) {
  const struct {
    const char16_t* value;
    UpdateStamp expected;
  } cases[] = {
      {u"100319-231644", {10, 3, 19, 23, 16, 44}},
      {u"1003", {10, 3, 0, 0, 0, 0}},
      {u"10031", {10, 3, 0, 0, 0, 0}},
      {u"100319x231644", {10, 3, 19, 23, 16, 44}},  // the separator is not checked
      {u"1a0319-2316", {1, 3, 19, 23, 16, 0}},
      {u"-10319-231644", {255, 3, 19, 23, 16, 44}},  // -1, low 8 bits
      {u"", {}},
      {u"100319-23164", {10, 3, 19, 23, 16, 0}},
      {u"100319-2316449999", {10, 3, 19, 23, 16, 44}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(toUtf8(c.value));
    EXPECT_EQ(parseLastUpdate(c.value).text(), c.expected.text());
  }
}

TEST(SkinConfig, LastUpdateThatIsNoDate) {
  // "1003": year 10, month 3, day 0, whose point in time is 0; the text shows the value.
  Loaded loaded = loadChanged(u"LastUpdate=100319-231644", u"LastUpdate=1003");
  // text() writes the fields back as yymmdd-hhmmss, zeros included.
  EXPECT_EQ(loaded.settings.lastUpdate.text(), u"100300-000000");
  EXPECT_EQ(loaded.settings.lastUpdate.pointInTime(), 0u);
  EXPECT_EQ(toUtf8(loaded.settings.lastUpdateText), "1003");

  Loaded missing = loadChanged(u"LastUpdate=100319-231644", u"");
  // A missing key leaves every field zero and the display text empty.
  EXPECT_EQ(missing.settings.lastUpdate.text(), u"000000-000000");
  EXPECT_EQ(toUtf8(missing.settings.lastUpdateText), "");

  Loaded other = loadChanged(u"LastUpdate=100319-231644", u"LastUpdate=091208-050309");
  // A real date is shown in the system format: year 09 becomes 2009, and the leading zeros of the
  // month, day and hour are dropped.
  EXPECT_EQ(toUtf8(other.settings.lastUpdateText), "12/8/2009 5:03:09");
}

TEST(SkinConfig, ColoursKeepTheLow8Bits) {
  Loaded loaded = loadChanged(u"ResultsListViewEdgeColorR=127\r\nResultsListViewEdgeColorG=157",
                              u"ResultsListViewEdgeColorR=300\r\nResultsListViewEdgeColorG=-1");
  const SkinColor& edge = loaded.config.color.resultsListViewEdgeColor;
  // The number is stored as read, not clipped.
  EXPECT_EQ(edge.red, 300);
  // value() packs red, green and blue into the low three bytes, keeping the low 8 bits of each:
  // 300 gives 44, -1 gives 255, and blue keeps the unchanged 185.
  EXPECT_EQ(edge.value(), 44u + 255u * 256u + 185u * 65536u);
  // 256, 512 and 768 all have a zero low byte, so the packed value is 0.
  EXPECT_EQ((SkinColor{256, 512, 768}.value()), 0u);
  EXPECT_EQ((SkinColor{1, 2, 3}.value()), 0x030201u);
}

TEST(SkinConfig, DefaultExit) {
  // Removing the key keeps the initial 1. Any other number, such as 4, is taken as it is.
  EXPECT_EQ(loadChanged(u"DefaultExit=2", u"").exitChoice, 1);
  EXPECT_EQ(loadChanged(u"DefaultExit=2", u"DefaultExit=4").exitChoice, 4);
}

TEST(SkinConfig, FontNames) {
  Loaded longName =
      loadChanged(u"InfoFontName=Tahoma", u"InfoFontName=" + std::u16string(40, u'F'));
  // A 40-unit name is cut to its first 31 units.
  EXPECT_EQ(longName.config.font.info.name, std::u16string(31, u'F'));
  Loaded missing = loadChanged(u"InfoFontName=Tahoma", u"");
  // Without the key, the info font falls back to Tahoma.
  EXPECT_EQ(toUtf8(missing.config.font.info.name), "Tahoma");
  Loaded other = loadChanged(u"InfoFontName=Tahoma", u"InfoFontName=Verdana");
  EXPECT_EQ(toUtf8(other.config.font.info.name), "Verdana");
  // Each font reads its own key, so changing the info name leaves the help font alone.
  EXPECT_EQ(toUtf8(other.config.font.help.name), "Tahoma");
}

TEST(SkinConfig, MissingResourceLeavesInitialValues) {
  MemoryResources nothing;
  Loaded loaded = load(nothing);
  // Every output keeps its initial value except refer: the seed set in load comes back empty.
  EXPECT_EQ(loaded.exitChoice, 1);
  EXPECT_TRUE(loaded.settings.refer.empty());
  EXPECT_TRUE(loaded.settings.lastUpdateText.empty());
  EXPECT_EQ(loaded.config.rect.closeButton.x, 0);
  EXPECT_TRUE(loaded.config.picture.mainImage.empty());
  EXPECT_EQ(loaded.config.caption.infoBoxText.alignment, TextAlignment::Center);
  EXPECT_TRUE(loaded.config.services.updateServer.empty());
}

TEST(SkinConfig, ReferIsCutAt259Units) {
  // A 300-unit value keeps only its first 259 units.
  Loaded loaded = loadChanged(u"Refer=vorunda", u"Refer=" + std::u16string(300, u'r'));
  EXPECT_EQ(loaded.settings.refer, std::u16string(259, u'r'));
}

}  // namespace
}  // namespace vorunda
