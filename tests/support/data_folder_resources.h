// ModuleResources read from the files that the resource script names, so that native tests
// load exactly the data the executable embeds, and a Windows test can compare the
// embedded copy with its source. Test support only: the program reads its own module.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/module_resources.h"

namespace vorunda {

// The script is read for its plain resource lines only:
//   LANGUAGE primary, sublanguage        (numbers; applies to the lines that follow)
//   NAME TYPE "file"                     (a file relative to the script's folder)
// Everything else (preprocessor lines, comments, blocks between BEGIN and END, other
// statements) is skipped. Before the first LANGUAGE line the language is 0x0409, as
// the resource compiler assumes. Names and types compare as Windows compares them, with
// A to Z folded; a numeric name is reported as "#123".
//
// Enumeration follows the order Windows keeps in a module: names in ascending order of
// their upper-case text, then numeric names in ascending order, and the languages of a
// name in ascending order. `find` without a language takes a name's lowest language.
// Files are read on first use and kept for the object's lifetime; a file that cannot be
// read is a resource that does not exist.
class DataFolderResources final : public ModuleResources {
 public:
  explicit DataFolderResources(const std::string& scriptPath);

  // False when the script could not be read (every lookup then finds nothing).
  bool scriptRead() const { return scriptRead_; }

  ResourceBytes find(const std::u16string& type, const std::u16string& name) override;
  void enumerateNames(const std::u16string& type,
                      const std::function<bool(const std::u16string& name)>& onName) override;
  void enumerateLanguages(const std::u16string& type, const std::u16string& name,
                          const std::function<bool(uint16_t language)>& onLanguage) override;

 private:
  struct Entry {
    std::u16string type;  // upper case
    std::u16string name;  // upper case, or "#123"
    uint16_t language = 0;
    std::string path;
    bool read = false;
    std::vector<uint8_t> bytes;
    bool exists = false;
  };

  ResourceBytes bytesOf(Entry& entry);

  bool scriptRead_ = false;
  std::vector<Entry> entries_;  // in enumeration order
};

}  // namespace vorunda
