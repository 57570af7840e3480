// Listings of folders and registry keys: what exists below a folder or a key, read with
// one enumeration instead of one open per name, for the trace checks.
#pragma once

#include <string>
#include <vector>

#include "platform/registry.h"

namespace vorunda {

// One name of a folder listing.
struct ListedEntry {
  std::u16string name;
  bool folder = false;        // FILE_ATTRIBUTE_DIRECTORY
  bool reparsePoint = false;  // FILE_ATTRIBUTE_REPARSE_POINT (links, junctions, mount points)
};

class TreeListing {
 public:
  virtual ~TreeListing() = default;

  // Lists `folder` (a path without the trailing backslash, such as "C:" or
  // "C:\Windows"): FindFirstFileExW(folder + "\*", FindExInfoBasic, ...,
  // FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH), FindNextFileW until
  // ERROR_NO_MORE_FILES, FindClose. Fills `entries` with every name except "." and "..".
  // Returns false when the listing could not be made whole (the folder is missing or
  // unreadable, or any call failed); `entries` is then unspecified.
  virtual bool listFolder(const std::u16string& folder, std::vector<ListedEntry>& entries) = 0;

  // Lists a key: RegOpenKeyExW(hive, path, 0, KEY_READ plus the view's flag, as
  // Registry::openKey), RegQueryInfoKeyW for the longest names, RegEnumKeyExW and
  // RegEnumValueW (names only) until ERROR_NO_MORE_ITEMS, RegCloseKey. An empty path lists
  // the hive itself. Returns false when the key does not open or any enumeration fails.
  virtual bool listKey(RegistryHive hive, const std::u16string& path, RegistryView view,
                       std::vector<std::u16string>& subkeys,
                       std::vector<std::u16string>& values) = 0;
};

// The process's real file system and registry (Windows only).
TreeListing& systemTreeListing();

}  // namespace vorunda
