// The process-wide settings record.
#include "platform/app_settings.h"

namespace vorunda {

AppSettings& appSettings() {
  static AppSettings settings;
  return settings;
}

}  // namespace vorunda
