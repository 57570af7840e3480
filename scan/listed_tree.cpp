// The listings behind the trace checks: folders and keys listed once, names looked up in
// them, and every case the listings cannot settle left to the trace's own test.
#include "scan/listed_tree.h"

#include "utils/text.h"

namespace vorunda {
namespace {

bool beyondAscii(char16_t c) { return c >= 0x80; }

bool asciiOnly(const std::u16string& name) {
  for (char16_t c : name)
    if (beyondAscii(c)) return false;
  return true;
}

// Splits at backslashes; "a\\b" gives an empty component, which no listing decides.
std::vector<std::u16string> components(std::u16string_view path) {
  std::vector<std::u16string> parts;
  size_t begin = 0;
  for (;;) {
    size_t slash = path.find(u'\\', begin);
    // While a backslash remains the count is its distance from begin; at the end slash is npos,
    // which as the count takes the rest. Example: "a\b" gives "a" (begin 0, slash 1, count 1),
    // then "b". A trailing backslash adds an empty last part, and an empty path gives one empty
    // part.
    parts.emplace_back(path.substr(begin, slash == std::u16string_view::npos ? slash : slash - begin));
    if (slash == std::u16string_view::npos) return parts;
    begin = slash + 1;
  }
}

bool deviceName(const std::u16string& name) {
  // The base is the text before the first dot, lowered, with trailing blanks cut: "Com3 .txt"
  // gives "com3 " and then "com3", which is a device.
  std::u16string base = asciiLowered(name.substr(0, name.find(u'.')));
  while (!base.empty() && base.back() == u' ') base.pop_back();
  static const char16_t* const kDevices[] = {u"con", u"prn", u"aux", u"nul",
                                             u"conin$", u"conout$", u"clock$"};
  for (const char16_t* device : kDevices)
    if (base == device) return true;
  // COM or LPT with exactly one digit: "com10" has five units and does not match.
  return base.size() == 4 && (base.compare(0, 3, u"com") == 0 || base.compare(0, 3, u"lpt") == 0) &&
         base[3] >= u'0' && base[3] <= u'9';
}

// Where the 32-bit build's opens are redirected by the system: the listings of the same
// folders are redirected differently (exempt subfolders), so such paths stay undecided.
bool systemRedirected(const std::vector<std::u16string>& parts) {
  // A match at any depth counts, so "C:\Tools\System32\x" stays undecided as well.
  for (const std::u16string& part : parts) {
    std::u16string lowered = asciiLowered(part);
    if (lowered == u"system32" || lowered == u"sysnative" || lowered == u"regedit.exe")
      return true;
  }
  return false;
}

// Any view other than Wow64_64, Default included, is the 32-bit side on a wow64 machine.
bool thirtyTwoBitSide(const MachineView& machine, RegistryView view) {
  return machine.wow64 && view != RegistryView::Wow64_64;
}

}  // namespace

bool listableRegistryName(const std::u16string& name) {
  if (name.empty()) return false;
  for (char16_t c : name)
    if (beyondAscii(c) || c < 0x20 || c == 0x7f) return false;
  return true;
}

bool listableFileName(const std::u16string& name) {
  if (!listableRegistryName(name)) return false;
  for (char16_t c : name)
    if (c == u'~' || c == u'*' || c == u'?' || c == u':' || c == u'/' || c == u'<' ||
        c == u'>' || c == u'"' || c == u'|')
      return false;
  // The name is not empty here, since listableRegistryName rejected empty names.
  if (name.back() == u'.' || name.back() == u' ') return false;
  return !deviceName(name);
}

// Folders are cached by lowered path, so a folder reached with other capitals is listed only once.
const ListedTree::Listing& ListedTree::folder(const std::u16string& path,
                                              const std::u16string& lowered) {
  auto found = folders_.find(lowered);
  if (found != folders_.end()) return found->second;
  // The entry is created before the listing, so a failed listing is cached too: it is never
  // retried and counts once in failures_. References stay valid as more folders are added, since
  // std::map does not move its nodes.
  Listing& listed = folders_[lowered];
  std::vector<ListedEntry> entries;
  ++listings_;
  listed.whole = listing_.listFolder(path, entries);
  if (!listed.whole) {
    ++failures_;
    return listed;
  }
  for (const ListedEntry& entry : entries) {
    // A non-ASCII child never enters children, so no path descends through it; only its length can
    // make a same-length name undecided.
    if (!asciiOnly(entry.name)) {
      listed.otherChildLengths.insert(entry.name.size());
      continue;
    }
    std::u16string name = asciiLowered(entry.name);
    // Names that differ only in case fall into one key, and the folder flag of the later entry
    // wins.
    listed.children[name] = entry.folder;
    if (entry.reparsePoint) listed.reparsePoints.insert(name);
  }
  return listed;
}

const ListedTree::Listing& ListedTree::key(RegistryHive hive, RegistryView view,
                                           const std::u16string& path,
                                           const std::u16string& lowered) {
  // One unit for the hive and one for the view prefix the lowered path, so the same path in
  // another hive or view gets its own listing.
  std::u16string id;
  id.push_back(char16_t(u'0' + int(hive)));
  id.push_back(char16_t(u'0' + int(view)));
  id += lowered;
  auto found = keys_.find(id);
  if (found != keys_.end()) return found->second;
  Listing& listed = keys_[id];
  std::vector<std::u16string> subkeys, values;
  ++listings_;
  listed.whole = listing_.listKey(hive, path, view, subkeys, values);
  if (!listed.whole) {
    ++failures_;
    return listed;
  }
  // Every subkey is stored as true, since a key can always hold more keys.
  for (const std::u16string& name : subkeys) {
    if (asciiOnly(name))
      listed.children[asciiLowered(name)] = true;
    else
      listed.otherChildLengths.insert(name.size());
  }
  for (const std::u16string& name : values) {
    if (asciiOnly(name))
      listed.values.insert(asciiLowered(name));
    else
      listed.otherValueLengths.insert(name.size());
  }
  return listed;
}

bool ListedTree::sharedKeyPossible(RegistryHive hive, const std::u16string& path,
                                   const std::u16string& lowered, const std::u16string& name) {
  const Listing& other = key(hive, RegistryView::Wow64_64, path, lowered);
  // A failed 64-bit listing cannot rule a shared key out, so the answer is yes and the trace stays
  // undecided.
  if (!other.whole) return true;
  return other.children.count(name) != 0 || other.otherChildLengths.count(name.size()) != 0;
}

ListedPresence ListedTree::file(const std::u16string& path) {
  // Only "X:\..." with a drive letter: other forms (UNC, device and relative paths) have
  // rules of their own.
  if (path.size() < 4 || path[1] != u':' || path[2] != u'\\') return ListedPresence::Undecided;
  const char16_t drive = asciiLower(path[0]);
  if (drive < u'a' || drive > u'z') return ListedPresence::Undecided;
  std::vector<std::u16string> parts = components(std::u16string_view(path).substr(3));
  // This applies only when the caller did not map the system folder itself (systemFolder empty).
  if (view_.wow64 && view_.systemFolder.empty() && systemRedirected(parts))
    return ListedPresence::Undecided;
  // The path starts as the drive "X:" and grows by a backslash and a component at each step, kept
  // in its own case for listing and lowered as the cache key. For "C:\Windows\notepad.exe", "C:"
  // is listed and "windows" is found as a folder, then "C:\Windows" is listed and "notepad.exe" is
  // found last, giving Candidate.
  std::u16string current = path.substr(0, 2);
  std::u16string lowered = asciiLowered(current);
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::u16string& part = parts[i];
    // The name is tested before its parent is listed, so an unlistable component costs no listing.
    if (!listableFileName(part)) return ListedPresence::Undecided;
    const Listing& listed = folder(current, lowered);
    if (!listed.whole) return ListedPresence::Undecided;
    const std::u16string name = asciiLowered(part);
    auto child = listed.children.find(name);
    // The result is Absent unless some non-ASCII name of the same length could be the one sought.
    if (child == listed.children.end())
      return listed.otherChildLengths.count(name.size()) ? ListedPresence::Undecided
                                                         : ListedPresence::Absent;
    // The last component is a candidate whether it is a file or a folder.
    if (i + 1 == parts.size()) return ListedPresence::Candidate;
    // Below a reparse point the listing would not show what an open reaches.
    if (listed.reparsePoints.count(name)) return ListedPresence::Undecided;
    // A file in the middle of a path: nothing opens below it.
    if (!child->second) return ListedPresence::Absent;
    current += u'\\';
    current += part;
    lowered += u'\\';
    lowered += name;
  }
  return ListedPresence::Undecided;
}

