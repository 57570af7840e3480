// The program's controls as data: one row per control window gives its class name, how it
// paints, where the skin places it, the picture, font group and caption box it draws, its
// window text and what its click does. Registration, creation and the handle lookup all
// go through the rows; a control is one row plus its paint or click where those are its
// own.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "resources/skin_config.h"
#include "resources/ui_strings.h"
#include "ui/keyboard_order.h"
#include "ui/accessibility.h"
#include "ui/page_changes.h"

namespace vorunda {

enum class PictureKey : uint8_t;  // ui/skin_picture_records.h
struct ProgramContext;            // ui/program_context.h
struct ScanResults;               // scan_thread/scan_thread.h

struct ControlRow;

// Which mouse message is a control's click.
enum class ClickOn { ButtonUp, ButtonDown };

// The cursor over a control.
enum class ControlCursor { Arrow, Hand };

// Where a control's size comes from: its own rectangle, or a record it shares.
enum class ControlSize {
  Own,
  Picture,      // its picture's measured size
  CheckBox,     // the CheckBox size record
  RadioButton,  // the RadioButton size record
};

// A counter panel's source: the view bit its repaints come by, the count and its text.
// `emphasise` switches the font group to ObjectsDetected above 0.
struct Counter {
  uint32_t view;
  uint32_t (*count)(const ScanResults& results);
  std::u16string (*text)(const UiStrings& strings, uint32_t count);
  bool emphasise;
};

using ControlPaint = void (*)(HWND window, HDC dc, const ControlRow& row);
using ControlClick = void (*)(HWND window);
// A control's name for assistive programs, from the program's state.
using ControlName = std::u16string (*)(const ProgramContext& context, const ControlRow& row);

struct ControlRow {
  Control control;
  const wchar_t* className;
  // Draws into the control's device context inside BeginPaint/EndPaint; null: the
  // control draws nothing and WM_PAINT goes to default processing.
  ControlPaint paint = nullptr;
  SkinRect SkinConfig::Rectangles::*place = nullptr;  // null: placed by `create`
  ControlSize size = ControlSize::Own;
  std::optional<PictureKey> picture;                   // the picture it draws first
  FontSpec SkinConfig::Fonts::*font = nullptr;         // its font group
  CaptionBox SkinConfig::Captions::*caption = nullptr;  // where its caption goes
  std::u16string (*text)(const UiStrings&) = nullptr;  // its window text (and caption)
  ControlClick click = nullptr;
  ClickOn clickOn = ClickOn::ButtonUp;
  bool passClickOn = true;  // the click message goes on to default processing
  ControlCursor cursor = ControlCursor::Arrow;
  bool visible = true;
  KeyKind keys = KeyKind::None;     // how it answers the keyboard when focused
  int choice = 0;                   // the exit page's choice (1-4) it stands for
  const Counter* counter = nullptr;  // a counter panel's source
  WNDPROC procedure = nullptr;      // null: the rows' common window procedure
  HWND (*create)(ProgramContext& context, const ControlRow& row) = nullptr;  // null: createControl
  AccessRole role = AccessRole::StaticText;  // what assistive programs call it
  ControlName name = nullptr;  // null: the counter's text, else the row's text

  // Builders, so that a row reads as what sets it apart.
  constexpr ControlRow at(SkinRect SkinConfig::Rectangles::*where,
                          ControlSize sized = ControlSize::Own) const {
    ControlRow row = *this;
    row.place = where;
    row.size = sized;
    return row;
  }
  constexpr ControlRow drawing(PictureKey key) const {
    ControlRow row = *this;
    row.picture = key;
    return row;
  }
  constexpr ControlRow in(FontSpec SkinConfig::Fonts::*group) const {
    ControlRow row = *this;
    row.font = group;
    return row;
  }
  constexpr ControlRow captioned(CaptionBox SkinConfig::Captions::*box) const {
    ControlRow row = *this;
    row.caption = box;
    return row;
  }
  constexpr ControlRow titled(std::u16string (*title)(const UiStrings&)) const {
    ControlRow row = *this;
    row.text = title;
    return row;
  }
  // A click on the button's release that stops there unless `passOn`.
  constexpr ControlRow clicks(ControlClick onClick, bool passOn = false,
                              ClickOn on = ClickOn::ButtonUp) const {
    ControlRow row = *this;
    row.click = onClick;
    row.passClickOn = passOn;
    row.clickOn = on;
    return row;
  }
  constexpr ControlRow hand() const {
    ControlRow row = *this;
    row.cursor = ControlCursor::Hand;
    return row;
  }
  constexpr ControlRow hidden() const {
    ControlRow row = *this;
    row.visible = false;
    return row;
  }
  constexpr ControlRow keyed(KeyKind kind) const {
    ControlRow row = *this;
    row.keys = kind;
    return row;
  }
  constexpr ControlRow forChoice(int number) const {
    ControlRow row = *this;
    row.choice = number;
    return row;
  }
  constexpr ControlRow counting(const Counter& source) const {
    ControlRow row = *this;
    row.counter = &source;
    return row;
  }
  constexpr ControlRow procedureOf(WNDPROC own) const {
    ControlRow row = *this;
    row.procedure = own;
    return row;
  }
  constexpr ControlRow createdBy(HWND (*own)(ProgramContext&, const ControlRow&)) const {
    ControlRow row = *this;
    row.create = own;
    return row;
  }
  constexpr ControlRow spoken(AccessRole as, ControlName named = nullptr) const {
    ControlRow row = *this;
    row.role = as;
    if (named) row.name = named;
    return row;
  }
};

// The rows, one per control in the order of Control.
const std::array<ControlRow, kControlCount>& controlRows();
const ControlRow& controlRow(Control control);

// The row a control window was created from (kept with the window); null before its
// creation data has arrived or for a window not made from a row.
const ControlRow* rowOf(HWND window);

// The window procedure of the rows: WM_PAINT to the row's paint inside a PaintScope, the
// row's click message to its click (passed on to default processing when the row says so),
// WM_GETOBJECT to the row's accessible description; for a row that answers the keyboard,
// its key presses and focus changes to the keyboard focus (ui/keyboard_focus.h), and an
// activating key to its click.
LRESULT CALLBACK controlWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Registers the row's class (own device context, redrawn on resizing, no background
// brush, the row's cursor) and creates its window as a child of the context's main window
// at the row's place with its name as window text, WS_VISIBLE unless hidden, the row as
// creation data. A failed registration is ignored (the creation then fails); returns the
// window, or null.
HWND createControl(ProgramContext& context, const ControlRow& row);

// The control's name for assistive programs (see ControlRow::name).
std::u16string controlName(const ProgramContext& context, const ControlRow& row);

// What assistive programs learn of a control window made from a row: its row's role and
// name, and whether it is checked (the ticked terms box, the chosen radio button); the
// interactive roles are focusable. A window without a row is static text without a name.
AccessFacts describeControl(HWND window);
// The same for a window whose procedure keeps no row (the indicator bar's).
AccessFacts describeControlRow(const ProgramContext& context, const ControlRow& row);

// The control's rectangle in `context`'s skin after the row's size rule.
SkinRect controlPlace(const ProgramContext& context, const ControlRow& row);

}  // namespace vorunda
