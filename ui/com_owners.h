// COM ownership: a pointer that releases its interface and the per-thread initialisation
// paired with its uninitialisation.
#pragma once

#include <objbase.h>

#include <utility>

namespace vorunda {

// One reference to a COM interface, released on destruction or replacement. Move-only.
template <typename Interface>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes over a reference the caller holds (no AddRef).
  explicit ComPtr(Interface* object) : object_(object) {}
  ComPtr(ComPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) reset(std::exchange(other.object_, nullptr));
    return *this;
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() { reset(); }

  // Releases the held reference and takes over `object`'s.
  void reset(Interface* object = nullptr) {
    Interface* previous = std::exchange(object_, object);
    if (previous) previous->Release();
  }
  // Releases the held reference; the place a creation function writes the new one to.
  void** out() {
    reset();
    return reinterpret_cast<void**>(&object_);
  }
  // Gives up the reference without releasing it.
  Interface* detach() { return std::exchange(object_, nullptr); }
  Interface* get() const { return object_; }
  Interface* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  Interface* object_ = nullptr;
};

// COM initialised on the constructing thread (single-threaded apartment) for the scope's
// life; uninitialised on destruction when the initialisation succeeded (S_FALSE, "already
// initialised", counts and is paired too). Create one per thread that uses COM, on that
// thread, and destroy it there after the thread's last COM pointer.
class ComScope {
 public:
  ComScope() : initialised_(SUCCEEDED(CoInitialize(nullptr))) {}
  ~ComScope() {
    if (initialised_) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  bool initialised() const { return initialised_; }

 private:
  bool initialised_;
};

}  // namespace vorunda
