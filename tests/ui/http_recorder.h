// The window tests' stand-in for the browser: while an HttpRecorder lives, the http
// scheme's open command runs link_recorder.exe (built beside the test program), which
// appends a line "STAMP ADDRESS" to the record file for every address opened; the old
// command is put back afterwards.
#pragma once

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vorunda {

class HttpRecorder {
 public:
  // The record file is `name` in the temp folder, emptied.
  explicit HttpRecorder(const wchar_t* name) {
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_,
                    nullptr);
    wchar_t old[1024] = {};
    DWORD size = sizeof old - sizeof(wchar_t);
    hadOld_ = RegQueryValueExW(key_, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(old),
                               &size) == ERROR_SUCCESS;
    if (hadOld_) old_ = old;
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    record = std::wstring(temp) + name;
    DeleteFileW(record.c_str());
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring folder(self);
    folder.resize(folder.find_last_of(L'\\') + 1);
    const std::wstring command =
        L"\"" + folder + L"link_recorder.exe\" \"" + record + L"\" \"%1\"";
    RegSetValueExW(key_, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                   DWORD((command.size() + 1) * sizeof(wchar_t)));
  }
  ~HttpRecorder() {
    if (hadOld_)
      RegSetValueExW(key_, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(old_.c_str()),
                     DWORD((old_.size() + 1) * sizeof(wchar_t)));
    else
      RegDeleteValueW(key_, nullptr);
    RegCloseKey(key_);
    DeleteFileW(record.c_str());
  }
  HttpRecorder(const HttpRecorder&) = delete;
  HttpRecorder& operator=(const HttpRecorder&) = delete;

  std::wstring record;

 private:
  static constexpr const wchar_t* kKey = L"Software\\Classes\\http\\shell\\open\\command";
  HKEY key_ = nullptr;
  bool hadOld_ = false;
  std::wstring old_;
};

// One opened address: the system time the recorder started (100-nanosecond units) and
// the address.
struct RecordedLink {
  unsigned long long stamp;
  std::string address;
};

// The links in the record file, waiting up to ten seconds for `count` of them.
inline std::vector<RecordedLink> recordedLinks(const std::wstring& record, size_t count) {
  std::vector<RecordedLink> links;
  for (int i = 0; i < 100 && links.size() < count; ++i) {
    Sleep(100);
    links.clear();
    std::ifstream file(record.c_str());
    std::string line;
    while (std::getline(file, line)) {
      std::istringstream fields(line);
      RecordedLink link;
      if (fields >> link.stamp >> link.address) links.push_back(link);
    }
  }
  return links;
}

}  // namespace vorunda
