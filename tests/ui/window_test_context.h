// What the Windows tests that open the real window share: one program context, made once
// and kept as WinMain's is, and a message pump for a while.
#pragma once

#include <windows.h>

#include "ui/program_context.h"

namespace vorunda {

inline ProgramContext& context() {
  static ProgramContext* made = new ProgramContext;
  return *made;
}

// Dispatches this thread's messages for `milliseconds` (a WM_QUIT is dropped, so a page
// change that closes a window does not end the test's pump).
inline void pumpMessages(DWORD milliseconds) {
  const DWORD start = GetTickCount();
  MSG message;
  do {
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    Sleep(10);
  } while (GetTickCount() - start < milliseconds);
}

}  // namespace vorunda
