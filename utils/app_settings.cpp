// The process-wide settings record.
#include "utils/app_settings.h"

namespace vorunda {

AppSettings& appSettings() {
  static AppSettings settings;
  return settings;
}

}  // namespace vorunda
