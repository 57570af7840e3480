// The interface state shared by the pages, read and written on the user-interface thread
// only: which page shows, the licence-terms box, the exit choice and whether the exit
// page exists.
#pragma once

#include <cstdint>

namespace vorunda {

enum class PageState : uint8_t {
  None = 0,     // start-up has not created the start-page controls yet
  StartAndScan = 1,
  Results = 2,
  Exit = 3,
};

struct InterfaceState {
  PageState pageState = PageState::None;
  uint8_t termsAccepted = 0;  // the licence-terms box is ticked
  int32_t exitChoice = 1;     // 1-4, the chosen radio button of the exit page
  uint8_t exitPageBuilt = 0;  // the exit-page controls exist
  bool scanStarted = false;            // Start was pressed (one scan per run)
  bool indicatorTimerStarted = false;  // the one-second timer from 90 % was started
};

}  // namespace vorunda
