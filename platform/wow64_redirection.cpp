// The file system redirector of a 32-bit process on 64-bit Windows, applied to a path by
// the x86_64 build, which the system does not redirect.
#include "utils/text.h"
#include "platform/wow64.h"

namespace vorunda {
namespace {

// Subfolders of System32 that the redirector leaves alone.
constexpr std::u16string_view kExemptFolders[] = {
    u"catroot", u"catroot2", u"driverstore", u"drivers\\etc", u"logfiles", u"spool",
};

std::u16string_view withoutTrailingBackslash(std::u16string_view folder) {
  while (!folder.empty() && folder.back() == u'\\') folder.remove_suffix(1);
  return folder;
}

// Whether `path` is `folder` itself or lies below it; `rest` is then what follows the
// folder (empty, or starting with its backslash).
bool inFolder(std::u16string_view path, std::u16string_view folder, std::u16string_view& rest) {
  folder = withoutTrailingBackslash(folder);
  if (folder.empty() || path.size() < folder.size()) return false;
  if (!equalsIgnoreAsciiCase(path.substr(0, folder.size()), folder)) return false;
  if (path.size() > folder.size() && path[folder.size()] != u'\\') return false;
  rest = path.substr(folder.size());
  return true;
}

bool exemptFromRedirection(std::u16string_view rest) {
  if (rest.empty()) return false;
  rest.remove_prefix(1);  // the backslash after System32
  for (std::u16string_view exempt : kExemptFolders) {
    std::u16string_view below;
    if (inFolder(rest, exempt, below)) return true;
  }
  return false;
}

std::u16string_view lastName(std::u16string_view folder) {
  folder = withoutTrailingBackslash(folder);
  size_t slash = folder.rfind(u'\\');
  return slash == std::u16string_view::npos ? folder : folder.substr(slash + 1);
}

}  // namespace

std::u16string redirectedPath(const MachineView& view, const std::u16string& path) {
  if (view.systemFolder.empty() || view.wow64Folder.empty()) return path;
  const std::u16string_view wow64Folder = withoutTrailingBackslash(view.wow64Folder);
  std::u16string_view rest;
  if (inFolder(path, view.systemFolder, rest)) {
    if (exemptFromRedirection(rest)) return path;
    return std::u16string(wow64Folder) + std::u16string(rest);
  }
  if (view.windowsFolder.empty()) return path;
  const std::u16string windows(withoutTrailingBackslash(view.windowsFolder));
  if (inFolder(path, windows + u"\\Sysnative", rest))
    return std::u16string(withoutTrailingBackslash(view.systemFolder)) + std::u16string(rest);
  if (inFolder(path, windows + u"\\lastgood\\" + std::u16string(lastName(view.systemFolder)), rest))
    return windows + u"\\lastgood\\" + std::u16string(lastName(wow64Folder)) + std::u16string(rest);
  if (inFolder(path, windows + u"\\regedit.exe", rest) && rest.empty())
    return std::u16string(wow64Folder) + path.substr(windows.size());
  return path;
}

}  // namespace vorunda
