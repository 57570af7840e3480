// DataFolderResources: the resource script's plain resource lines and the files they name.
#include "support/data_folder_resources.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "utils/text.h"

namespace vorunda {
namespace {

// Only a to z are folded, by subtracting 32 (u'q', 0x71, becomes 0x51, 'Q'). Accented and other
// characters stay as they are.
std::u16string upperAscii(std::u16string_view text) {
  std::u16string out(text);
  for (auto& c : out)
    if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
  return out;
}

// A word is a run of these characters, so "IDR_DATA" and "0x10" are each one token.
bool isWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

struct Token {
  enum Kind { Word, Quoted, Comma, Other } kind;
  std::string text;
};

// Splits one script line into words, quoted strings and commas; stops at "//".
std::vector<Token> tokenize(const std::string& line) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
      break;
    } else if (c == '"') {
      // There are no escapes: the string ends at the next double quote. An unterminated one takes
      // the rest of the line, and i then lands past the end, which ends the loop.
      size_t close = line.find('"', i + 1);
      if (close == std::string::npos) close = line.size();
      tokens.push_back({Token::Quoted, line.substr(i + 1, close - i - 1)});
      i = close + 1;
    } else if (c == ',') {
      tokens.push_back({Token::Comma, ","});
      ++i;
    } else if (isWordChar(c)) {
      size_t end = i;
      while (end < line.size() && isWordChar(line[end])) ++end;
      tokens.push_back({Token::Word, line.substr(i, end - i)});
      i = end;
    } else {
      // Any other character, such as '#', becomes a one-character token. This is what lets the
      // constructor recognise preprocessor lines by their first character.
      tokens.push_back({Token::Other, std::string(1, c)});
      ++i;
    }
  }
  return tokens;
}

// Only the first character is checked, so "0x10" counts as a number. The callers parse with base
// 0, which reads hex and octal prefixes.
bool isNumber(const std::string& word) { return !word.empty() && word[0] >= '0' && word[0] <= '9'; }

// Named resources come first, in ascending order of their text, then numeric ones.
bool nameOrder(const std::u16string& a, const std::u16string& b) {
  // Numeric names are stored as "#" plus decimal text. Returning bNumeric puts a named a before a
  // numeric b. Numbers compare by value, so "#9" sorts before "#10", where text order would put
  // "#10" first.
  const bool aNumeric = !a.empty() && a[0] == u'#';
  const bool bNumeric = !b.empty() && b[0] == u'#';
  if (aNumeric != bNumeric) return bNumeric;
  if (aNumeric) {
    const long aValue = std::strtol(toUtf8(a.substr(1)).c_str(), nullptr, 10);
    const long bValue = std::strtol(toUtf8(b.substr(1)).c_str(), nullptr, 10);
    return aValue < bValue;
  }
  return a < b;
}

}  // namespace

