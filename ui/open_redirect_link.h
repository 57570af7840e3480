// Opening a redirect-service link from a click, in the language and with the referrer of
// the running program.
#pragma once

#include "ui/redirect_links.h"

namespace vorunda {

struct ProgramContext;  // ui/program_context.h

// Builds the address of `kind` from the context's service address, langId, refer and, for
// the order kinds, whether objectsDetected is above 0; opens it with one retry. Main
// thread only.
void OpenRedirectLink(const ProgramContext& context, LinkKind kind);

}  // namespace vorunda
