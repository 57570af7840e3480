// The window side of the scan: the scan thread started by Start, and the ScanHost that
// turns its view changes into coalesced repaints of the controls concerned, shows the
// connection prompt owned by the main window and closes the window when the user gives up.
#pragma once

#include "scan_thread/scan_thread.h"

namespace vorunda {

struct ProgramContext;  // ui/program_context.h

// Starts the scan thread of `context`'s window (not waited for, its handle not kept), its
// host reporting into `context`; false when the thread could not be started.
bool startWindowScan(ProgramContext& context);

}  // namespace vorunda
