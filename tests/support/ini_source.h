// A plain reading of an INI text as its author wrote it: the readable sources of the
// shipped tables (data/NAME.utf8.ini) and the resources made from them. Tests take their
// expected values from here, so that the loaders are checked against the data files
// themselves rather than against copies of their values.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vorunda {

struct IniSource {
  std::vector<std::string> sections;                                 // lower case, in order
  std::map<std::string, std::map<std::string, std::string>> values;  // section -> key -> value
  std::vector<std::string> duplicates;                               // "section/key"

  // The raw value of `key` in `section` (both compared in lower case); nullptr when absent.
  const std::string* find(std::string_view section, std::string_view key) const;
};

// Lines end with LF or CR LF; a byte-order mark before a line is skipped. "[name]" opens a
// section, "key=value" is an entry (the value up to the line end, blanks kept), anything
// else is passed over. Section and key names are folded to lower case (ASCII).
IniSource readIniSource(std::string_view utf8);

// The file at `path` read whole and as above; empty when it cannot be read.
IniSource readIniSourceFile(const std::string& path);

// A value with the loaders' escapes resolved: "\n" and "\r" (either case) become LF and
// CR, a backslash before any other character stands for that character.
std::string unescapedIniValue(std::string_view value);

}  // namespace vorunda
