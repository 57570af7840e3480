// The settings phase: the first thing the program does, before any window or thread.
#pragma once

#include <string_view>

#include "utils/app_settings.h"
#include "platform/module_resources.h"
#include "platform/system_info.h"

namespace vorunda {

// Fills the version, Windows version, language and locale tag of `settings` from the
// system, then applies the command line (language, debug dump, update server). The
// locale tag always comes from the user's default language, before any override.
void runSettingsPhase(AppSettings& settings, SystemInfo& system, std::string_view commandLine);

// Reads CONFIG's service addresses from `resources` and resolves them with the settings'
// -u switch into settings.services: the one place both programs learn where the update
// server, the redirect service and the encyclopedia pages are. Called once, right after
// runSettingsPhase (which clears the record).
void resolveServices(AppSettings& settings, ModuleResources& resources);

// "%d.%d.%d.%d" of a fixed file-version block.
std::u16string formatFileVersion(uint32_t mostSignificant, uint32_t leastSignificant);

}  // namespace vorunda
