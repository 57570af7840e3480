// Opening a redirect-service link from a click, in the language and with the referrer of
// the running program.
#pragma once

#include "ui/redirect_links.h"

namespace vorunda {

// Builds the address of `kind` from the service address, langId, refer and, for the order
// kinds, whether objectsDetected is above 0; opens it with one retry. Main thread only.
void OpenRedirectLink(LinkKind kind);

}  // namespace vorunda
