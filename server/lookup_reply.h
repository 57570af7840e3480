// The body of the lookup reply: for every signature section with a match a line "[n]",
// then one "found=" line per malware name, names in Windows-1252, lines ending CR LF.
#pragma once

#include <string>
#include <vector>

#include "server/signature_store.h"

namespace vorunda::server {

// Composes the reply body. A name that Windows-1252 cannot write (the store refuses such
// names, so only a store edited by other means has them) is left out; names are cut to
// 255 bytes. Returns the number of found= lines written.
size_t composeLookupReply(const std::vector<SectionMatch>& matches, std::string& body);

}  // namespace vorunda::server
