// Progress feeds and the shared current-item text.
#include "scan/scan_counters.h"

#include <algorithm>

namespace vorunda {

void ScannedItemText::set(std::u16string_view text) {
  text = cutToItemText(text);
  std::lock_guard<std::mutex> guard(lock_);
  std::copy(text.begin(), text.end(), text_);
  text_[text.size()] = 0;
  length_ = text.size();
}

std::u16string ScannedItemText::get() const {
  std::lock_guard<std::mutex> guard(lock_);
  return std::u16string(text_, length_);
}

namespace {

// Shows `text` as the item being scanned and counts it in `scanned`; returns the new count.
// Only the scan thread counts, so a load and a store suffice.
uint32_t countScannedItem(ScanProgress& progress, std::atomic<uint32_t>& scanned, std::u16string_view text) {
  progress.scannedItemText.set(text);
  const uint32_t count = scanned.load(std::memory_order_relaxed) + 1;
  scanned.store(count, std::memory_order_release);
  return count;
}

}  // namespace

void reportScannedTrace(ScanProgress& progress, std::u16string_view text) {
  ScanCounters& c = progress.counters;
  uint32_t scanned = countScannedItem(progress, c.tracesScanned, text);
  uint32_t total = c.tracesTotal.load(std::memory_order_acquire);
  uint32_t before = c.progressPercent.load(std::memory_order_acquire);
  uint32_t percent = scanned >= total ? 30u : uint32_t(double(scanned) / double(total) * 30.0);
  c.progressPercent.store(percent, std::memory_order_release);
  uint32_t views = kScannedItemView | kTracesPanelView;
  if (percent != before) views |= kIndicatorView;
  progress.notify(views);
}

void reportScannedFile(ScanProgress& progress, std::u16string_view text) {
  ScanCounters& c = progress.counters;
  uint32_t scanned = countScannedItem(progress, c.filesScanned, text);
  uint32_t total = c.filesTotal.load(std::memory_order_acquire);
  // The last file (or a step past an empty total) ends the hashing at 90; testing this
  // first also keeps a total of 0 out of the division.
  if (scanned >= total) {
    c.progressPercent.store(90, std::memory_order_release);
    progress.scannedItemText.set(progress.onlineLookupText());
  } else {
    uint32_t percent = uint32_t(double(scanned) / double(total) * 60.0 + 30.0);
    c.progressPercent.store(percent, std::memory_order_release);
  }
  progress.notify(kScannedItemView | kIndicatorView | kFilesPanelView);
}

bool indicatorTimerTick(ScanProgress& progress) {
  std::atomic<uint32_t>& percent = progress.counters.progressPercent;
  uint32_t current = percent.load(std::memory_order_acquire);
  bool running = true;
  // Compare-and-swap instead of load-add-store: the reply may set 100 between our read
  // and our write, and a plain store would pull it back down to 9x.
  while (true) {
    if (current >= 99) {
      running = false;
      break;
    }
    if (percent.compare_exchange_weak(current, current + 1, std::memory_order_acq_rel,
                                      std::memory_order_acquire))
      break;
  }
  progress.notify(kIndicatorView);
  return running;
}

}  // namespace vorunda
