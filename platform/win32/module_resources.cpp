// ModuleResources over the program's own module with the Win32 resource calls.
#include <windows.h>

#include "platform/module_resources.h"
#include "platform/win32/wide.h"

namespace vorunda {
namespace {

// A null module means the program's own image. The returned pointer refers to resource data inside
// the loaded module and is not copied; it stays empty when the resource is absent or cannot be
// locked.
ResourceBytes load(HRSRC found) {
  ResourceBytes bytes;
  if (!found) return bytes;
  HGLOBAL handle = LoadResource(nullptr, found);
  DWORD size = SizeofResource(nullptr, found);
  const void* data = handle ? LockResource(handle) : nullptr;
  if (!data) return bytes;
  bytes.data = static_cast<const uint8_t*>(data);
  bytes.size = size;
  return bytes;
}

// Integer names are reported in the "#123" form that FindResourceW accepts back.
std::u16string nameText(LPCWSTR name) {
  // Integer ids are told apart from string names by IS_INTRESOURCE. The do-while turns 123 into
  // "#123" and 0 into "#0".
  if (!IS_INTRESOURCE(name)) return utf16(name);
  std::u16string digits;
  unsigned value = unsigned(reinterpret_cast<uintptr_t>(name));
  do {
    digits.insert(digits.begin(), char16_t(u'0' + value % 10));
    value /= 10;
  } while (value);
  return u"#" + digits;
}

struct NameContext {
  // The enumeration calls can carry only a LONG_PTR, so the std::function travels through this
  // struct by pointer; it must outlive the call.
  const std::function<bool(const std::u16string&)>* onName;
};

BOOL CALLBACK onEnumName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) {
  auto* context = reinterpret_cast<NameContext*>(param);
  // Returning FALSE stops the enumeration, so the caller's false ends the walk early.
  return (*context->onName)(nameText(name)) ? TRUE : FALSE;
}

struct LanguageContext {
  const std::function<bool(uint16_t)>* onLanguage;
};

BOOL CALLBACK onEnumLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR param) {
  auto* context = reinterpret_cast<LanguageContext*>(param);
  // Same stop rule as names: the caller's false becomes FALSE.
  return (*context->onLanguage)(language) ? TRUE : FALSE;
}

class Win32ModuleResources final : public ModuleResources {
 public:
  ResourceBytes find(const std::u16string& type, const std::u16string& name) override {
    // FindResourceW takes the name before the type, which is the reverse of this method's
    // parameters; a "#123" name selects integer id 123.
    return load(FindResourceW(nullptr, wide(name), wide(type)));
  }

  void enumerateNames(const std::u16string& type,
                      const std::function<bool(const std::u16string&)>& onName) override {
    NameContext context{&onName};
    // The success result of the enumeration is not passed on; a type with no names simply yields
    // no callbacks.
    EnumResourceNamesW(nullptr, wide(type), onEnumName, reinterpret_cast<LONG_PTR>(&context));
  }

  void enumerateLanguages(const std::u16string& type, const std::u16string& name,
                          const std::function<bool(uint16_t)>& onLanguage) override {
    LanguageContext context{&onLanguage};
    EnumResourceLanguagesW(nullptr, wide(type), wide(name), onEnumLanguage,
                           reinterpret_cast<LONG_PTR>(&context));
  }
};

}  // namespace

ModuleResources& ownModuleResources() {
  static Win32ModuleResources instance;
  return instance;
}

}  // namespace vorunda
