// The pieces of the database stores that are not templates.
#include "server/database_store.h"

#include <algorithm>
#include <chrono>

namespace vorunda::server {

int64_t steadyMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void addSectionMatch(uint32_t number, std::vector<std::string> names, std::vector<SectionMatch>& matches) {
  if (names.empty()) return;
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  matches.push_back({number, std::move(names)});
}

}  // namespace vorunda::server
