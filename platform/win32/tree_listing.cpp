// TreeListing with FindFirstFileExW and the registry's enumeration calls.
#include <windows.h>

#include <vector>

#include "platform/tree_listing.h"
#include "platform/win32/registry_hives.h"
#include "platform/win32/wide.h"

namespace vorunda {
namespace {

// Only the exact names "." and ".." match; a name such as ".git" is listed.
bool dotEntry(const wchar_t* name) {
  return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

// Enumerates names with `call(index, buffer, &length)` until ERROR_NO_MORE_ITEMS. A name
// longer than the buffer (the key changed since RegQueryInfoKeyW) grows the buffer and
// retries the same index.
template <typename Call>
bool enumerateNames(DWORD longest, std::vector<std::u16string>& names, Call call) {
  // One unit more than the longest name, for the terminating null that the registry's lengths
  // leave out.
  std::vector<wchar_t> buffer(longest + 1);
  for (DWORD index = 0;;) {
    // Reset before every call, since each call overwrites it.
    DWORD length = DWORD(buffer.size());
    LONG status = call(index, buffer.data(), &length);
    if (status == ERROR_NO_MORE_ITEMS) return true;
    // Doubling stops near 32768 units: from a longest name of 16 the buffer goes 17, 34, ...
    // 17408, 34816, and a further ERROR_MORE_DATA then fails the listing.
    if (status == ERROR_MORE_DATA && buffer.size() < 32768) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (status != ERROR_SUCCESS) return false;
    // On success `length` counts the name without its null, so the name is built from it.
    names.emplace_back(utf16(buffer.data()), length);
    ++index;
  }
}

// The search level that works is kept in the shared instance, so after one fallback every later
// listing starts at the standard level.
class Win32TreeListing final : public TreeListing {
 public:
  bool listFolder(const std::u16string& folder, std::vector<ListedEntry>& entries) override {
    entries.clear();
    // The folder is expected without a trailing backslash: "C:\Temp" gives the pattern
    // "C:\Temp\*".
    const std::u16string pattern = folder + u"\\*";
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileExW(wide(pattern), level_, &found, FindExSearchNameMatch,
                                     nullptr, flags_);
    if (search == INVALID_HANDLE_VALUE && GetLastError() == ERROR_INVALID_PARAMETER &&
        level_ != FindExInfoStandard) {
      // Systems before Windows 7 know neither the basic level nor the large fetch: list
      // with the standard level from now on.
      level_ = FindExInfoStandard;
      flags_ = 0;
      search = FindFirstFileExW(wide(pattern), level_, &found, FindExSearchNameMatch, nullptr,
                                flags_);
    }
    // `entries` is already cleared, so a folder that cannot be searched yields false and an empty
    // list.
    if (search == INVALID_HANDLE_VALUE) return false;
    bool whole = true;
    do {
      // In a do-while, continue jumps to the FindNextFileW condition, so skipping a dot entry does
      // not end the loop.
      if (dotEntry(found.cFileName)) continue;
      ListedEntry entry;
      entry.name = utf16(found.cFileName);
      entry.folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      entry.reparsePoint = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
      entries.push_back(std::move(entry));
    } while (FindNextFileW(search, &found));
    // Any error other than the normal end marks the list partial; the entries read so far stay.
    if (GetLastError() != ERROR_NO_MORE_FILES) whole = false;
    FindClose(search);
    return whole;
  }

  bool listKey(RegistryHive hive, const std::u16string& path, RegistryView view,
               std::vector<std::u16string>& subkeys,
               std::vector<std::u16string>& values) override {
    subkeys.clear();
    values.clear();
    REGSAM access = KEY_READ;
    if (view == RegistryView::Wow64_32) access |= KEY_WOW64_32KEY;
    if (view == RegistryView::Wow64_64) access |= KEY_WOW64_64KEY;
    HKEY key = nullptr;
    if (RegOpenKeyExW(hiveHandle(hive), wide(path), 0, access, &key) != ERROR_SUCCESS)
      return false;
    DWORD subkeyCount = 0, longestSubkey = 0, valueCount = 0, longestValue = 0;
    bool whole = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeyCount, &longestSubkey,
                                  nullptr, &valueCount, &longestValue, nullptr, nullptr,
                                  nullptr) == ERROR_SUCCESS;
    // Values are listed only when the subkeys were listed in full; on a failure both lists keep
    // what was read.
    if (whole) {
      subkeys.reserve(subkeyCount);
      values.reserve(valueCount);
      whole = enumerateNames(longestSubkey, subkeys, [key](DWORD i, wchar_t* name, DWORD* length) {
        return RegEnumKeyExW(key, i, name, length, nullptr, nullptr, nullptr, nullptr);
      });
    }
    if (whole) {
      whole = enumerateNames(longestValue, values, [key](DWORD i, wchar_t* name, DWORD* length) {
        return RegEnumValueW(key, i, name, length, nullptr, nullptr, nullptr, nullptr);
      });
    }
    // Once opened, the key is closed on every path.
    RegCloseKey(key);
    return whole;
  }

 private:
  FINDEX_INFO_LEVELS level_ = FindExInfoBasic;
  DWORD flags_ = FIND_FIRST_EX_LARGE_FETCH;
};

}  // namespace

TreeListing& systemTreeListing() {
  static Win32TreeListing instance;
  return instance;
}

}  // namespace vorunda
