// The main window: class "Quorvex", a borderless 800 x 575 pop-up that paints the main
// picture as its background, is dragged by its background, passes the mouse wheel on to
// the results list and sets up the taskbar list on Windows 7.
#pragma once

#include <windows.h>

namespace vorunda {

struct ProgramContext;  // ui/program_context.h

// The main window's class name, "Quorvex"; a second start finds the running copy by it.
extern const wchar_t kMainWindowClass[];

// RegisterClassExW of "Quorvex"; false on failure.
bool registerMainWindowClass(HINSTANCE instance);

// Creates the hidden main window of `context` at (x, y) into context.mainWindow, keeping
// the context as its user data, then the start-page controls in their order (also when the
// main window failed: they then simply do not exist). Returns false when the main window
// could not be created.
bool createMainWindow(ProgramContext& context, HINSTANCE instance, int x, int y);

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// GetMessageW / TranslateMessage / DispatchMessageW until WM_QUIT; returns its wParam.
int runMessageLoop();

}  // namespace vorunda
