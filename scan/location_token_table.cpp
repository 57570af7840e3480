// Builds the location token table from the registry and the environment.
#include "scan/location_token_table.h"

#include "utils/text.h"

namespace vorunda {
namespace {

struct TokenSource {
  RegistryHive hive;
  const char16_t* path;
};

// Sources are read in this order, so when two of them hold the same name, lookup finds the earlier
// one.
constexpr TokenSource kSources[] = {
    {RegistryHive::LocalMachine, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\"},
    {RegistryHive::LocalMachine, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\"},
    {RegistryHive::CurrentUser, u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\"},
};

constexpr uint32_t kNameUnits = 260;
// 520 bytes hold 260 UTF-16 units, the same as kFolderUnits.
constexpr uint32_t kFolderBytes = 520;
constexpr size_t kFolderUnits = 260;

bool isStringType(uint32_t type) { return type == kRegSz || type == kRegExpandSz; }

size_t countStringValues(Registry& registry, RegistryView view) {
  size_t count = 0;
  for (const TokenSource& source : kSources) {
    RegistryKey key = registry.openKey(source.hive, source.path, view);
    if (!key) continue;
    std::u16string name;
    for (uint32_t index = 0;; ++index) {
      uint32_t type = 0;
      long status = registry.enumValue(key, index, kNameUnits, name, type);
      if (status == kRegistryNoMoreItems) break;
      // Any other failure skips this index but keeps enumerating, as the count asks only
      // for the end of the list. A bound guards against a registry that never ends it.
      if (status == 0 && isStringType(type)) ++count;
      // The bound stops the count after index 0xFFFFF, 1048576 indices per key.
      if (index == 0xFFFFFu) break;
    }
    registry.closeKey(key);
  }
  return count;
}

}  // namespace

std::u16string normaliseTokenName(std::u16string_view name) {
  std::u16string result;
  result.reserve(name.size());
  for (char16_t c : name)
    if (c != u' ') result.push_back(asciiLower(c));
  return result;
}

void LocationTokenTable::build(Registry& registry, Environment& environment, RegistryView view) {
  entries_.clear();
  // The +2 leaves room for temp and userprofile. If values appear between the two passes, filling
  // reaches the capacity early and those two are dropped.
  const size_t capacity = countStringValues(registry, view) + 2;

  for (const TokenSource& source : kSources) {
    if (entries_.size() >= capacity) break;
    RegistryKey key = registry.openKey(source.hive, source.path, view);
    if (!key) continue;
    for (uint32_t index = 0; entries_.size() < capacity; ++index) {
      Entry entry;
      uint32_t type = 0;
      // Unlike the count, any failure here ends this key.
      if (registry.enumValue(key, index, kNameUnits, entry.name, type) != 0) break;
      // The type that decides is the one the query returns, not the one from enumeration.
      if (registry.queryValue(key, entry.name, kFolderBytes, type, entry.folder) == 0 &&
          isStringType(type))
        entries_.push_back(std::move(entry));
    }
    registry.closeKey(key);
  }

  if (entries_.size() < capacity) {
    std::u16string temp = environment.tempPath();
    // Whatever the last character is, it is removed, and an empty path stays empty.
    if (!temp.empty()) temp.pop_back();  // the trailing backslash
    entries_.push_back({u"temp", temp});
  }
  if (entries_.size() < capacity)
    entries_.push_back({u"userprofile", environment.variable(u"userprofile")});

  // Names are normalised only after all are collected: "ProgramFilesDir" becomes
  // "programfilesdir".
  for (Entry& entry : entries_) entry.name = normaliseTokenName(entry.name);
}

size_t LocationTokenTable::lookup(std::u16string_view token, std::u16string& folder) const {
  for (const Entry& entry : entries_) {
    // A folder of 260 units or more is skipped, and the search goes on to a later entry with the
    // same name.
    if (entry.name == token && entry.folder.size() < kFolderUnits) {
      folder = entry.folder;
      return folder.size();
    }
  }
  folder.clear();
  return 0;
}

void LocationTokenTable::release() {
  entries_.clear();
  entries_.shrink_to_fit();
}

}  // namespace vorunda