DataFolderResources::DataFolderResources(const std::string& scriptPath) {
  std::ifstream script(scriptPath);
  // An unreadable script leaves entries_ empty and scriptRead_ false.
  if (!script) return;
  scriptRead_ = true;
  // folder keeps its trailing separator, so "data/app.rc" gives "data/" and a file path is joined
  // by plain concatenation. A script path with no separator leaves file paths as written.
  const size_t slash = scriptPath.find_last_of("/\\");
  const std::string folder =
      slash == std::string::npos ? std::string() : scriptPath.substr(0, slash + 1);

  uint16_t language = 0x0409;
  int depth = 0;
  std::string line;
  while (std::getline(script, line)) {
    const auto tokens = tokenize(line);
    // A '#' line is skipped before block tracking, so a preprocessor line never changes depth.
    if (tokens.empty() || tokens[0].text[0] == '#') continue;
    const std::string& first = tokens[0].text;
    if (first == "BEGIN" || first == "{") {
      ++depth;
      continue;
    }
    if (first == "END" || first == "}") {
      --depth;
      continue;
    }
    // Lines inside any block are ignored, including a LANGUAGE statement there, so it does not
    // change the language of later resource lines.
    if (depth > 0) continue;
    if (first == "LANGUAGE" && tokens.size() == 4 && isNumber(tokens[1].text) &&
        tokens[2].kind == Token::Comma && isNumber(tokens[3].text)) {
      // The value is packed as a Windows LANGID, sublanguage above the low 10 bits. "LANGUAGE 7,
      // 1" gives (1 << 10) | 7 = 0x0407.
      const unsigned long primary = std::strtoul(tokens[1].text.c_str(), nullptr, 0);
      const unsigned long sub = std::strtoul(tokens[3].text.c_str(), nullptr, 0);
      language = uint16_t((sub << 10) | (primary & 0x3FF));
      continue;
    }
    // A line counts as a resource line only with exactly name, type and quoted file; any extra
    // token makes it skipped.
    if (tokens.size() == 3 && tokens[0].kind == Token::Word && tokens[1].kind == Token::Word &&
        tokens[2].kind == Token::Quoted) {
      Entry entry;
      entry.type = upperAscii(fromUtf8(tokens[1].text));
      // A numeric name is rewritten in decimal, so "0x10" and "16" both become "#16".
      entry.name = isNumber(first) ? u"#" + decimalText(std::strtol(first.c_str(), nullptr, 0))
                                   : upperAscii(fromUtf8(first));
      entry.language = language;
      entry.path = folder + tokens[2].text;
      entries_.push_back(std::move(entry));
    }
  }
  // Equal names must be adjacent for enumerateNames, and languages must ascend so that find's
  // first match is the lowest language. The stable sort keeps script order for exact duplicates,
  // so the earlier line wins.
  std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    if (a.type != b.type) return a.type < b.type;
    if (a.name != b.name) return nameOrder(a.name, b.name);
    return a.language < b.language;
  });
}

ResourceBytes DataFolderResources::bytesOf(Entry& entry) {
  // read is set before opening, so a missing file is tried only once; later calls return an empty
  // ResourceBytes without touching the disk.
  if (!entry.read) {
    entry.read = true;
    std::ifstream file(entry.path, std::ios::binary);
    if (file) {
      entry.bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
      entry.exists = true;
    }
  }
  ResourceBytes bytes;
  if (entry.exists) {
    // An empty file still exists; give it a valid pointer.
    static const uint8_t kNothing = 0;
    // entries_ is never resized after construction, so this pointer stays valid for the object's
    // lifetime.
    bytes.data = entry.bytes.empty() ? &kNothing : entry.bytes.data();
    bytes.size = entry.bytes.size();
  }
  return bytes;
}

ResourceBytes DataFolderResources::find(const std::u16string& type, const std::u16string& name) {
  // Names compare exactly after folding, so a numeric name must be asked for as "#" plus decimal
  // digits.
  const std::u16string wantedType = upperAscii(type), wantedName = upperAscii(name);
  for (auto& entry : entries_)
    if (entry.type == wantedType && entry.name == wantedName) return bytesOf(entry);
  return ResourceBytes();
}

void DataFolderResources::enumerateNames(const std::u16string& type,
                                         const std::function<bool(const std::u16string&)>& onName) {
  const std::u16string wantedType = upperAscii(type);
  const std::u16string* previous = nullptr;
  for (const auto& entry : entries_) {
    if (entry.type != wantedType) continue;
    // Because of the sort, comparing with the previous matching entry is enough. previous points
    // into entries_, which this loop does not change.
    if (previous && *previous == entry.name) continue;  // one call per name, not per language
    previous = &entry.name;
    if (!onName(entry.name)) return;
  }
}

void DataFolderResources::enumerateLanguages(const std::u16string& type, const std::u16string& name,
                                             const std::function<bool(uint16_t)>& onLanguage) {
  // Languages arrive in ascending order; a false return from onLanguage stops the walk.
  const std::u16string wantedType = upperAscii(type), wantedName = upperAscii(name);
  for (const auto& entry : entries_)
    if (entry.type == wantedType && entry.name == wantedName && !onLanguage(entry.language)) return;
}

}  // namespace vorunda
