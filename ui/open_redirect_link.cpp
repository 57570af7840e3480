// OpenRedirectLink: the program's state and shell behind the portable link rules.
#include "ui/open_redirect_link.h"

#include "platform/shell_open.h"
#include "scan_thread/scan_thread.h"
#include "ui/program_context.h"

namespace vorunda {

void OpenRedirectLink(const ProgramContext& context, LinkKind kind) {
  const AppSettings& settings = context.settings;
  const bool infected = context.results->progress.counters.objectsDetected.load() > 0;
  openWithOneRetry(systemShellOpen(),
                   redirectLinkAddress(settings.services.redirectBase, kind, settings.langId,
                                       settings.refer, infected));
}

}  // namespace vorunda
