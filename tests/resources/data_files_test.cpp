// The shipped INI resources: their encoding, their readable sources, and that the keys
// the program reads and the keys the files hold are the same.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "utils/text.h"
#include "resources/shipped_data.h"
#include "resources/skin_config.h"
#include "resources/ui_strings.h"
#include "support/ini_source.h"

namespace vorunda {
namespace {

std::string fileBytes(const std::string& name) {
  std::ifstream in(std::string(VORUNDA_DATA_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct IniFile {
  const char* file;
  const char16_t* type;
  const char16_t* name;
  bool endsWithLineBreak;
};

const IniFile kIniFiles[] = {
    {"config", u"CONFIG", u"IDR_CONFIG", true},
    {"strings_en_us", u"STRING_DATA", u"IDR_EN_US_STRINGS", true},
    {"strings_de_de", u"STRING_DATA", u"IDR_DE_DE_STRINGS", true},
    {"strings_fr_fr", u"STRING_DATA", u"IDR_FR_FR_STRINGS", false},
};

TEST(DataFiles, Utf16LittleEndianWithCrLfMadeFromTheirSources) {
  for (const auto& f : kIniFiles) {
    SCOPED_TRACE(f.file);
    const std::string bytes = fileBytes(std::string(f.file) + ".ini");
    ASSERT_GE(bytes.size(), 4u);
    ASSERT_EQ(bytes.size() % 2, 0u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");

    const std::u16string text = shippedText(f.type, f.name);
    ASSERT_EQ(text.size(), bytes.size() / 2);  // the resource script names this file
    for (size_t i = 0; i < text.size(); ++i) {
      const char16_t c = text[i];
      // Line breaks only as CR LF pairs; no other control units; surrogates paired.
      if (c == u'\r') {
        EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == u'\n') << "lone CR at " << i;
      }
      if (c == u'\n') {
        EXPECT_TRUE(i > 0 && text[i - 1] == u'\r') << "lone LF at " << i;
      }
      if (c < 0x20 && c != u'\r' && c != u'\n') ADD_FAILURE() << "control unit at " << i;
      if (c >= 0xD800 && c <= 0xDFFF) ADD_FAILURE() << "surrogate at " << i;
    }
    const bool endsWithLineBreak = text.size() >= 2 && text.substr(text.size() - 2) == u"\r\n";
    EXPECT_EQ(endsWithLineBreak, f.endsWithLineBreak);

    // The readable source, with LF line ends, gives exactly this text.
    std::string source = fileBytes(std::string(f.file) + ".utf8.ini");
    std::string expected;
    for (char c : source) {
      if (c == '\n') expected += '\r';
      expected += c;
    }
    EXPECT_EQ(toUtf8(text.substr(1)), expected)
        << "data/" << f.file << ".ini is out of date: run scripts/make-ini-resources.sh";
  }
}

// The sections and keys of a resource text as a plain reading sees them, with the names
// folded to lower case as the reader compares them.
IniSource iniKeys(const std::u16string& text) { return readIniSource(toUtf8(text)); }

std::string lower(const std::u16string& text) { return toUtf8(asciiLowered(text)); }

// The printf directives of a value, in order: each "%" with the character after it.
std::vector<std::string> placeholders(const std::string& value) {
  std::vector<std::string> found;
  for (size_t at = value.find('%'); at != std::string::npos; at = value.find('%', at + 2))
    found.push_back(value.substr(at, 2));
  return found;
}

TEST(DataFiles, ConfigHoldsExactlyTheKeysRead) {
  const IniSource config = iniKeys(shippedText(kConfigType, kConfigName));
  EXPECT_TRUE(config.duplicates.empty()) << config.duplicates.front();
  EXPECT_EQ(config.sections, (std::vector<std::string>{"general", "gui"}));

  std::set<std::pair<std::string, std::string>> read;
  for (const auto& k : skinConfigKeys()) {
    const std::string section = lower(k.section), key = lower(k.key);
    EXPECT_TRUE(read.insert({section, key}).second) << "read twice: " << key;
    EXPECT_TRUE(config.values.count(section) && config.values.at(section).count(key))
        << "read but not in CONFIG: [" << section << "] " << toUtf8(k.key);
  }
  size_t held = 0;
  for (const auto& [section, values] : config.values) {
    for (const auto& [key, value] : values) {
      ++held;
      EXPECT_TRUE(read.count({section, key}))
          << "in CONFIG but never read: [" << section << "] " << key;
    }
  }
  // 398 keys of the layout and product settings, and the three service addresses.
  EXPECT_EQ(read.size(), 401u);
  EXPECT_EQ(held, 401u);
  EXPECT_EQ(config.values.at("general").size(), 5u);
  EXPECT_EQ(config.values.at("gui").size(), 396u);
}

TEST(DataFiles, StringTablesHoldTheKeysReadWithMatchingPlaceholders) {
  const IniSource english = iniKeys(shippedText(kStringDataType, kEnglishStringsName));
  const IniSource german = iniKeys(shippedText(kStringDataType, u"IDR_DE_DE_STRINGS"));
  const IniSource french = iniKeys(shippedText(kStringDataType, u"IDR_FR_FR_STRINGS"));
  const std::vector<std::string> sections = {"languageinfo", "update", "connection",
                                             "startup",      "scanner", "exit", "log"};
  const std::set<std::string> languageInfo = {"version", "langid", "language", "languagelocal",
                                              "author",  "email",  "date"};

  std::set<std::pair<std::string, std::string>> read;
  for (const auto& k : uiStringKeys()) read.insert({lower(k.section), lower(k.key)});
  // 67 entries of the window and log, 3 of the start-up window, 15 of the incomplete scan
  // and the wait for the reply, the connection prompt's line naming its buttons, the
  // Save dialog's two file types and 2 naming the window's close and minimize buttons.
  EXPECT_EQ(read.size(), 90u);

  for (const IniSource* table : {&english, &german, &french}) {
    SCOPED_TRACE(table == &english ? "english" : table == &german ? "german" : "french");
    EXPECT_TRUE(table->duplicates.empty());
    EXPECT_EQ(table->sections, sections);
    std::set<std::string> info;
    for (const auto& [key, value] : table->values.at("languageinfo")) info.insert(key);
    EXPECT_EQ(info, languageInfo);
    for (const auto& [section, key] : read)
      EXPECT_TRUE(table->values.count(section) && table->values.at(section).count(key))
          << "missing: [" << section << "] " << key;
    for (const auto& [section, values] : table->values) {
      if (section == "languageinfo") continue;
      for (const auto& [key, value] : values) {
        EXPECT_TRUE(read.count({section, key})) << "never read: [" << section << "] " << key;
        // Same placeholders, in the same order, as the English text.
        if (english.values.count(section) && english.values.at(section).count(key)) {
          EXPECT_EQ(placeholders(value), placeholders(english.values.at(section).at(key)))
              << "[" << section << "] " << key;
        }
      }
    }
  }
  EXPECT_EQ(placeholders(english.values.at("scanner").at("copyrighttext")),
            std::vector<std::string>{"%s"});
  // The status code and the count of an incomplete scan are filled in.
  EXPECT_EQ(placeholders(english.values.at("scanner").at("causehttpstatus")),
            std::vector<std::string>{"%d"});
  EXPECT_EQ(placeholders(english.values.at("scanner").at("infoincompleteinfected")),
            std::vector<std::string>{"%d"});
  EXPECT_EQ(english.values.at("scanner").at("copyrighturl"),
            english.values.at("scanner").at("websiteurl"));
}

}  // namespace
}  // namespace vorunda
