// The page changes carried out on the windows: the start page's creation, the terms box,
// Start, and the switch to the results page.
#pragma once

#include "ui/page_changes.h"

namespace vorunda {

// The PageDriver of the real windows.
PageDriver& windowPageDriver();

// Creates the start-page controls in their order and sets the start page.
void createStartPageControls();

// Shows the ended scan's results: the window switches to the results page with the page
// of the scan's verdict (through showResultsPage), on the user-interface thread once the
// scan thread has ended (complete or not); later calls change nothing.
void showEndedScanResults();

}  // namespace vorunda
