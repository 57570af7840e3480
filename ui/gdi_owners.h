// Move-only owners of GDI objects and memory device contexts: each frees what it holds
// when it is destroyed or given something else, so making a font or a picture twice
// replaces the first instead of leaking it.
#pragma once

#include <windows.h>

#include <utility>

namespace vorunda {

// One GDI object (font, brush, pen, bitmap), deleted with DeleteObject. Reads as its
// handle, so it can be passed where the handle is expected; it must not be selected
// into a device context when it is destroyed.
template <typename Handle>
class GdiObject {
 public:
  GdiObject() = default;
  explicit GdiObject(Handle handle) : handle_(handle) {}
  GdiObject(GdiObject&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  GdiObject& operator=(GdiObject&& other) noexcept {
    reset(other.release());
    return *this;
  }
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;
  ~GdiObject() { reset(); }

  // Deletes the held object (if any) and holds `handle` instead.
  void reset(Handle handle = nullptr) {
    if (handle_ && handle_ != handle) DeleteObject(handle_);
    handle_ = handle;
  }
  // Gives up the object without deleting it.
  Handle release() { return std::exchange(handle_, nullptr); }
  Handle get() const { return handle_; }
  operator Handle() const { return handle_; }

 private:
  Handle handle_ = nullptr;
};

using Font = GdiObject<HFONT>;
using Brush = GdiObject<HBRUSH>;
using Pen = GdiObject<HPEN>;
using Bitmap = GdiObject<HBITMAP>;

// A memory device context (CreateCompatibleDC) with the picture selected into it. On
// destruction the context's own first bitmap is selected back, so the picture is free
// again (its owner deletes it), and the context is deleted. The picture is not owned.
class MemoryDc {
 public:
  MemoryDc() = default;
  // A context compatible with `reference` (null: the screen); get() is null on failure.
  explicit MemoryDc(HDC reference) : dc_(CreateCompatibleDC(reference)) {}
  MemoryDc(MemoryDc&& other) noexcept
      : dc_(std::exchange(other.dc_, nullptr)), original_(std::exchange(other.original_, nullptr)) {}
  MemoryDc& operator=(MemoryDc&& other) noexcept {
    if (this != &other) {
      reset();
      dc_ = std::exchange(other.dc_, nullptr);
      original_ = std::exchange(other.original_, nullptr);
    }
    return *this;
  }
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;
  ~MemoryDc() { reset(); }

  // Selects `picture` into the context (nothing without a context or a picture).
  void select(HBITMAP picture) {
    if (!dc_ || !picture) return;
    HGDIOBJ previous = SelectObject(dc_, picture);
    if (!original_) original_ = previous;
  }
  HDC get() const { return dc_; }

 private:
  void reset() {
    if (!dc_) return;
    if (original_) SelectObject(dc_, original_);
    DeleteDC(dc_);
    dc_ = nullptr;
    original_ = nullptr;
  }

  HDC dc_ = nullptr;
  HGDIOBJ original_ = nullptr;
};

}  // namespace vorunda
