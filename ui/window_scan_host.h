// The window side of the scan: the scan thread started by Start, and the ScanHost that
// turns its view changes into coalesced repaints of the controls concerned, shows the
// connection prompt owned by the main window and closes the window when the user gives up.
#pragma once

#include "scan_thread/scan_thread.h"

namespace vorunda {

// The host of the window's scan.
ScanHost& windowScanHost();

// Starts the scan thread (not waited for, its handle not kept); false when the thread
// could not be started.
bool startWindowScan();

}  // namespace vorunda
