// AppSettings: the program's settings, written only during start-up and read-only once
// the main window exists.
#pragma once

#include <cstdint>
#include <string>

#include "utils/service_addresses.h"
#include "utils/update_stamp.h"

namespace vorunda {

struct AppSettings {
  std::u16string versionText;  // "%d.%d.%d.%d" of the file version, "0.0.0.0" without one
  uint32_t osMajor = 0;
  uint32_t osMinor = 0;
  bool isWindows7 = false;     // exactly 6.1
  uint16_t langId = 0;         // language of the user interface
  std::u16string localeTag;    // from the user's default language, before any override
  bool debugDump = false;
  std::u16string refer;        // CONFIG [General] Refer
  UpdateStamp lastUpdate;      // CONFIG [General] LastUpdate
  std::u16string lastUpdateText;
  bool updateAvailable = false;
  // The -u=HOST[:PORT] switch: another deployment of the update server, redirect service
  // and encyclopedia pages; empty for a plain start, which uses CONFIG.
  std::string serverOverride;
  // The services as this run reaches them: CONFIG's addresses with the switch applied,
  // resolved once at start-up (resolveServiceEndpoints).
  ServiceEndpoints services;
};

}  // namespace vorunda
