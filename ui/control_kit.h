// The pieces every skinned control shares: class registration and creation from a skin
// rectangle, one window procedure per class built from its behaviour, scoped GDI
// selections and paints, picture copies and text in a caption box.
#pragma once

#include <windows.h>

#include <array>
#include <string>
#include <utility>

#include "resources/skin_config.h"
#include "ui/skin_images.h"

namespace vorunda {

// Which mouse message is a control's click.
enum class ClickOn { ButtonUp, ButtonDown };

// What a control class does. `paint` draws into the class's own device context inside
// BeginPaint/EndPaint (null: the class paints nothing and leaves WM_PAINT to default
// processing); `click` runs on the click message; `passClickOn` sends the click to
// default processing afterwards.
struct ControlBehaviour {
  void (*paint)(HWND window, HDC dc);
  void (*click)(HWND window);
  ClickOn clickOn;
  bool passClickOn;
};

// Whether a behaviour has a handler (a function, so that a handler known at compile time
// does not draw the compiler's "never null" warning).
template <typename Handler>
constexpr bool hasHandler(Handler handler) {
  return handler != nullptr;
}

// The window procedure of the class whose behaviour is `B`: a distinct procedure per class.
template <const ControlBehaviour& B>
LRESULT CALLBACK controlWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The cursor of a control class.
enum class ControlCursor { Arrow, Hand };

// Registers the class (own device context, redrawn on resizing, no background brush, the
// cursor) and creates its window as a child of the main window at `place` with `text`;
// WS_VISIBLE unless `visible` is false. A failed registration is ignored (the creation
// then fails); returns the window, or null.
HWND createControl(const wchar_t* className, WNDPROC procedure, ControlCursor cursor,
                   const SkinRect& place, const std::u16string& text, bool visible);

// BeginPaint/EndPaint.
class PaintScope {
 public:
  explicit PaintScope(HWND window) : window_(window) { dc_ = BeginPaint(window, &paint_); }
  ~PaintScope() { EndPaint(window_, &paint_); }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;
  HDC dc() const { return dc_; }
  const RECT& updateRect() const { return paint_.rcPaint; }

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
  HDC dc_ = nullptr;
};

// An object selected into a device context; the earlier one is selected back on
// destruction. Move-only. Selecting a null object selects nothing.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object)
      : dc_(dc), previous_(object ? SelectObject(dc, object) : nullptr) {}
  SelectedObject(SelectedObject&& other) noexcept
      : dc_(other.dc_), previous_(std::exchange(other.previous_, nullptr)) {}
  SelectedObject& operator=(SelectedObject&&) = delete;
  SelectedObject(const SelectedObject&) = delete;
  ~SelectedObject() {
    if (previous_) SelectObject(dc_, previous_);
  }

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// A window's device context, released on destruction. Move-only.
class WindowDc {
 public:
  explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
  WindowDc(WindowDc&& other) noexcept
      : window_(other.window_), dc_(std::exchange(other.dc_, nullptr)) {}
  WindowDc& operator=(WindowDc&&) = delete;
  WindowDc(const WindowDc&) = delete;
  ~WindowDc() {
    if (dc_) ReleaseDC(window_, dc_);
  }
  HDC dc() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// A font group in effect: its font selected and its colour set; the font is selected
// back on destruction. `transparent` sets the transparent background mode.
class FontGroup {
 public:
  FontGroup(HDC dc, HFONT font, const FontSpec& fontSpec, bool transparent = true)
      : font_(dc, font) {
    SetTextColor(dc, COLORREF(fontSpec.color.value()));
    if (transparent) SetBkMode(dc, TRANSPARENT);
  }

 private:
  SelectedObject font_;
};

// The whole picture scaled onto (0, 0, width, height).
void stretchImage(HDC dc, const SkinImage& image, int32_t width, int32_t height);
// The picture's part (0, 0, width, height) copied unscaled to (0, 0).
void copyImage(HDC dc, const SkinImage& image, int32_t width, int32_t height);

// DrawTextW of `text` into `box` with `flags`.
void drawTextIn(HDC dc, const std::u16string& text, RECT box, UINT flags);
// A caption box's rectangle: TextWidth and TextHeight are its right and bottom edges.
RECT captionRect(const CaptionBox& box);
// DrawTextW into the caption box with the single-line flags of its alignment.
void drawCaption(HDC dc, const std::u16string& text, const CaptionBox& box);
// The control's own rectangle (0, 0, width, height).
RECT clientRect(HWND window);

template <const ControlBehaviour& B>
LRESULT CALLBACK controlWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      if constexpr (hasHandler(B.paint)) {
        PaintScope scope(window);
        B.paint(window, scope.dc());
        return 0;
      }
      break;
    case WM_LBUTTONUP:
    case WM_LBUTTONDOWN:
      if constexpr (hasHandler(B.click)) {
        if ((message == WM_LBUTTONUP) == (B.clickOn == ClickOn::ButtonUp)) {
          B.click(window);
          if (!B.passClickOn) return 0;
        }
      }
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The control of one of the exit page's four choices, one window class per choice: for
// `number` 1 to 4 the class `classNames[number - 1]` with the window procedure of
// `Family<number>::behaviour`, created visible with the arrow cursor at
// `places[number - 1]`. Null for any other number.
template <template <int> class Family>
HWND createChoiceControl(int number, const std::array<const wchar_t*, 4>& classNames,
                         const std::array<SkinRect, 4>& places) {
  static constexpr WNDPROC procedures[] = {
      controlWindowProc<Family<1>::behaviour>, controlWindowProc<Family<2>::behaviour>,
      controlWindowProc<Family<3>::behaviour>, controlWindowProc<Family<4>::behaviour>};
  if (number < 1 || number > 4) return nullptr;
  const size_t index = size_t(number - 1);
  return createControl(classNames[index], procedures[index], ControlCursor::Arrow, places[index],
                       u"", true);
}

}  // namespace vorunda
