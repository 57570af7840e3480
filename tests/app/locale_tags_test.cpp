// The locale tag table.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "app/locale_tags.h"
#include "utils/text.h"

namespace vorunda {
namespace {

// The identifiers are Windows LANGIDs, with the primary language in the low ten bits and the
// sublanguage above them. Several identifiers may share one tag, as 0x0401 and 0x1401 both give
// "ar-sa". An identifier the table lacks gives an empty tag.
TEST(LocaleTags, IdentifiersMapToTheirTags) {
  const std::pair<uint16_t, const char*> cases[] = {
      {0x0409, "en-us"}, {0x0809, "en-gb"}, {0x0407, "de"},    {0x0C07, "de-at"},
      {0x040C, "fr"},    {0x0C0C, "fr-ca"}, {0x1401, "ar-sa"}, {0x0401, "ar-sa"},
      {0x240A, "es-ni"}, {0x4C0A, "es-ni"}, {0x0C0A, "es"},    {0x040A, "es"},
      {0x2409, "en"},    {0x0404, "zh-tw"}, {0x1404, "ZHM"},   {0x041A, "hr"},
      {0x081A, "sr"},    {0x0C1A, "sr"},    {0x0420, "ur"},    {0x0416, "pt-br"},
      {0x0816, "pt"},    {0x0414, "no"},    {0x0814, "no"},    {0x042C, "AZE"},
      {0x082C, "AZE"},   {0x0443, "UZB"},   {0x0843, "UZB"},   {0x0465, "DIV"},
      {0x3009, "ENW"},   {0x3409, "ENP"},   {0x503A, ""},      // 0x3A is no primary language of the table
      {0x0820, ""},      // Urdu sublanguage 2: no fallback to the primary language
      {0x0452, ""},      {0x0000, ""},      {0xFFFF, ""},      {0x0807, "de-ch"},
      {0x1407, "de-li"}, {0x0810, "it-ch"}, {0x081D, "sv-fi"}, {0x083E, "MSB"},
  };
  for (const auto& [id, tag] : cases) {
    SCOPED_TRACE(id);
    EXPECT_EQ(LocaleTagTable::lookup(id), fromAscii(tag));
  }
}

// 134 rows with no primary/sublanguage pair listed twice, 65 primary languages, and 127 distinct
// tags of at most five characters, so some rows share a tag. 26 of those distinct tags have three
// letters and start in uppercase.
TEST(LocaleTags, TableShape) {
  ASSERT_EQ(LocaleTagTable::rowCount(), 134u);
  std::set<std::pair<int, int>> pairs;
  std::set<int> primaries;
  std::set<std::string> tags;
  size_t upper = 0;
  for (size_t i = 0; i < LocaleTagTable::rowCount(); ++i) {
    const LocaleTagRow& row = LocaleTagTable::rows()[i];
    EXPECT_TRUE(pairs.insert({row.primaryLanguage, row.sublanguage}).second)
        << "pair listed twice: " << row.tag;
    primaries.insert(row.primaryLanguage);
    std::string tag = row.tag;
    EXPECT_LE(tag.size(), 5u);
    // A tag counts toward the uppercase total only the first time it is seen, so a repeated tag is
    // not counted twice.
    if (tags.insert(tag).second && tag.size() == 3 && tag[0] >= 'A' && tag[0] <= 'Z') ++upper;
  }
  EXPECT_EQ(primaries.size(), 65u);
  EXPECT_EQ(tags.size(), 127u);
  EXPECT_EQ(upper, 26u);
}

}  // namespace
}  // namespace vorunda
