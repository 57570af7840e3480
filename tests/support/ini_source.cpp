// The plain INI reading that tests compare the loaders with.
#include "support/ini_source.h"

#include <fstream>
#include <iterator>

namespace vorunda {
namespace {

std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

// Both arguments are lowered the way readIniSource lowers stored names, so ("Main", "KEY") finds
// main/key.
const std::string* IniSource::find(std::string_view section, std::string_view key) const {
  const auto inSection = values.find(lowered(section));
  if (inSection == values.end()) return nullptr;
  const auto entry = inSection->second.find(lowered(key));
  return entry == inSection->second.end() ? nullptr : &entry->second;
}

IniSource readIniSource(std::string_view utf8) {
  IniSource source;
  std::string section;
  size_t start = 0;
  // Lines before any "[name]" line are stored under an empty section name that is not added to
  // sections.
  while (start < utf8.size()) {
    size_t end = utf8.find('\n', start);
    if (end == std::string_view::npos) end = utf8.size();
    std::string_view line = utf8.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The byte-order mark is looked for on every line, after the CR is removed.
    if (line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
    if (!line.empty() && line[0] == '[') {
      // Without a ']', find gives npos and npos - 1 takes the rest, so "[abc" opens section "abc".
      section = lowered(line.substr(1, line.find(']') - 1));
      source.sections.push_back(section);
      continue;
    }
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string key = lowered(line.substr(0, equals));
    auto& sectionValues = source.values[section];
    // A repeated key is recorded and the later value wins. A repeated header is pushed again, so
    // sections can hold a name twice.
    if (sectionValues.count(key)) source.duplicates.push_back(section + "/" + key);
    sectionValues[key] = std::string(line.substr(equals + 1));
  }
  return source;
}

IniSource readIniSourceFile(const std::string& path) {
  // A file that cannot be opened reads as empty text, which gives an empty IniSource.
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return readIniSource(text);
}

std::string unescapedIniValue(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    // Other escaped letters stand for themselves ("a\tb" becomes "atb"), and a lone trailing
    // backslash is kept.
    if (c == '\\' && i + 1 < value.size()) {
      const char escaped = value[++i];
      c = escaped == 'n' || escaped == 'N'   ? '\n'
          : escaped == 'r' || escaped == 'R' ? '\r'
                                             : escaped;
    }
    out += c;
  }
  return out;
}

}  // namespace vorunda
