// UiStrings: every text the program shows or writes, read once at start-up from the
// STRING_DATA tables: English first and complete, then the table of the interface
// language laid over it key by key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/module_resources.h"

namespace vorunda {

struct UiStrings {
  struct Update {  // [update]: the prompt offering a newer build
    std::u16string title, line1, line2, yes, no;
  } update;
  struct Connection {  // [connection]: the prompt for a missing connection
    std::u16string title, line1, line2, ok;
    // The prompt's second paragraph as shown: it names the Yes and No buttons, which carry
    // the [update] Yes and No texts.
    std::u16string retry;
  } connection;
  struct Startup {  // [startup]: the small window shown while the program connects
    std::u16string title, connecting, cancel;
  } startup;
  struct Scanner {  // [scanner]: the window and its pages
    std::u16string windowTitle, copyrightText, copyrightUrl, websiteUrl, help;
    std::u16string attention1, attention2, processesScanned, tracesScanned, objectsDetected;
    std::u16string scanning, finished, saveLog, diagnosis, details, viewDetails;
    std::u16string file1, file2, trace1, trace2;
    std::u16string riskHigh, riskMedium, riskLow, riskUnknown;
    std::u16string infoInfected, infoClean, next, previous, onlineLookup, start;
    std::u16string licenseAgreement, buyNow;
    std::u16string close, minimize;  // the names of the window's close and minimize buttons
    // The results page of a scan that could not find out, and the wait for the reply.
    std::u16string incomplete, waitingForReply, incompleteWarning, infoIncomplete,
        infoIncompleteInfected;
    std::u16string causeTraceDatabase, causeNoConnection, causeNotSent, causeClosedEarly,
        causeReceiveFailed, causeTooLarge, causeDeadlinePassed, causeNotLookupReply,
        causeHttpStatus;
  } scanner;
  struct Exit {  // [exit]: the four choices of the exit page
    std::u16string buy, buyDetails, continueLabel, continueDetails, rescan, rescanDetails;
    std::u16string exit, exitDetails, next;
  } exit;
  struct Log {  // [log]: the words of the scan log and of its Save dialog
    std::u16string title, lastUpdate, scanSettings, scanType, objects, cleaning, scanStart;
    std::u16string detected, scanned, files, traces, cookies, processes, found, registryKeys;
    std::u16string scanEnd, scanTime, incomplete;
    std::u16string logFileFilter, allFilesFilter;  // the Save dialog's two file types
  } log;
};

// One entry of the table: where it is read from and which field it fills.
struct UiStringKey {
  const char16_t* section;
  const char16_t* key;
  std::u16string& (*field)(UiStrings&);
};

// The 90 entries in the order they are read.
const std::vector<UiStringKey>& uiStringKeys();

// The resource type and the name of the English table, which is always read first.
extern const char16_t kStringDataType[];
extern const char16_t kEnglishStringsName[];

// Fills `strings` for the interface language `langId`. Every entry is read from the
// English table first (an entry it lacks keeps its value). Unless the primary language
// is English, the table that findStringsResource names is read over it: an entry found
// there replaces the English text, also with an empty value. Nothing is reported.
void loadUiStrings(ModuleResources& resources, uint16_t langId, UiStrings& strings);

// The STRING_DATA table for `langId`: the names are enumerated (at most 1024, each at
// most 259 units; longer ones are passed over), each with the last language reported
// for it. The first name whose language equals `langId` wins; failing that, the first
// whose primary language (low 10 bits) equals that of `langId`. Returns false, `name`
// untouched, when none matches.
bool findStringsResource(ModuleResources& resources, uint16_t langId, std::u16string& name);

// The message of a yes/no prompt box: its first line, a blank line, its second line (for
// the connection prompt the line that names the Yes and No buttons).
std::u16string promptText(const UiStrings::Connection& connection);
std::u16string promptText(const UiStrings::Update& update);

}  // namespace vorunda
