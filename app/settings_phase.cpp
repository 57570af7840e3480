// The settings phase, in its fixed order.
#include "app/settings_phase.h"

#include <cstdio>

#include "app/command_line.h"
#include "app/locale_tags.h"
#include "resources/skin_config.h"
#include "utils/text.h"

namespace vorunda {

std::u16string formatFileVersion(uint32_t ms, uint32_t ls) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%d.%d.%d.%d", int(ms >> 16), int(ms & 0xFFFF),
                int(ls >> 16), int(ls & 0xFFFF));
  return fromAscii(buffer);
}

void runSettingsPhase(AppSettings& settings, SystemInfo& system, std::string_view commandLine) {
  // Resetting the whole record also clears services, which is why resolveServices must run after
  // this.
  settings = AppSettings{};

  uint32_t ms = 0, ls = 0;
  const std::u16string path = system.modulePath();
  // A build without a version resource reports 0.0.0.0 rather than an empty title.
  if (path.empty() || !system.fileVersion(path, ms, ls)) ms = ls = 0;
  settings.versionText = formatFileVersion(ms, ls);

  uint32_t major = 0, minor = 0;
  if (system.osVersion(major, minor)) {
    settings.osMajor = major;
    settings.osMinor = minor;
  }
  // When osVersion fails, the check uses the values left by the reset above.
  settings.isWindows7 = settings.osMajor == 6 && settings.osMinor == 1;

  settings.langId = system.userDefaultLangId();
  // The tag is looked up before the command line is read, so a language override changes langId
  // but never localeTag.
  settings.localeTag = LocaleTagTable::lookup(settings.langId);

  const CommandLine options = parseCommandLine(commandLine);
  // A language of 0 from the command line means none was given, and the system default stays.
  if (options.langId != 0) settings.langId = options.langId;
  settings.debugDump = options.debugDump;
  settings.serverOverride = options.serverOverride;
}

void resolveServices(AppSettings& settings, ModuleResources& resources) {
  ServiceAddresses configured;
  loadServiceAddresses(resources, configured);
  settings.services = resolveServiceEndpoints(configured, settings.serverOverride);
}

}  // namespace vorunda
