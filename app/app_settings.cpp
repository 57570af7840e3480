// The process-wide settings record.
#include "app/app_settings.h"

namespace vorunda {

AppSettings& appSettings() {
  static AppSettings settings;
  return settings;
}

}  // namespace vorunda
