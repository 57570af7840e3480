// What the listings of folders and keys say about a trace before any open: absent, a
// candidate that the trace's own test must confirm, or undecided. Each folder and each
// key (per view) is listed at most once per scan, the first time a trace needs it, and
// only when its parent's listing showed it.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/tree_listing.h"
#include "platform/wow64.h"

namespace vorunda {

enum class ListedPresence {
  Absent,     // the path leaves what exists: the trace's own test would fail
  Candidate,  // every component is listed: the trace's own test decides
  Undecided,  // a listing failed or a name cannot be compared safely: the test decides
};

class ListedTree {
 public:
  // `view` is the scan's view of the machine: with wow64 and files not redirected by the
  // caller (the 32-bit build), system-folder paths are undecided, since the system's
  // redirection of listings and opens differs below System32.
  ListedTree(TreeListing& listing, const MachineView& view) : listing_(listing), view_(view) {}

  // A file trace at `path` as it is opened (after redirectedPath): "X:\" and components.
  ListedPresence file(const std::u16string& path);

  // A registry trace: the key path below the hive, in one view, and the value name
  // (empty: the key alone).
  ListedPresence registry(RegistryHive hive, const std::u16string& keyPath,
                          const std::u16string& valueName, RegistryView view);

  uint32_t listings() const { return listings_; }
  uint32_t listingFailures() const { return failures_; }

 private:
  // One listed folder or key. Names are kept lowered in A-Z; a name holding anything
  // beyond ASCII is kept only as its length: an ASCII name of another length can never
  // equal it under the system's case folding, which maps one UTF-16 unit to one.
  struct Listing {
    bool whole = false;
    std::map<std::u16string, bool> children;  // lowered name -> a folder or key that can hold more
    std::set<std::u16string> reparsePoints;   // lowered names of children not to descend into
    std::set<size_t> otherChildLengths;
    std::set<std::u16string> values;
    std::set<size_t> otherValueLengths;
  };

  const Listing& folder(const std::u16string& path, const std::u16string& lowered);
  const Listing& key(RegistryHive hive, RegistryView view, const std::u16string& path,
                     const std::u16string& lowered);
  // Whether a subkey absent from the 32-bit view's listing at `path` shows in the 64-bit
  // view's: keys that 64-bit Windows shares between the views live there, and an open in
  // the 32-bit view reaches them.
  bool sharedKeyPossible(RegistryHive hive, const std::u16string& path,
                         const std::u16string& lowered, const std::u16string& name);

  TreeListing& listing_;
  MachineView view_;
  std::map<std::u16string, Listing> folders_;
  std::map<std::u16string, Listing> keys_;
  uint32_t listings_ = 0;
  uint32_t failures_ = 0;
};

// Whether a file path component can be compared with listed names as ASCII text: not
// empty, no character beyond ASCII, no control character, none of ~ (short names),
// wildcards, ':' (streams), '/', '<', '>', '"', '|', no trailing dot or blank (the system
// strips them), and no device name (CON, NUL, COM1, ...: the system opens the device).
bool listableFileName(const std::u16string& name);

// The same for a registry key or value name, which the registry compares literally
// except for case: not empty, ASCII without control characters.
bool listableRegistryName(const std::u16string& name);

}  // namespace vorunda
