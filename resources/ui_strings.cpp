// UiStrings: the table of entries, the language fallback and the choice of the table.
#include "resources/ui_strings.h"

#include "resources/resource_ini.h"

namespace vorunda {

// The header's extern declaration is included above, so these const arrays keep external linkage
// and other files can use them.
const char16_t kStringDataType[] = u"STRING_DATA";
const char16_t kEnglishStringsName[] = u"IDR_EN_US_STRINGS";

namespace {

// Once this many names are gathered, later names are passed over, but the enumeration still runs
// to its end.
constexpr size_t kMaxTables = 1024;
// The low 10 bits of a language id compare only the primary language. For example, 0x0C0A & 0x3FF
// and 0x040A & 0x3FF both give 0x00A.
constexpr uint16_t kPrimaryLanguageMask = 0x3FF;
constexpr uint16_t kEnglish = 0x09;

// An entry of the table; the section's name is also its member in UiStrings.
#define VORUNDA_UI_STRING(section, keyName, member)                                             \
  UiStringKey {                                                                                 \
    u"" #section, u"" keyName, [](UiStrings& s) -> std::u16string& { return s.section.member; } \
  }

// Reads every entry that `text` has into `strings`; entries it lacks keep their value.
void readTable(std::u16string_view text, UiStrings& strings) {
  // Each entry's field function returns a reference into `strings`, so readValue writes straight
  // into the member. Entries are read in the order of uiStringKeys.
  for (const auto& entry : uiStringKeys())
    readValue(text, entry.section, entry.key, entry.field(strings));
}

}  // namespace

const std::vector<UiStringKey>& uiStringKeys() {
  // A function-local static is built once, on the first call, and C++ makes that initialisation
  // thread-safe. Every later call returns the same vector. The macro turns the section token into
  // a UTF-16 literal and also uses it as the member name, so a section without a matching
  // UiStrings member does not compile.
  static const std::vector<UiStringKey> keys = {
      VORUNDA_UI_STRING(update, "Title", title),
      VORUNDA_UI_STRING(update, "Line1", line1),
      VORUNDA_UI_STRING(update, "Line2", line2),
      VORUNDA_UI_STRING(update, "Yes", yes),
      VORUNDA_UI_STRING(update, "No", no),
      VORUNDA_UI_STRING(connection, "Title", title),
      VORUNDA_UI_STRING(connection, "Line1", line1),
      VORUNDA_UI_STRING(connection, "Line2", line2),
      VORUNDA_UI_STRING(connection, "Ok", ok),
      VORUNDA_UI_STRING(connection, "Retry", retry),
      VORUNDA_UI_STRING(startup, "Title", title),
      VORUNDA_UI_STRING(startup, "Connecting", connecting),
      VORUNDA_UI_STRING(startup, "Cancel", cancel),
      VORUNDA_UI_STRING(scanner, "WindowTitle", windowTitle),
      VORUNDA_UI_STRING(scanner, "CopyrightText", copyrightText),
      VORUNDA_UI_STRING(scanner, "CopyrightUrl", copyrightUrl),
      VORUNDA_UI_STRING(scanner, "WebsiteUrl", websiteUrl),
      VORUNDA_UI_STRING(scanner, "Help", help),
      VORUNDA_UI_STRING(scanner, "Attention1", attention1),
      VORUNDA_UI_STRING(scanner, "Attention2", attention2),
      VORUNDA_UI_STRING(scanner, "ProcessesScanned", processesScanned),
      VORUNDA_UI_STRING(scanner, "TracesScanned", tracesScanned),
      VORUNDA_UI_STRING(scanner, "ObjectsDetected", objectsDetected),
      VORUNDA_UI_STRING(scanner, "Scanning", scanning),
      VORUNDA_UI_STRING(scanner, "Finished", finished),
      VORUNDA_UI_STRING(scanner, "SaveLog", saveLog),
      VORUNDA_UI_STRING(scanner, "Diagnosis", diagnosis),
      VORUNDA_UI_STRING(scanner, "Details", details),
      VORUNDA_UI_STRING(scanner, "ViewDetails", viewDetails),
      VORUNDA_UI_STRING(scanner, "File1", file1),
      VORUNDA_UI_STRING(scanner, "File2", file2),
      VORUNDA_UI_STRING(scanner, "Trace1", trace1),
      VORUNDA_UI_STRING(scanner, "Trace2", trace2),
      VORUNDA_UI_STRING(scanner, "RiskHigh", riskHigh),
      VORUNDA_UI_STRING(scanner, "RiskMedium", riskMedium),
      VORUNDA_UI_STRING(scanner, "RiskLow", riskLow),
      VORUNDA_UI_STRING(scanner, "RiskUnknown", riskUnknown),
      VORUNDA_UI_STRING(scanner, "InfoInfected", infoInfected),
      VORUNDA_UI_STRING(scanner, "InfoClean", infoClean),
      VORUNDA_UI_STRING(scanner, "Next", next),
      VORUNDA_UI_STRING(scanner, "Previous", previous),
      VORUNDA_UI_STRING(scanner, "OnlineLookup", onlineLookup),
      VORUNDA_UI_STRING(scanner, "Start", start),
      VORUNDA_UI_STRING(scanner, "LicenseAgreement", licenseAgreement),
      VORUNDA_UI_STRING(scanner, "BuyNow", buyNow),
      VORUNDA_UI_STRING(scanner, "Close", close),
      VORUNDA_UI_STRING(scanner, "Minimize", minimize),
      VORUNDA_UI_STRING(scanner, "Incomplete", incomplete),
      VORUNDA_UI_STRING(scanner, "WaitingForReply", waitingForReply),
      VORUNDA_UI_STRING(scanner, "IncompleteWarning", incompleteWarning),
      VORUNDA_UI_STRING(scanner, "InfoIncomplete", infoIncomplete),
      VORUNDA_UI_STRING(scanner, "InfoIncompleteInfected", infoIncompleteInfected),
      VORUNDA_UI_STRING(scanner, "CauseTraceDatabase", causeTraceDatabase),
      VORUNDA_UI_STRING(scanner, "CauseNoConnection", causeNoConnection),
      VORUNDA_UI_STRING(scanner, "CauseNotSent", causeNotSent),
      VORUNDA_UI_STRING(scanner, "CauseClosedEarly", causeClosedEarly),
      VORUNDA_UI_STRING(scanner, "CauseReceiveFailed", causeReceiveFailed),
      VORUNDA_UI_STRING(scanner, "CauseTooLarge", causeTooLarge),
      VORUNDA_UI_STRING(scanner, "CauseDeadlinePassed", causeDeadlinePassed),
      VORUNDA_UI_STRING(scanner, "CauseNotLookupReply", causeNotLookupReply),
      VORUNDA_UI_STRING(scanner, "CauseHttpStatus", causeHttpStatus),
      VORUNDA_UI_STRING(exit, "Buy", buy),
      VORUNDA_UI_STRING(exit, "BuyDetails", buyDetails),
      VORUNDA_UI_STRING(exit, "Continue", continueLabel),
      VORUNDA_UI_STRING(exit, "ContinueDetails", continueDetails),
      VORUNDA_UI_STRING(exit, "Rescan", rescan),
      VORUNDA_UI_STRING(exit, "RescanDetails", rescanDetails),
      VORUNDA_UI_STRING(exit, "Exit", exit),
      VORUNDA_UI_STRING(exit, "ExitDetails", exitDetails),
      VORUNDA_UI_STRING(exit, "Next", next),
      VORUNDA_UI_STRING(log, "Title", title),
      VORUNDA_UI_STRING(log, "LastUpdate", lastUpdate),
      VORUNDA_UI_STRING(log, "ScanSettings", scanSettings),
      VORUNDA_UI_STRING(log, "ScanType", scanType),
      VORUNDA_UI_STRING(log, "Objects", objects),
      VORUNDA_UI_STRING(log, "Cleaning", cleaning),
      VORUNDA_UI_STRING(log, "ScanStart", scanStart),
      VORUNDA_UI_STRING(log, "Detected", detected),
      VORUNDA_UI_STRING(log, "Scanned", scanned),
      VORUNDA_UI_STRING(log, "Files", files),
      VORUNDA_UI_STRING(log, "Traces", traces),
      VORUNDA_UI_STRING(log, "Cookies", cookies),
      VORUNDA_UI_STRING(log, "Processes", processes),
      VORUNDA_UI_STRING(log, "Found", found),
      VORUNDA_UI_STRING(log, "RegistryKeys", registryKeys),
      VORUNDA_UI_STRING(log, "ScanEnd", scanEnd),
      VORUNDA_UI_STRING(log, "ScanTime", scanTime),
      VORUNDA_UI_STRING(log, "Incomplete", incomplete),
      VORUNDA_UI_STRING(log, "LogFileFilter", logFileFilter),
      VORUNDA_UI_STRING(log, "AllFilesFilter", allFilesFilter),
  };
  return keys;
}

void loadUiStrings(ModuleResources& resources, uint16_t langId, UiStrings& strings) {
  // The English table is read unconditionally and first, so a localized table that lacks some keys
  // still leaves English text for them.
  readTable(loadUtf16Resource(resources, kStringDataType, kEnglishStringsName), strings);
  // With langId 0x0409, 0x0409 & 0x3FF equals kEnglish, so only the English table is read.
  if ((langId & kPrimaryLanguageMask) == kEnglish) return;
  std::u16string name;
  // When no table matches, `strings` keeps the English text already read.
  if (!findStringsResource(resources, langId, name)) return;
  readTable(loadUtf16Resource(resources, kStringDataType, name), strings);
}

bool findStringsResource(ModuleResources& resources, uint16_t langId, std::u16string& name) {
  struct Table {
    std::u16string name;
    bool hasLanguage = false;
    uint16_t language = 0;
  };
  std::vector<Table> tables;
  // All names are collected before any language is asked for. The callback returns true whether or
  // not it keeps a name.
  resources.enumerateNames(kStringDataType, [&](const std::u16string& found) {
    if (tables.size() < kMaxTables && found.size() <= kMaxName) tables.push_back({found});
    return true;
  });
  for (auto& table : tables) {
    // A name for which no language is reported keeps hasLanguage false, so neither pass below can
    // choose it.
    resources.enumerateLanguages(kStringDataType, table.name, [&](uint16_t language) {
      table.hasLanguage = true;
      table.language = language;
      return true;
    });
  }
  // The exact pass runs over every table before the primary-language pass. For example, with
  // tables A (0x0C0A) and B (0x040A) and langId 0x040A, B is chosen even though A comes first and
  // shares the primary language.
  for (const auto& table : tables) {
    if (table.hasLanguage && table.language == langId) {
      name = table.name;
      return true;
    }
  }
  // Among several tables sharing the primary language, the first in enumeration order wins.
  for (const auto& table : tables) {
    if (table.hasLanguage &&
        (table.language & kPrimaryLanguageMask) == (langId & kPrimaryLanguageMask)) {
      name = table.name;
      return true;
    }
  }
  return false;
}

namespace {

// The two CR LF pairs end the first line and add an empty one. For example, "A" and "B" give
// "A\r\n\r\nB".
std::u16string twoLinePrompt(const std::u16string& line1, const std::u16string& line2) {
  return line1 + u"\r\n\r\n" + line2;
}

}  // namespace

// The second paragraph of the connection prompt is `retry`, not `line2`.
std::u16string promptText(const UiStrings::Connection& connection) {
  return twoLinePrompt(connection.line1, connection.retry);
}

// The update prompt joins its own line1 and line2.
std::u16string promptText(const UiStrings::Update& update) {
  return twoLinePrompt(update.line1, update.line2);
}

}  // namespace vorunda
