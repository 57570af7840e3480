// Why a scan gave no verdict, in the user's words: the text the results page's red panel
// and the scan log both show.
#pragma once

#include <string>

#include "resources/ui_strings.h"
#include "scan_thread/scan_thread_verdict.h"

namespace vorunda {

// The verdict's causes in plain words, one sentence each, joined by a blank; empty for a
// complete verdict.
std::u16string incompleteCauseText(const UiStrings::Scanner& words, const ScanVerdict& verdict);

}  // namespace vorunda
