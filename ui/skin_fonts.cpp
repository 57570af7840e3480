// Making the skin's fonts from CONFIG's FontSpec records.
#include "ui/skin_fonts.h"

#include "platform/win32/wide.h"

namespace vorunda {

namespace {

using F = SkinConfig::Fonts;

// Each slot ties one config font group to the SkinFonts member that receives its font. Both lookup
// and creation walk the same table.
struct FontSlot {
  FontSpec F::*fontSpec;
  Font SkinFonts::*font;
};

// The creation order.
const FontSlot kFontSlots[] = {
    {&F::help, &SkinFonts::help},
    {&F::warning, &SkinFonts::warning},
    {&F::saveLog, &SkinFonts::saveLog},
    {&F::stats, &SkinFonts::stats},
    {&F::objectsDetected, &SkinFonts::objectsDetected},
    {&F::scanning, &SkinFonts::scanning},
    {&F::scannedFileName, &SkinFonts::scannedFileName},
    {&F::listViewHeader, &SkinFonts::listViewHeader},
    {&F::listViewMalwareName, &SkinFonts::listViewMalwareName},
    {&F::listViewLocations, &SkinFonts::listViewLocations},
    {&F::listViewRisk, &SkinFonts::listViewRisk},
    {&F::info, &SkinFonts::info},
    {&F::copyright, &SkinFonts::copyright},
    {&F::websiteUrl, &SkinFonts::websiteUrl},
    {&F::button, &SkinFonts::button},
    {&F::radio, &SkinFonts::radio},
    {&F::radioDetails, &SkinFonts::radioDetails},
    {&F::buyNowButton, &SkinFonts::buyNowButton},
    {&F::indicator, &SkinFonts::indicator},
    {&F::licenseAgreementLink, &SkinFonts::licenseAgreementLink},
};
// This holds only while SkinFonts contains nothing but Font members. Adding a member without a
// slot, or a slot without a member, stops the build; a group listed twice is not caught.
static_assert(sizeof kFontSlots / sizeof kFontSlots[0] == sizeof(SkinFonts) / sizeof(Font),
              "one slot per font");

}  // namespace

// This is a linear search over the slots. A null group matches no slot, since every slot's pointer
// is set, so it returns nullptr, as does a group missing from the table.
HFONT skinFont(const SkinFonts& fonts, FontSpec SkinConfig::Fonts::*group) {
  for (const FontSlot& slot : kFontSlots)
    if (slot.fontSpec == group) return fonts.*slot.font;
  return nullptr;
}

// Fonts are made in table order. Each assignment hands the new handle to the Font owner, replacing
// what it held. A failed CreateFontW yields a null handle for that slot and does not stop the
// loop.
void createSkinFonts(SkinFonts& fonts, const SkinConfig& config) {
  for (const FontSlot& slot : kFontSlots) {
    const FontSpec& fontSpec = config.font.*slot.fontSpec;
    fonts.*slot.font = Font(
        CreateFontW(fontSpec.size, 0, 0, 0, fontSpec.weight, DWORD(fontSpec.italic), DWORD(fontSpec.underline),
                    FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, wide(fontSpec.name)));
  }
}

}  // namespace vorunda
