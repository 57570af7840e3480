// A ModuleResources double holding resources in memory, in the order they are added,
// and counting the calls the language search makes.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/module_resources.h"
#include "utils/text.h"

namespace vorunda {

class MemoryResources final : public ModuleResources {
 public:
  // Adds a resource; the same type and name may be added with several languages, which
  // are then reported in the order added.
  void add(const std::u16string& type, const std::u16string& name, uint16_t language,
           std::vector<uint8_t> bytes) {
    entries_.push_back({type, name, language, std::move(bytes)});
  }

  // UTF-16LE bytes of `text`.
  static std::vector<uint8_t> utf16le(std::u16string_view text) {
    std::vector<uint8_t> bytes;
    for (char16_t c : text) {
      bytes.push_back(uint8_t(c & 0xFF));
      bytes.push_back(uint8_t(c >> 8));
    }
    return bytes;
  }

  void addText(const std::u16string& type, const std::u16string& name, uint16_t language,
               std::u16string_view text) {
    add(type, name, language, utf16le(text));
  }

  ResourceBytes find(const std::u16string& type, const std::u16string& name) override {
    for (auto& e : entries_)
      if (equalsIgnoreAsciiCase(e.type, type) && equalsIgnoreAsciiCase(e.name, name))
        return {e.bytes.data(), e.bytes.size()};
    return {};
  }

  void enumerateNames(const std::u16string& type,
                      const std::function<bool(const std::u16string&)>& onName) override {
    ++nameEnumerations;
    std::set<std::u16string> seen;
    for (auto& e : entries_) {
      if (!equalsIgnoreAsciiCase(e.type, type) || !seen.insert(e.name).second) continue;
      if (!onName(e.name)) return;
    }
  }

  void enumerateLanguages(const std::u16string& type, const std::u16string& name,
                          const std::function<bool(uint16_t)>& onLanguage) override {
    ++languageEnumerations;
    for (auto& e : entries_)
      if (equalsIgnoreAsciiCase(e.type, type) && equalsIgnoreAsciiCase(e.name, name) &&
          !onLanguage(e.language))
        return;
  }

  int nameEnumerations = 0;
  int languageEnumerations = 0;

 private:
  struct Entry {
    std::u16string type, name;
    uint16_t language;
    std::vector<uint8_t> bytes;
  };
  std::vector<Entry> entries_;
};

}  // namespace vorunda
