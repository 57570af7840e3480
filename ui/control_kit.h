// The pieces every skinned control shares: scoped paints and GDI selections, picture
// copies, text in a caption box, and the pictures, fonts and places a control's row names.
#pragma once

#include <windows.h>

#include <string>
#include <utility>

#include "resources/skin_config.h"
#include "ui/controls/control_table.h"
#include "ui/skin_fonts.h"
#include "ui/skin_images.h"

namespace vorunda {

struct ProgramContext;  // ui/program_context.h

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

// The row's picture scaled onto the row's place (0, 0, width, height); nothing without one.
void stretchRowPicture(HDC dc, const ProgramContext& context, const ControlRow& row);
// The row's font group in effect (FontGroup of its font and record).
FontGroup rowFontGroup(HDC dc, const ProgramContext& context, const ControlRow& row,
                       bool transparent = true);

}  // namespace vorunda
