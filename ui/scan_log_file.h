// The save-log link's work: the Save dialog, writing the log file and opening it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "scan_thread/scan_thread.h"

namespace vorunda {

// Opens a saved file with the application registered for it (the shell's "open").
using OpenFile = std::function<void(const std::u16string& path)>;

// The Save dialog: owner `owner`, the filters "Log File (*.log)" (selected) and
// "All Files (*.*)", `defaultName` in the name box, `title`, the overwrite prompt and
// the default extension "log". True with the chosen path when the user confirms.
bool askScanLogPath(HWND owner, const std::u16string& defaultName, const std::u16string& title,
                    std::u16string& path);

// Writes `text` to `path` as UTF-16LE without a byte-order mark and opens the file with
// `open`. When the file cannot be written, a message box owned by `owner` (caption
// `caption`, error icon) names the path and the system's reason, and nothing is opened.
// True when the file was written.
bool writeScanLogFile(HWND owner, const std::u16string& path, const std::u16string& text,
                      const std::u16string& caption, const OpenFile& open);

// The click of the save-log link: the Save dialog proposing scan_yyMMdd-HHmmss.log of the
// scan's start, titled with the [log] Title and the last update; on confirmation the log
// of `results` in the interface language of `strings` is written and opened.
void saveScanLog(HWND owner, const AppSettings& settings, const UiStrings& strings,
                 const ScanResults& results, const OpenFile& open);

}  // namespace vorunda
