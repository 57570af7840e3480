// UiStrings: the English table, the choice of the other table and the fallback to English.
#include "resources/ui_strings.h"

#include <gtest/gtest.h>

#include "app/command_line.h"
#include "utils/text.h"
#include "resources/memory_resources.h"
#include "resources/shipped_data.h"
#include "resources/shipped_values.h"

namespace vorunda {
namespace {

const char16_t kGermanName[] = u"IDR_DE_DE_STRINGS";
const char16_t kFrenchName[] = u"IDR_FR_FR_STRINGS";

// The three shipped tables in the order a module enumerates them, with the German one
// replaced by `german` when given.
MemoryResources shippedTables(const std::u16string* german = nullptr) {
  MemoryResources resources;
  resources.addText(kStringDataType, kGermanName, 0x0407,
                    german ? *german : shippedText(kStringDataType, kGermanName));
  resources.addText(kStringDataType, kEnglishStringsName, 0x0409,
                    shippedText(kStringDataType, kEnglishStringsName));
  resources.addText(kStringDataType, kFrenchName, 0x040C,
                    shippedText(kStringDataType, kFrenchName));
  return resources;
}

TEST(UiStrings, EnglishTableHoldsTheShippedTexts) {
  UiStrings strings;
  loadUiStrings(shippedResources(), 0x0409, strings);
  expectEnglishStrings(strings);
}

TEST(UiStrings, LanguageChoice) {
  const struct {
    const char* name;
    uint16_t langId;
    const char* start;  // [scanner] Start of the table chosen
    int enumerations;   // of the STRING_DATA names
  } cases[] = {
      {"english_united_states", 0x0409, "Start", 0},
      {"english_united_kingdom_skips_the_search", 0x0809, "Start", 0},
      {"german_exact", 0x0407, "Starten", 1},
      {"german_austria_second_pass", 0x0C07, "Starten", 1},
      {"german_switzerland_second_pass", 0x0807, "Starten", 1},
      {"french_exact", 0x040C, "D\xc3\xa9marrer", 1},
      {"french_canada_second_pass", 0x0C0C, "D\xc3\xa9marrer", 1},
      {"italian_stays_english", 0x0410, "Start", 1},
      {"command_line_fr_fr", parseCommandLine("-l=fr-fr").langId, "D\xc3\xa9marrer", 1},
      {"command_line_de_de", parseCommandLine("x -L=DE-DE").langId, "Starten", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryResources resources = shippedTables();
    UiStrings strings;
    loadUiStrings(resources, c.langId, strings);
    EXPECT_EQ(toUtf8(strings.scanner.start), c.start);
    EXPECT_EQ(resources.nameEnumerations, c.enumerations);
    // Every table is complete: nothing is left empty but the one key kept empty.
    for (const auto& entry : uiStringKeys()) {
      if (std::u16string(entry.key) == u"Detected") continue;
      EXPECT_FALSE(entry.field(strings).empty()) << toUtf8(entry.key);
    }
  }
}

TEST(UiStrings, ShippedTableDetails) {
  UiStrings german;
  loadUiStrings(shippedResources(), 0x0407, german);
  // The German table writes its log title key in lower case.
  EXPECT_NE(toUtf8(shippedText(kStringDataType, kGermanName)).find("\r\ntitle=Vorunda"),
            std::string::npos);
  EXPECT_EQ(toUtf8(german.log.title), "Vorunda - Version %s");
  EXPECT_EQ(toUtf8(german.connection.ok), "OK");

  UiStrings french;
  loadUiStrings(shippedResources(), 0x040C, french);
  // The French table ends without a line break; its last value is still read whole.
  EXPECT_EQ(toUtf8(french.log.scanTime),
            "Dur\xc3\xa9"
            "e de l'analyse : ");
  EXPECT_EQ(toUtf8(french.scanner.infoInfected).find("\\"), std::string::npos);
  EXPECT_NE(toUtf8(french.scanner.infoInfected).find("\r\n"), std::string::npos);
}

// The prompts' buttons carry the [update] Yes and No texts of the interface language; the
// connection prompt's second paragraph names exactly those buttons, never an OK button.
TEST(UiStrings, ConnectionPromptNamesItsButtons) {
  const struct {
    const char* name;
    uint16_t langId;
    const char* yes;
    const char* no;
    const char* yesInText;
    const char* noInText;
  } cases[] = {
      {"english", 0x0409, "Yes", "No", "\"Yes\"", "\"No\""},
      {"german", 0x0407, "Ja", "Nein", "\"Ja\"", "\"Nein\""},
      // Guillemets held to their word by no-break spaces, so no line starts with one.
      {"french", 0x040C, "Oui", "Non", "\xc2\xab\xc2\xa0Oui\xc2\xa0\xc2\xbb",
       "\xc2\xab\xc2\xa0Non\xc2\xa0\xc2\xbb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UiStrings strings;
    loadUiStrings(shippedResources(), c.langId, strings);
    EXPECT_EQ(toUtf8(strings.update.yes), c.yes);
    EXPECT_EQ(toUtf8(strings.update.no), c.no);
    const std::string text = toUtf8(promptText(strings.connection));
    EXPECT_EQ(text.find(toUtf8(strings.connection.line1) + "\r\n\r\n"), 0u) << text;
    EXPECT_NE(text.find(c.yesInText), std::string::npos) << text;
    EXPECT_NE(text.find(c.noInText), std::string::npos) << text;
    EXPECT_EQ(text.find("OK"), std::string::npos) << text;
  }
}

TEST(UiStrings, OtherTableLaidOverEnglishKeyByKey) {
  std::u16string german = shippedText(kStringDataType, kGermanName);
  german = withoutLine(german, u"Help=");
  german = replaced(german, u"Finished=Fertig!", u"Finished=");
  MemoryResources resources = shippedTables(&german);
  UiStrings strings;
  loadUiStrings(resources, 0x0407, strings);
  EXPECT_EQ(toUtf8(strings.scanner.help), "Help");  // missing in German: English stays
  EXPECT_EQ(toUtf8(strings.scanner.finished), "");  // present but empty: replaces English
  EXPECT_EQ(toUtf8(strings.scanner.start), "Starten");
}

TEST(UiStrings, MissingTables) {
  // No English table: a German system still gets German, anything else stays empty.
  MemoryResources onlyGerman;
  onlyGerman.addText(kStringDataType, kGermanName, 0x0407,
                     shippedText(kStringDataType, kGermanName));
  UiStrings strings;
  loadUiStrings(onlyGerman, 0x0C07, strings);
  EXPECT_EQ(toUtf8(strings.scanner.start), "Starten");
  UiStrings english;
  loadUiStrings(onlyGerman, 0x0409, english);
  EXPECT_TRUE(english.scanner.start.empty());
  EXPECT_TRUE(english.scanner.windowTitle.empty());
}

TEST(UiStrings, FindStringsResourcePasses) {
  MemoryResources resources;
  resources.addText(kStringDataType, u"IDR_AUSTRIA", 0x0C07, u"");
  resources.addText(kStringDataType, u"IDR_GERMANY", 0x0407, u"");
  resources.addText(kStringDataType, u"IDR_GERMANY_TOO", 0x0407, u"");
  // Two languages for one name: the last one reported counts.
  resources.addText(kStringDataType, u"IDR_MIXED", 0x0413, u"");
  resources.addText(kStringDataType, u"IDR_MIXED", 0x0410, u"");
  resources.addText(u"CONFIG", u"IDR_CONFIG", 0x0411, u"");

  const struct {
    uint16_t langId;
    bool found;
    const char* name;
  } cases[] = {
      {0x0407, true, "IDR_GERMANY"},  // exact match beats an earlier primary match
      {0x0C07, true, "IDR_AUSTRIA"},
      {0x0807, true, "IDR_AUSTRIA"},  // second pass: the first German name
      {0x0410, true, "IDR_MIXED"},
      {0x0810, true, "IDR_MIXED"},
      {0x0413, false, "untouched"},  // reported first, but not last
      {0x0411, false, "untouched"},  // another type's language
      {0x040C, false, "untouched"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.langId);
    std::u16string name = u"untouched";
    EXPECT_EQ(findStringsResource(resources, c.langId, name), c.found);
    EXPECT_EQ(toUtf8(name), c.name);
  }
}

TEST(UiStrings, FindStringsResourceBounds) {
  // Names past the 1024th and names over 259 units are not considered.
  MemoryResources resources;
  for (int i = 0; i < 1024; ++i)
    resources.addText(kStringDataType, u"IDR_" + decimalText(i), 0x0409, u"");
  resources.addText(kStringDataType, u"IDR_LATE", 0x0407, u"");
  resources.addText(kStringDataType, std::u16string(260, u'L'), 0x040C, u"");
  std::u16string name;
  EXPECT_FALSE(findStringsResource(resources, 0x0407, name));
  EXPECT_FALSE(findStringsResource(resources, 0x040C, name));
  EXPECT_TRUE(findStringsResource(resources, 0x0409, name));
  EXPECT_EQ(toUtf8(name), "IDR_0");

  MemoryResources fewer;
  fewer.addText(kStringDataType, std::u16string(260, u'L'), 0x040C, u"");
  fewer.addText(kStringDataType, std::u16string(259, u'M'), 0x040C, u"");
  EXPECT_TRUE(findStringsResource(fewer, 0x040C, name));
  EXPECT_EQ(name, std::u16string(259, u'M'));
}

}  // namespace
}  // namespace vorunda
