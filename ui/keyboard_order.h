// The keyboard's decisions, apart from the windows: which controls of each page take the
// focus and in what order, where Tab, Shift+Tab and a radio group's arrows move it, and
// what each key does on each kind of control. Portable; the window side (ui/keyboard_focus)
// feeds it the virtual-key codes and which controls show.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "ui/interface_state.h"
#include "ui/page_changes.h"

namespace vorunda {

// The virtual-key codes the controls answer to (the values of Windows' VK_ names).
namespace keys {
constexpr uint32_t kTab = 0x09;
constexpr uint32_t kReturn = 0x0D;
constexpr uint32_t kEscape = 0x1B;
constexpr uint32_t kSpace = 0x20;
constexpr uint32_t kPageUp = 0x21;
constexpr uint32_t kPageDown = 0x22;
constexpr uint32_t kEnd = 0x23;
constexpr uint32_t kHome = 0x24;
constexpr uint32_t kLeft = 0x25;
constexpr uint32_t kUp = 0x26;
constexpr uint32_t kRight = 0x27;
constexpr uint32_t kDown = 0x28;
constexpr uint32_t kAdd = 0x6B;       // the keypad's +
constexpr uint32_t kSubtract = 0x6D;  // the keypad's -
constexpr uint32_t kPlus = 0xBB;      // the main block's +/= key
constexpr uint32_t kMinus = 0xBD;     // the main block's -/_ key
}  // namespace keys

// How a focused control answers the keyboard, one behaviour per control kind.
enum class KeyKind : uint8_t {
  None,    // takes no focus
  Press,   // picture buttons, links, the terms box: Space and Enter act as a click
  Choice,  // the exit page's choices: a radio group
  List,    // the results list: moves a current detection
};

// What a key press does.
enum class KeyCommand : uint8_t {
  None,
  NextStop,      // Tab
  PreviousStop,  // Shift+Tab
  Activate,      // the focused control's click; on a choice, choosing it
  NextChoice,    // Down, Right: the next choice, chosen (after the fourth, the first)
  PreviousChoice,
  Back,          // Escape on the exit page
  ListUp,
  ListDown,
  ListPageUp,
  ListPageDown,
  ListFirst,
  ListLast,
  ListOpen,      // Enter: the current detection's encyclopedia page
  ListToggle,    // Space: opens or closes the current detection's block
  ListExpand,    // +
  ListCollapse,  // -
};

// The command of key `virtualKey` (with Shift held or not) on a control of kind `kind`
// while `page` shows. Tab and Escape mean the same on every kind (and with no control
// focused, kind None); the others only on the kinds they belong to.
KeyCommand keyCommand(KeyKind kind, PageState page, uint32_t virtualKey, bool shift);

// The controls that take the focus on `page`, in Tab order: the page's own controls in
// reading order, then Help and the home link, which every page has. The exit page's
// choices are their labels (Radio1Static ... Radio4Static); the results list is its
// client window. Empty before the start page exists.
std::vector<Control> focusStops(PageState page);

// The stop after `current` (before it when `backwards`) among the page's stops that
// `available` accepts (the window exists and shows), going round at the ends. With no
// current control, or one that is no stop of the page, the first (last when backwards)
// available stop. Nothing when no stop is available.
std::optional<Control> nextFocusStop(PageState page, std::optional<Control> current, bool backwards,
                                     const std::function<bool(Control)>& available);

// Choice number `choice` (1-4) moved by one arrow, going round: 4 forward is 1, 1 back is 4.
int movedChoice(int choice, bool forward);

// The label control of choice `number` (1-4), the focus stop that stands for it.
Control choiceStop(int number);

}  // namespace vorunda