ListedPresence ListedTree::registry(RegistryHive hive, const std::u16string& keyPath,
                                    const std::u16string& valueName, RegistryView view) {
  // An empty keyPath still gives one empty component, which listableRegistryName rejects, so the
  // hive root alone is undecided.
  std::vector<std::u16string> parts = components(keyPath);
  // An empty path lists the hive root first. Separators go only between components, so keys read
  // "a\b" with no leading backslash.
  std::u16string current, lowered;
  for (const std::u16string& part : parts) {
    if (!listableRegistryName(part)) return ListedPresence::Undecided;
    const Listing& listed = key(hive, view, current, lowered);
    if (!listed.whole) return ListedPresence::Undecided;
    const std::u16string name = asciiLowered(part);
    if (!listed.children.count(name)) {
      if (listed.otherChildLengths.count(name.size())) return ListedPresence::Undecided;
      // On the 32-bit side an absent subkey can still open through a key shared with the 64-bit
      // view, so that view's listing at the same path is checked.
      if (thirtyTwoBitSide(view_, view) && sharedKeyPossible(hive, current, lowered, name))
        return ListedPresence::Undecided;
      return ListedPresence::Absent;
    }
    if (!current.empty()) {
      current += u'\\';
      lowered += u'\\';
    }
    current += part;
    lowered += name;
  }
  if (valueName.empty()) return ListedPresence::Candidate;
  if (!listableRegistryName(valueName)) return ListedPresence::Undecided;
  // The loop listed only the parent of each key. The key itself is listed here, for its values.
  const Listing& listed = key(hive, view, current, lowered);
  if (!listed.whole) return ListedPresence::Undecided;
  const std::u16string name = asciiLowered(valueName);
  if (listed.values.count(name)) return ListedPresence::Candidate;
  return listed.otherValueLengths.count(name.size()) ? ListedPresence::Undecided
                                                     : ListedPresence::Absent;
}

}  // namespace vorunda
