// The Save dialog, the log file and its opening.
#include "ui/scan_log_file.h"

#include <commdlg.h>

#include "utils/app_settings.h"
#include "platform/date_time_format.h"
#include "platform/file_writer.h"
#include "utils/placeholders.h"
#include "utils/text.h"
#include "platform/win32/wide.h"
#include "reports/scan_log.h"
#include "resources/ui_strings.h"

namespace vorunda {

// The buffer is zeroed and at most 259 characters are copied, because copy adds no terminator; the
// last slot keeps it. The filter's pairs end with the literal's own trailing null, which gives the
// double terminator. nFilterIndex is 1-based, selecting the .log pair. On cancel or error
// GetSaveFileNameW returns false and `path` is left untouched.
bool askScanLogPath(HWND owner, const std::u16string& defaultName, const std::u16string& title,
                    std::u16string& path) {
  static const wchar_t kFilter[] = L"Log File (*.log)\0*.log\0All Files (*.*)\0*.*\0";
  wchar_t file[260] = {};
  defaultName.copy(reinterpret_cast<char16_t*>(file), 259);

  OPENFILENAMEW dialog;
  ZeroMemory(&dialog, sizeof dialog);
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = kFilter;
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file;
  dialog.nMaxFile = 260;
  dialog.lpstrTitle = wide(title);
  dialog.Flags = OFN_OVERWRITEPROMPT;
  dialog.lpstrDefExt = L"log";
  if (!GetSaveFileNameW(&dialog)) return false;
  path = utf16(file);
  return true;
}

// On failure the message is the path, then a blank line and the reason when there is one. `open`
// runs only after a successful write, and only when it holds a target.
bool writeScanLogFile(HWND owner, const std::u16string& path, const std::u16string& text,
                      const std::u16string& caption, const OpenFile& open) {
  const std::string bytes = utf16leBytes(text);
  std::u16string reason;
  if (!writeWholeFile(path, bytes.data(), bytes.size(), reason)) {
    // The user asked for a log: say that it was not written rather than open nothing.
    std::u16string message = path;
    if (!reason.empty()) message += u"\r\n\r\n" + reason;
    MessageBoxW(owner, wide(message), wide(caption), MB_OK | MB_ICONERROR);
    return false;
  }
  if (open) open(path);
  return true;
}

// The log text is built only after the dialog is confirmed, so a cancel costs nothing. The
// dialog's title fills the [log] Title with lastUpdateText.
void saveScanLog(HWND owner, const AppSettings& settings, const UiStrings& strings,
                 const ScanResults& results, const OpenFile& open) {
  std::u16string path;
  if (!askScanLogPath(owner, defaultLogFileName(results.scanStartTime),
                      formatText(strings.log.title, settings.lastUpdateText), path))
    return;
  const std::u16string text =
      scanLogText(strings, settings, results, systemDateTimeFormat());
  writeScanLogFile(owner, path, text, strings.scanner.windowTitle, open);
}

}  // namespace vorunda
