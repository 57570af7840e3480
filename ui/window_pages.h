// The page changes carried out on the windows: the start page's creation, the terms box,
// Start, and the switch to the results page.
#pragma once

#include "ui/page_changes.h"

namespace vorunda {

// The PageDriver of the real windows.
PageDriver& windowPageDriver();

// Creates the start-page controls in their order and sets the start page.
void createStartPageControls();

// Called only from the indicator bar's painting when it finds 100 %.
void ShowResultsPage();

}  // namespace vorunda
