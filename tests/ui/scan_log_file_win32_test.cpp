// The save-log link's Save dialog, file and failure message under Wine, driven from a
// helper thread that finds the dialogs by their captions.
#include <windows.h>
#include <commdlg.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/module_resources.h"
#include "resources/ui_strings.h"
#include "utils/app_settings.h"
#include "utils/text.h"
#include "ui/scan_log_file.h"

namespace vorunda {
namespace {

const wchar_t* w(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }
std::u16string u(const wchar_t* text) { return reinterpret_cast<const char16_t*>(text); }

// A dialog box (class #32770) with this caption, waited for up to ten seconds.
HWND waitForDialog(const std::u16string& caption) {
  for (int i = 0; i < 1000; ++i) {
    if (HWND box = FindWindowW(L"#32770", w(caption))) return box;
    Sleep(10);
  }
  return nullptr;
}

std::u16string itemText(HWND dialog, int id) {
  wchar_t text[1024] = {};
  GetDlgItemTextW(dialog, id, text, 1024);
  return u(text);
}

// The file-name box of the Save dialog: the combo box of the newer layout, or the edit of
// the older one.
constexpr int kFileNameCombo = 0x47C, kFileNameEdit = 0x480, kFilterCombo = 0x470;
int fileNameBox(HWND dialog) { return GetDlgItem(dialog, kFileNameCombo) ? kFileNameCombo : kFileNameEdit; }

std::u16string tempFolder() {
  wchar_t folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  std::u16string path = u(folder) + u"vorunda-log-test\\";
  CreateDirectoryW(w(path), nullptr);
  return path;
}

std::string fileBytes(const std::u16string& path) {
  std::ifstream file(reinterpret_cast<const wchar_t*>(path.c_str()), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void pauseForScreenshot() {
  wchar_t value[16] = {};
  if (GetEnvironmentVariableW(L"VORUNDA_SCREENSHOT_PAUSE", value, 16)) Sleep(_wtoi(value));
}

const std::u16string kTitle = u"Vorunda - Version 19/03/2010 23:16:44";
const LogFileTypes kEnglishTypes = {u"Log File (*.log)", u"All Files (*.*)"};

// What the helper saw in the dialog.
struct DialogSeen {
  std::u16string proposedName;
  std::vector<std::u16string> filters;
  int selectedFilter = -1;
  bool overwritePrompt = false;
};

// Runs the Save dialog on this thread while a helper reads it, types `typed` into the
// name box and confirms; when the file exists it answers the overwrite prompt with Yes.
bool runDialog(const std::u16string& proposed, const std::u16string& typed,
               std::u16string& path, DialogSeen& seen) {
  std::thread helper([&] {
    HWND dialog = waitForDialog(kTitle);
    if (!dialog) return;
    pauseForScreenshot();
    seen.proposedName = itemText(dialog, fileNameBox(dialog));
    HWND filters = GetDlgItem(dialog, kFilterCombo);
    const int count = int(SendMessageW(filters, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      wchar_t text[256] = {};
      SendMessageW(filters, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      seen.filters.push_back(u(text));
    }
    seen.selectedFilter = int(SendMessageW(filters, CB_GETCURSEL, 0, 0));
    SetDlgItemTextW(dialog, fileNameBox(dialog), w(typed));
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    // An overwrite prompt is a second dialog box with the same caption.
    for (int i = 0; i < 200 && IsWindow(dialog); ++i) {
      HWND box = FindWindowExW(nullptr, nullptr, L"#32770", w(kTitle));
      while (box && box == dialog) box = FindWindowExW(nullptr, box, L"#32770", w(kTitle));
      if (box) {
        seen.overwritePrompt = true;
        pauseForScreenshot();
        PostMessageW(box, WM_COMMAND, IDYES, 0);
        break;
      }
      Sleep(10);
    }
  });
  const bool confirmed = askScanLogPath(nullptr, proposed, kTitle, kEnglishTypes, path);
  if (!confirmed) ADD_FAILURE() << "dialog error " << CommDlgExtendedError();
  helper.join();
  return confirmed;
}

TEST(ScanLogFileWin32, SaveDialogProposesNameFiltersAndExtension) {
  const std::u16string folder = tempFolder();
  DeleteFileW(w(folder + u"chosen.log"));
  std::u16string path;
  DialogSeen seen;
  ASSERT_TRUE(runDialog(u"scan_100319-231644.log", folder + u"chosen", path, seen));
  EXPECT_EQ(seen.proposedName, u"scan_100319-231644.log");
  EXPECT_EQ(seen.filters, (std::vector<std::u16string>{u"Log File (*.log)", u"All Files (*.*)"}));
  EXPECT_EQ(seen.selectedFilter, 0);
  EXPECT_FALSE(seen.overwritePrompt);
  EXPECT_EQ(toUtf8(path), toUtf8(folder + u"chosen.log")) << "the default extension is added";
}

// Saving twice to one name asks before overwriting, then the file holds the new log only.
TEST(ScanLogFileWin32, SecondSaveAsksAndReplaces) {
  const std::u16string folder = tempFolder();
  const std::u16string target = folder + u"twice.log";
  DeleteFileW(w(target));
  std::vector<std::u16string> opened;
  auto open = [&](const std::u16string& p) { opened.push_back(p); };

  std::u16string path;
  DialogSeen first;
  ASSERT_TRUE(runDialog(u"scan_100319-231644.log", target, path, first));
  EXPECT_FALSE(first.overwritePrompt);
  const std::u16string longLog = u"first log, longer than the second\r\n";
  ASSERT_TRUE(writeScanLogFile(nullptr, path, longLog, u"Vorunda", open));
  EXPECT_EQ(fileBytes(target), utf16leBytes(longLog));

  DialogSeen second;
  ASSERT_TRUE(runDialog(u"scan_100319-231644.log", target, path, second));
  EXPECT_TRUE(second.overwritePrompt);
  const std::u16string shortLog = u"second\u00e9\r\n";
  ASSERT_TRUE(writeScanLogFile(nullptr, path, shortLog, u"Vorunda", open));
  const std::string bytes = fileBytes(target);
  EXPECT_EQ(bytes, utf16leBytes(shortLog));
  EXPECT_EQ(bytes.substr(0, 2), std::string("s\0", 2)) << "no byte-order mark";
  EXPECT_EQ(opened, (std::vector<std::u16string>{target, target}));
}

TEST(ScanLogFileWin32, CancelWritesNothing) {
  std::thread helper([] {
    if (HWND dialog = waitForDialog(kTitle)) PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  std::u16string path = u"untouched";
  EXPECT_FALSE(askScanLogPath(nullptr, u"scan_100319-231644.log", kTitle, kEnglishTypes, path));
  helper.join();
  EXPECT_EQ(path, u"untouched");
}

// The save-log link's dialog in each interface language: the title from the [log] words
// with the last update, the file types named in the language of the tables embedded here.
// Cancelled, so nothing is written or opened.
TEST(ScanLogFileWin32, SaveLogDialogSpeaksTheInterfaceLanguage) {
  const struct {
    const char* name;
    uint16_t langId;
    const char* logFiles;
    const char* allFiles;
  } cases[] = {
      {"english", 0x0409, "Log File (*.log)", "All Files (*.*)"},
      {"german", 0x0407, "Protokolldatei (*.log)", "Alle Dateien (*.*)"},
      {"french", 0x040C, "Fichier journal (*.log)", "Tous les fichiers (*.*)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UiStrings strings;
    loadUiStrings(ownModuleResources(), c.langId, strings);
    AppSettings settings;
    settings.langId = c.langId;
    settings.lastUpdateText = u"13.12.2026 09:30:00";
    const std::u16string title = u"Vorunda - Version 13.12.2026 09:30:00";
    DialogSeen seen;
    std::thread helper([&] {
      HWND dialog = waitForDialog(title);
      if (!dialog) return;
      pauseForScreenshot();
      HWND filters = GetDlgItem(dialog, kFilterCombo);
      const int count = int(SendMessageW(filters, CB_GETCOUNT, 0, 0));
      for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        SendMessageW(filters, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        seen.filters.push_back(u(text));
      }
      seen.selectedFilter = int(SendMessageW(filters, CB_GETCURSEL, 0, 0));
      seen.proposedName = itemText(dialog, fileNameBox(dialog));
      PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    ScanResults results;
    results.scanStartTime.year = 2026;
    results.scanStartTime.month = 12;
    results.scanStartTime.day = 13;
    results.scanStartTime.hour = 9;
    results.scanStartTime.minute = 30;
    results.scanStartTime.second = 5;
    int opens = 0;
    saveScanLog(nullptr, settings, strings, results, [&](const std::u16string&) { ++opens; });
    helper.join();
    ASSERT_EQ(seen.filters.size(), 2u) << "no dialog titled " << toUtf8(title);
    EXPECT_EQ(toUtf8(seen.filters[0]), c.logFiles);
    EXPECT_EQ(toUtf8(seen.filters[1]), c.allFiles);
    EXPECT_EQ(seen.selectedFilter, 0);
    EXPECT_EQ(toUtf8(seen.proposedName), "scan_261213-093005.log");
    EXPECT_EQ(opens, 0);
  }
}

// A file that cannot be written is reported with its path and the system's reason, and
// nothing is opened.
TEST(ScanLogFileWin32, UnwritableFileIsReported) {
  const std::u16string path = tempFolder() + u"no such folder\\scan.log";
  const std::u16string caption = u"Vorunda log test";
  std::u16string shown;
  std::thread helper([&] {
    HWND box = waitForDialog(caption);
    if (!box) return;
    pauseForScreenshot();
    shown = itemText(box, 0xFFFF);  // a message box's text
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  });
  int opens = 0;
  EXPECT_FALSE(writeScanLogFile(nullptr, path, u"log\r\n", caption,
                                [&](const std::u16string&) { ++opens; }));
  helper.join();
  EXPECT_EQ(opens, 0);
  ASSERT_FALSE(shown.empty()) << "a message box appeared";
  EXPECT_EQ(shown.substr(0, path.size()), path);
  EXPECT_GT(shown.size(), path.size() + 4) << "the reason follows the path: " << toUtf8(shown);
}

}  // namespace
}  // namespace vorunda
