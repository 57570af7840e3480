// Location tokens: keywords such as "programfilesdir" that a file trace writes instead of
// a folder whose real path differs from machine to machine. The table maps them to this
// machine's folders, read from the registry and the environment at the start of a scan.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.h"
#include "platform/registry.h"

namespace vorunda {

// A token as written in a record, before the "+".
using LocationToken = std::u16string;

class LocationTokenTable {
 public:
  struct Entry {
    std::u16string name;    // normalised: blanks removed, A to Z lowered
    std::u16string folder;  // as stored in the source, never changed
  };

  // Fills the table, replacing what it held. In order: the string values (REG_SZ and
  // REG_EXPAND_SZ) of HKLM "SOFTWARE\Microsoft\Windows\CurrentVersion\", of HKLM
  // "SOFTWARE\Microsoft\Windows NT\CurrentVersion\" and of HKCU
  // "Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders\", each named by
  // its value name; then "temp", the temporary folder without its last character; then
  // "userprofile" from the environment. The capacity is the number of string values a
  // first pass counts plus 2; filling stops when it is reached. A key that does not open
  // adds nothing; a value whose data does not fit 520 bytes is not kept. The keys are
  // opened in `view`: the 32-bit program's (thirtyTwoBitView().firstView), so that on
  // 64-bit Windows "programfilesdir" is the folder of 32-bit programs.
  void build(Registry& registry, Environment& environment,
             RegistryView view = RegistryView::Default);

  // The folder of the first entry whose name equals `token` exactly (case-sensitive, so
  // tokens written with capitals never match) and whose folder is shorter than 260 units.
  // Returns its length with the folder in `folder`, or 0 (folder emptied) when none.
  size_t lookup(std::u16string_view token, std::u16string& folder) const;

  const std::vector<Entry>& entries() const { return entries_; }
  void release();

 private:
  std::vector<Entry> entries_;
};

// Blanks removed wherever they stand, then A to Z lowered; other characters unchanged.
std::u16string normaliseTokenName(std::u16string_view name);

}  // namespace vorunda
