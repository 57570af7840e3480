// How the scan engine tells the user interface that something it shows has changed. The
// engine knows no windows: it names the views whose content moved and leaves the
// repainting, and how often to repaint, to the side that owns the windows.
#pragma once

#include <atomic>
#include <cstdint>

namespace vorunda {

// The views that show scan state, as bits so that one call can name several.
enum ScanView : uint32_t {
  kScannedItemView = 1u << 0,    // the current item text
  kIndicatorView = 1u << 1,      // the progress indicator (and the taskbar button)
  kFilesPanelView = 1u << 2,     // files scanned
  kTracesPanelView = 1u << 3,    // traces scanned
  kDetectionsPanelView = 1u << 4,  // objects detected
  kDetectionListView = 1u << 5,  // the list of detections
};

// Implemented by the user interface. viewsChanged is called on the scan thread for
// every progress step and every hit (tens of thousands of times in a scan) and, for the
// indicator timer, on the user-interface thread. It must return quickly and never wait
// for the user-interface thread; repaints are asynchronous and may be coalesced freely,
// because every view repaints from the current shared state, not from the call.
class ScanObserver {
 public:
  virtual ~ScanObserver() = default;
  virtual void viewsChanged(uint32_t views) = 0;
};

// An observer that ignores every change (before the interface exists, and in tools).
class NullScanObserver final : public ScanObserver {
 public:
  void viewsChanged(uint32_t) override {}
};

// Coalescing aid for an observer: remembers which views already await a repaint, so
// that a view is invalidated once per repaint instead of once per step.
//
//   viewsChanged(v):  if (uint32_t fresh = pending.mark(v)) invalidate each view in fresh;
//   painting view x:  pending.take(x) first, then draw from the shared state.
//
// Taking the bit before drawing means a change that lands during the drawing marks the
// view again and is not lost.
class PendingViews {
 public:
  // Marks `views` as awaiting a repaint; returns those that were not pending before.
  uint32_t mark(uint32_t views) {
    return views & ~bits_.fetch_or(views, std::memory_order_acq_rel);
  }
  // Clears `views`; returns those of them that were pending.
  uint32_t take(uint32_t views) {
    return views & bits_.fetch_and(~views, std::memory_order_acq_rel);
  }
  uint32_t pending() const { return bits_.load(std::memory_order_acquire); }

 private:
  std::atomic<uint32_t> bits_{0};
};

}  // namespace vorunda
