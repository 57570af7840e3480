// The locale tag rows, grouped by primary language.
#include "app/locale_tags.h"

#include "utils/text.h"

namespace vorunda {
namespace {

// Rows are grouped by primary language but not ordered by sublanguage inside a group. Lookup scans
// them all, so order only matters if a (primary, sublanguage) pair were repeated, when the first
// row would win. Several sublanguages may share one tag, so a tag does not lead back to a single
// identifier. Tags come back exactly as stored, mixed case and length included.
constexpr LocaleTagRow kRows[] = {
    {0x36, 1, "af"},
    {0x1C, 1, "sq"},
    {0x01, 5, "ar-sa"}, {0x01, 15, "ar-bh"}, {0x01, 3, "ar-eg"}, {0x01, 2, "ar-iq"},
    {0x01, 11, "ar-jo"}, {0x01, 13, "ar-kw"}, {0x01, 12, "ar-lb"}, {0x01, 4, "ar-ly"},
    {0x01, 6, "ar-ma"}, {0x01, 8, "ar-om"}, {0x01, 16, "ar-qa"}, {0x01, 1, "ar-sa"},
    {0x01, 10, "ar-sy"}, {0x01, 7, "ar-tn"}, {0x01, 14, "ar-ae"}, {0x01, 9, "ar-ye"},
    {0x2B, 1, "HYE"},
    {0x2C, 2, "AZE"}, {0x2C, 1, "AZE"},
    {0x2D, 1, "eu"},
    {0x23, 1, "be"},
    {0x02, 1, "bg"},
    {0x03, 1, "ca"},
    {0x04, 3, "zh-hk"}, {0x04, 5, "ZHM"}, {0x04, 2, "zh-cn"}, {0x04, 4, "zh-sg"},
    {0x04, 1, "zh-tw"},
    {0x1A, 1, "hr"}, {0x1A, 3, "sr"}, {0x1A, 2, "sr"},
    {0x05, 1, "cs"},
    {0x06, 1, "da"},
    {0x65, 1, "DIV"},
    {0x13, 2, "nl-be"}, {0x13, 1, "nl"},
    {0x09, 3, "en-au"}, {0x09, 10, "en-bz"}, {0x09, 4, "en-ca"}, {0x09, 9, "en"},
    {0x09, 6, "en-ie"}, {0x09, 8, "en-jm"}, {0x09, 5, "en-nz"}, {0x09, 13, "ENP"},
    {0x09, 7, "en-za"}, {0x09, 11, "en-tt"}, {0x09, 2, "en-gb"}, {0x09, 1, "en-us"},
    {0x09, 12, "ENW"},
    {0x25, 1, "et"},
    {0x38, 1, "fo"},
    {0x29, 1, "fa"},
    {0x0B, 1, "fi"},
    {0x0C, 2, "fr-be"}, {0x0C, 3, "fr-ca"}, {0x0C, 1, "fr"}, {0x0C, 5, "fr-lu"},
    {0x0C, 6, "FRM"}, {0x0C, 4, "fr-ch"},
    {0x56, 1, "GLC"},
    {0x37, 1, "KAT"},
    {0x07, 3, "de-at"}, {0x07, 1, "de"}, {0x07, 5, "de-li"}, {0x07, 4, "de-lu"},
    {0x07, 2, "de-ch"},
    {0x08, 1, "el"},
    {0x47, 1, "GUJ"},
    {0x0D, 1, "he"},
    {0x39, 1, "hi"},
    {0x0E, 1, "hu"},
    {0x0F, 1, "ISL"},
    {0x21, 1, "id"},
    {0x10, 1, "it"}, {0x10, 2, "it-ch"},
    {0x11, 1, "ja"},
    {0x4B, 1, "KAN"},
    {0x3F, 1, "KKZ"},
    {0x57, 1, "KNK"},
    {0x12, 1, "ko"},
    {0x40, 1, "KYR"},
    {0x26, 1, "lv"},
    {0x27, 1, "lt"},
    {0x3E, 2, "MSB"}, {0x3E, 1, "ms"},
    {0x4E, 1, "MAR"},
    {0x50, 1, "MON"},
    {0x14, 1, "no"}, {0x14, 2, "no"},
    {0x15, 1, "pl"},
    {0x16, 1, "pt-br"}, {0x16, 2, "pt"},
    {0x46, 1, "PAN"},
    {0x18, 1, "ro"},
    {0x19, 1, "ru"},
    {0x4F, 1, "SAN"},
    {0x1B, 1, "sk"},
    {0x24, 1, "sl"},
    {0x0A, 11, "es-ar"}, {0x0A, 16, "es-bo"}, {0x0A, 13, "es-cl"}, {0x0A, 9, "es-ni"},
    {0x0A, 5, "es-cr"}, {0x0A, 7, "es-do"}, {0x0A, 12, "es-ec"}, {0x0A, 17, "es-sv"},
    {0x0A, 4, "es-gt"}, {0x0A, 18, "es-hn"}, {0x0A, 2, "es-mx"}, {0x0A, 19, "es-ni"},
    {0x0A, 6, "es-pa"}, {0x0A, 15, "es-py"}, {0x0A, 10, "es-pe"}, {0x0A, 20, "es-pr"},
    {0x0A, 1, "es"}, {0x0A, 3, "es"}, {0x0A, 14, "es-uy"}, {0x0A, 8, "es-ve"},
    {0x41, 1, "SWK"},
    {0x1D, 2, "sv-fi"}, {0x1D, 1, "sv"},
    {0x5A, 1, "SYR"},
    {0x49, 1, "TAM"},
    {0x44, 1, "TTT"},
    {0x4A, 1, "TEL"},
    {0x1E, 1, "th"},
    {0x1F, 1, "tr"},
    {0x22, 1, "uk"},
    {0x20, 1, "ur"},
    {0x43, 2, "UZB"}, {0x43, 1, "UZB"},
    {0x2A, 1, "vi"},
};

}  // namespace

// Finds the row by a linear scan over every row. For example, 0x0409 gives primary 0x409 & 0x3FF =
// 0x09 and sublanguage 0x409 >> 10 = 1, which matches {0x09, 1, "en-us"}.
std::u16string LocaleTagTable::lookup(uint16_t langId) {
  const uint16_t primary = langId & 0x3FF;
  // Only six bits remain after the shift, so the sublanguage is 0 to 63 and fits in a byte.
  const uint8_t sub = uint8_t(langId >> 10);
  for (const auto& row : kRows)
    if (row.primaryLanguage == primary && row.sublanguage == sub) return fromAscii(row.tag);
  // With no exact match the result is empty, even when the primary language has rows. For example,
  // 0x0836 (primary 0x36, sublanguage 2) does not fall back to {0x36, 1, "af"}.
  return {};
}

// The array has static storage, so the pointer stays valid for the whole run.
const LocaleTagRow* LocaleTagTable::rows() { return kRows; }
// The count comes from the array's size at compile time, so adding or removing rows needs no other
// change.
size_t LocaleTagTable::rowCount() { return sizeof kRows / sizeof kRows[0]; }

}  // namespace vorunda
