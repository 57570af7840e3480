// OpenRedirectLink: the program's state and shell behind the portable link rules.
#include "ui/open_redirect_link.h"

#include "platform/shell_open.h"
#include "ui/ui_state.h"

namespace vorunda {

void OpenRedirectLink(LinkKind kind) {
  const AppSettings& settings = appSettings();
  const bool infected = scanResults().progress.counters.objectsDetected.load() > 0;
  openWithOneRetry(systemShellOpen(),
                   redirectLinkAddress(settings.services.redirectBase, kind, settings.langId,
                                       settings.refer, infected));
}

}  // namespace vorunda
