// The shipped resources read from the data folder, for the native tests.
#pragma once

#include <string>

#include "resources/resource_ini.h"
#include "support/data_folder_resources.h"

namespace vorunda {

inline DataFolderResources& shippedResources() {
  static DataFolderResources resources(VORUNDA_DATA_DIR "/vorunda.rc");
  return resources;
}

inline std::u16string shippedText(const std::u16string& type, const std::u16string& name) {
  return loadUtf16Resource(shippedResources(), type, name);
}

// `text` with the first line that starts with `lineStart` removed (up to and including
// its CR LF); the text unchanged when there is none.
inline std::u16string withoutLine(std::u16string text, std::u16string_view lineStart) {
  size_t at = text.find(u"\r\n" + std::u16string(lineStart));
  if (at == std::u16string::npos) return text;
  size_t end = text.find(u"\r\n", at + 2);
  text.erase(at, (end == std::u16string::npos ? text.size() : end) - at);
  return text;
}

// `text` with the first occurrence of `from` replaced by `to`.
inline std::u16string replaced(std::u16string text, std::u16string_view from,
                               std::u16string_view to) {
  size_t at = text.find(from);
  if (at != std::u16string::npos) text.replace(at, from.size(), to);
  return text;
}

}  // namespace vorunda
