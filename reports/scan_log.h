// The scan log: the plain report of a finished scan that the results page's save-log
// link writes. Its text is composed here from the scan's results and the [log] words of
// the interface language; the Save dialog, the file and the shell live in the window code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "utils/app_settings.h"
#include "platform/clock.h"
#include "platform/date_time_format.h"
#include "resources/ui_strings.h"
#include "scan_thread/scan_thread.h"

namespace vorunda {

// The whole log in the interface language (the [log] words, and the [scanner] words of
// the causes), every line ended by CR LF, in this order: the title with `versionText`,
// the last update; for a scan that could not find out (scanVerdict), an empty line and the
// Incomplete line with the causes in plain words; the scan settings and the start text;
// one line per location of every
// detection in list order ("location", a blank, the Detected word, the name); the counts
// scanned (files, traces, cookies 0, processes) and found (file hits, trace detections,
// cookies 0, processes 0); the end and the duration. Times are formatted for
// `settings.langId`. Read only once the lookup is done (results.lookupDone).
std::u16string scanLogText(const UiStrings& strings, const AppSettings& settings,
                           const ScanResults& results, DateTimeFormat& formats);

// The short date, a blank and the 24-hour time of `time`, as the start and end lines show
// them. Empty when the date or time is not valid.
std::u16string scanTimeText(uint16_t langId, const LocalTime& time, DateTimeFormat& formats);

// The time from `start` to `end`. Under a day it is a time of day in the language's
// 24-hour format without marker (00:01:23 for 83 seconds where the format has leading
// zeros). A day or more is written as the whole hours, a colon and two-digit minutes and
// seconds ("26:03:04"), since the time-of-day format cannot hold the days. An end before
// the start (the clock was set back during the scan) gives the text of no time at all.
// Empty when either time is not valid.
std::u16string scanDurationText(uint16_t langId, const LocalTime& start, const LocalTime& end,
                                DateTimeFormat& formats);

// "scan_yyMMdd-HHmmss.log" of the scan's start, the Save dialog's proposal.
std::u16string defaultLogFileName(const LocalTime& start);

}  // namespace vorunda
