// The numbers that show a scan's progress, the current item text, and the two progress
// feeds that move them: one step per trace tested, one per file hashed, and the
// one-second indicator timer that creeps on while the lookup reply is awaited.
//
// Threads: the scan thread writes every counter and the item text; the user-interface
// thread reads them while painting and its timer writes progressPercent. Each counter is
// one atomic 32-bit value (a reader may see a value one step old, which only delays a
// repaint); the item text is copied under a short lock so that a reader never sees half
// of one text and half of another.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "scan/scan_observer.h"

namespace vorunda {

// Longest item, name or location text the scan keeps, in UTF-16 units (a 260-unit
// buffer with its terminator).
constexpr size_t kMaxItemText = 259;

// Cuts a text to at most kMaxItemText units.
inline std::u16string_view cutToItemText(std::u16string_view text) {
  return text.substr(0, kMaxItemText);
}

struct ScanCounters {
  std::atomic<uint32_t> progressPercent{0};   // 0..30 traces, 30..90 files, 90..99 timer, 100 done
  std::atomic<uint32_t> tracesTotal{0};       // records loaded
  std::atomic<uint32_t> tracesScanned{0};     // records tested
  std::atomic<uint32_t> filesTotal{0};        // files the signature builder will hash
  std::atomic<uint32_t> filesScanned{0};      // files hashed (shown as processes scanned)
  std::atomic<uint32_t> objectsDetected{0};   // every hit, repeated names included
  std::atomic<uint32_t> detectionCount{0};    // entries of the detection list
  std::atomic<uint32_t> traceDetectionCount{0};  // entries created by trace hits
  std::atomic<uint32_t> fileHitCount{0};      // file hits of the lookup reply, repeats included
};

// The current item shown under the indicator: the trace being tested, the file being
// hashed, then the online-lookup text, finally the finished text.
class ScannedItemText {
 public:
  // Replaces the text with at most kMaxItemText units of `text`.
  void set(std::u16string_view text);
  // A copy of the current text.
  std::u16string get() const;

 private:
  mutable std::mutex lock_;
  char16_t text_[kMaxItemText + 1] = {};
  size_t length_ = 0;
};

// Everything the feeds write, and whom they tell. One per program run.
class ScanProgress {
 public:
  ScanCounters counters;
  ScannedItemText scannedItemText;

  // The observer is set by the user interface before the scan thread starts; without one
  // the changes go nowhere.
  void setObserver(ScanObserver* observer) {
    observer_.store(observer ? observer : &nullObserver_, std::memory_order_release);
  }
  ScanObserver& observer() const { return *observer_.load(std::memory_order_acquire); }
  void notify(uint32_t views) const { observer().viewsChanged(views); }

  // The text shown once the last file is hashed ([scanner] "OnlineLookup"); set before
  // the scan thread starts.
  void setOnlineLookupText(std::u16string_view text) { onlineLookupText_ = cutToItemText(text); }
  const std::u16string& onlineLookupText() const { return onlineLookupText_; }

 private:
  NullScanObserver nullObserver_;
  std::atomic<ScanObserver*> observer_{&nullObserver_};
  std::u16string onlineLookupText_;
};

// Progress step of the trace checks: shows `text`, counts the trace, and sets the
// percentage to tracesScanned / tracesTotal of 30 (exactly 30 once every trace is
// counted). Tells the item view and the traces panel, and the indicator only when the
// percentage changed.
void reportScannedTrace(ScanProgress& progress, std::u16string_view text);

// Progress step of the signature builder: shows `text`, counts the file and sets the
// percentage to 30 plus filesScanned / filesTotal of 60; after the last file the
// percentage is 90 and the item shows the online-lookup text. Tells the item view, the
// indicator and the files panel.
void reportScannedFile(ScanProgress& progress, std::u16string_view text);

// One tick of the one-second indicator timer, on the user-interface thread. Below 99 it
// adds one percent; at 99 or more it leaves the percentage alone. Returns false when the
// timer should be stopped (the percentage had reached 99). A percentage set meanwhile by
// another thread (the completed reply's 100) is never lowered. Tells the indicator
// either way.
bool indicatorTimerTick(ScanProgress& progress);

}  // namespace vorunda
