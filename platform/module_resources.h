// The resources embedded in the program's own module: find one by type, name and
// language, and enumerate the names and languages of a type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace vorunda {

// A resource's bytes, valid for the life of the process (a mapped module image on
// Windows, a loaded file natively). data is null and size 0 when not found.
struct ResourceBytes {
  const uint8_t* data = nullptr;
  size_t size = 0;
};

class ModuleResources {
 public:
  virtual ~ModuleResources() = default;

  // FindResourceW (language neutral, the system picks the language) + LoadResource +
  // SizeofResource + LockResource on the program's own module.
  virtual ResourceBytes find(const std::u16string& type, const std::u16string& name) = 0;

  // EnumResourceNamesW over `type`; the callback returns false to stop.
  virtual void enumerateNames(const std::u16string& type,
                              const std::function<bool(const std::u16string& name)>& onName) = 0;

  // EnumResourceLanguagesW over `type` and `name`; the callback returns false to stop.
  virtual void enumerateLanguages(const std::u16string& type, const std::u16string& name,
                                  const std::function<bool(uint16_t language)>& onLanguage) = 0;
};

// The running program's own module (Windows only).
ModuleResources& ownModuleResources();

}  // namespace vorunda
