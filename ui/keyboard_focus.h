// The keyboard focus on the real windows: which control has it, the focus mark drawn around
// it, and the keys every focusable control answers the same way (Tab, Shift+Tab, Escape,
// the exit page's arrows). The decisions are ui/keyboard_order's; each control kind hands
// its key presses here and carries out what is left for it (its click, the list's moves).
//
// The marks follow Windows' convention: hidden until the user first uses the keyboard in
// the window, so a mouse user never sees one. Whether they show, and which control had the
// focus last, are kept in the program context (`ProgramContext::focus`).
#pragma once

#include <windows.h>

#include "ui/keyboard_order.h"

namespace vorunda {

struct ProgramContext;  // ui/program_context.h

// A key went down on `window`, a control of kind `kind` (the main window itself: None).
// The marks show from now on; Tab and Shift+Tab move the focus, Escape on the exit page
// goes back, a choice's arrows choose and focus the next choice. Returns the command left
// for the control to carry out (Activate, the list's commands), or None. An auto-repeated
// press (bit 30 of `lParam`) activates nothing.
KeyCommand onControlKey(HWND window, KeyKind kind, WPARAM virtualKey, LPARAM lParam);

// A control took or lost the focus: its mark is drawn or taken away, and the control is
// remembered as the one to give the focus back to.
void onControlFocus(HWND window, bool gained);

// The main window took the focus (it was activated, or a focused control went away): the
// focus goes on to the control that had it last, or the page's first.
void onMainWindowFocus(HWND mainWindow);

// After a page change: the focus on the page's first control (at once when the window is
// active, else when it next is).
void focusPageStart(ProgramContext& context);

// Whether the focus marks show in the window that `window` belongs to.
bool focusMarksShown(HWND window);

// The main window's paint draws the focused control's mark in `dc`: a dotted frame in the
// skin's link colour two pixels around the control (with the picture or box that belongs
// to it: the help picture, a choice's radio button). The results list draws its own mark
// inside it, around its current detection.
void paintFocusMark(HWND mainWindow, HDC dc);

// A dotted one-pixel frame just inside `rect` in the skin's link colour (of the program
// `window` belongs to).
void drawFocusFrame(HWND window, HDC dc, const RECT& rect);

// The main window is going: what was kept with it is removed.
void forgetFocus(HWND mainWindow);

}  // namespace vorunda
