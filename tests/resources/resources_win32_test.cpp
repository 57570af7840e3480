// Under Windows: the strings and the skin loaded from the program's own embedded
// resources are the same as loaded from the files in data/, for several languages.
#include <gtest/gtest.h>

#include "support/data_folder_resources.h"
#include "platform/date_time_format.h"
#include "utils/text.h"
#include "resources/resource_ini.h"
#include "resources/shipped_values.h"
#include "resources/skin_config.h"
#include "resources/ui_strings.h"

namespace vorunda {
namespace {

// The data folder as Wine sees the Linux path: drive Z: is the root.
DataFolderResources& dataFolder() {
  // Static, so the script is read once and shared by every test in this file.
  static DataFolderResources resources(std::string("Z:") + VORUNDA_DATA_DIR + "/vorunda.rc");
  return resources;
}

// Lists each string table as "NAME: lang lang" in enumeration order, joined in UTF-16 through
// decimalText.
std::vector<std::u16string> stringTables(ModuleResources& resources) {
  std::vector<std::u16string> found;
  resources.enumerateNames(kStringDataType, [&](const std::u16string& name) {
    std::u16string entry = name + u":";
    resources.enumerateLanguages(kStringDataType, name, [&](uint16_t language) {
      entry += u" " + decimalText(language);
      return true;
    });
    found.push_back(entry);
    return true;
  });
  return found;
}

TEST(ResourcesWin32, EmbeddedResourcesAreTheDataFiles) {
  ASSERT_TRUE(dataFolder().scriptRead());
  // The executable's own resources, in the order Windows enumerates them.
  EXPECT_EQ(stringTables(ownModuleResources()),
            (std::vector<std::u16string>{u"IDR_DE_DE_STRINGS: 1031", u"IDR_EN_US_STRINGS: 1033",
                                         u"IDR_FR_FR_STRINGS: 1036"}));
  // The script reader must give the names and languages in the same order as Windows.
  EXPECT_EQ(stringTables(ownModuleResources()), stringTables(dataFolder()));
  const std::pair<std::u16string, std::u16string> resources[] = {
      {kConfigType, kConfigName},
      {kStringDataType, u"IDR_EN_US_STRINGS"},
      {kStringDataType, u"IDR_DE_DE_STRINGS"},
      {kStringDataType, u"IDR_FR_FR_STRINGS"},
  };
  for (const auto& [type, name] : resources) {
    SCOPED_TRACE(toUtf8(name));
    const std::u16string embedded = loadUtf16Resource(ownModuleResources(), type, name);
    // More than 1000 units shows that each side actually loaded something, so the two can't match
    // merely by both being empty.
    EXPECT_GT(embedded.size(), 1000u);
    EXPECT_EQ(embedded, loadUtf16Resource(dataFolder(), type, name));
  }
}

TEST(ResourcesWin32, StringsLoadAsFromTheDataFiles) {
  UiStrings english;
  loadUiStrings(ownModuleResources(), 0x0409, english);
  expectEnglishStrings(english);

  // Besides 1033, 1031 and 1036, the list has language IDs that have no table of their own, so
  // both sources must also choose the same table for those.
  const uint16_t languages[] = {0x0409, 0x0809, 0x0407, 0x0C07, 0x040C, 0x0C0C, 0x0410};
  for (uint16_t langId : languages) {
    SCOPED_TRACE(langId);
    UiStrings embedded, files;
    loadUiStrings(ownModuleResources(), langId, embedded);
    loadUiStrings(dataFolder(), langId, files);
    // Every field the loader fills is compared, in UTF-8 so that a failure prints readable text,
    // with the key added to the message.
    for (const auto& entry : uiStringKeys())
      EXPECT_EQ(toUtf8(entry.field(embedded)), toUtf8(entry.field(files))) << toUtf8(entry.key);
  }
  UiStrings german;
  loadUiStrings(ownModuleResources(), 0x0C07, german);
  // 0x0C07, which has no table of its own, still gets German text.
  EXPECT_EQ(toUtf8(german.scanner.start), "Starten");
}

TEST(ResourcesWin32, SkinLoadsAsFromTheDataFiles) {
  // One pass for each of the three languages whose formatted stamp is known.
  for (const auto& expected : kShippedLastUpdate) {
    SCOPED_TRACE(expected.langId);
    SkinConfig embedded, files;
    AppSettings embeddedSettings, filesSettings;
    embeddedSettings.langId = filesSettings.langId = expected.langId;
    // The targets start at 1, so a loader that never sets the value fails the check for 2.
    int32_t embeddedExit = 1, filesExit = 1;
    loadSkinConfig(ownModuleResources(), systemDateTimeFormat(), embeddedSettings, embedded,
                   embeddedExit);
    loadSkinConfig(dataFolder(), systemDateTimeFormat(), filesSettings, files, filesExit);
    expectShippedSkin(embedded);
    expectShippedSkin(files);
    EXPECT_EQ(embeddedExit, 2);
    EXPECT_EQ(filesExit, 2);
    // The file-side settings are checked against the embedded ones through lastUpdateText below.
    expectShippedGeneral(embeddedSettings);
    // The system's formats under Wine are the native formatter's: the same text both ways.
    EXPECT_EQ(toUtf8(embeddedSettings.lastUpdateText), toUtf8(expected.text));
    EXPECT_EQ(embeddedSettings.lastUpdateText, filesSettings.lastUpdateText);
  }
}

TEST(ResourcesWin32, DateAndTimeFormats) {
  // Single-digit day, hour, minute and second show which formats pad with zeros.
  LocalTime time;
  time.year = 2009;
  time.month = 12;
  time.day = 8;
  time.hour = 5;
  time.minute = 3;
  time.second = 9;
  // No AM/PM marker with the 24-hour clock, whatever the language's own format has.
  EXPECT_EQ(toUtf8(systemDateTimeFormat().time24Hour(0x0409, time)), "5:03:09");
  EXPECT_EQ(toUtf8(systemDateTimeFormat().time24Hour(0x0407, time)), "05:03:09");
  EXPECT_EQ(toUtf8(systemDateTimeFormat().shortDate(0x040C, time)), "08/12/2009");
  // Day 0 is not a valid date, so the short date comes out empty.
  time.day = 0;
  EXPECT_EQ(toUtf8(systemDateTimeFormat().shortDate(0x0409, time)), "");
}

}  // namespace
}  // namespace vorunda
