// The skin's 20 fonts, made once at start-up from CONFIG's font groups (Windows only).
#pragma once

#include <windows.h>

#include "resources/skin_config.h"
#include "ui/gdi_owners.h"

namespace vorunda {

struct SkinFonts {  // one font per font prefix, named as SkinConfig::Fonts
  Font help, warning, saveLog, stats, objectsDetected, scanning, scannedFileName,
      listViewHeader, listViewMalwareName, listViewLocations, listViewRisk, info, copyright,
      websiteUrl, button, radio, radioDetails, buyNowButton, indicator, licenseAgreementLink;
};

// The font of `fonts` for the group `group` names in SkinConfig::Fonts; null for a null
// group.
HFONT skinFont(const SkinFonts& fonts, FontSpec SkinConfig::Fonts::*group);

// The 20 CreateFontW calls in their order (Help, Warning, SaveLog, Stats, ObjectsDetected,
// Scanning, ScannedFileName, ListViewHeader, ListViewMalwareName, ListViewLocations,
// ListViewRisk, Info, Copyright, WebsiteURL, Button, Radio, RadioDetails, BuyNowButton,
// Indicator, LicenseAgreementLink). Size is the cell height in pixels (a positive
// height); Weight, Italic and Underline as CONFIG gives them. A font that cannot be made
// stays null. Each call replaces (and deletes) the fonts of the call before in `fonts`.
void createSkinFonts(SkinFonts& fonts, const SkinConfig& config);

}  // namespace vorunda
