// Connects the lookup to the scan's shared state: files named by the reply become file
// detections, and a complete reply moves the indicator to 100 percent.
#pragma once

#include <cstdint>
#include <vector>

#include "lookup/http_exchange.h"
#include "lookup/lookup_request.h"
#include "scan/detection_list.h"
#include "scan/file_signatures.h"
#include "scan/scan_counters.h"

namespace vorunda {

class ScanLookupListener final : public LookupListener {
 public:
  ScanLookupListener(DetectionList& detections, ScanProgress& progress)
      : detections_(detections), progress_(progress) {}

  void fileHit(const std::u16string& name, const std::u16string& path) override {
    detections_.addFileHit(name, path);
  }

  // Sets the progress to 100 and asks for the indicator to be repainted; seeing 100, the
  // indicator switches the window to its results page.
  void replyComplete() override {
    progress_.counters.progressPercent.store(100, std::memory_order_release);
    progress_.notify(kIndicatorView);
  }

 private:
  DetectionList& detections_;
  ScanProgress& progress_;
};

// The trace sections of the lookup document: every location of the first
// `traceDetectionCount` entries of `detections`, entry by entry, in list order.
std::vector<TraceSection> traceSectionsOf(const DetectionList& detections,
                                          uint32_t traceDetectionCount);

// The file of every signature section, in section order: entry n - 1 is the path that
// section n of the request carried. Files that could not be read have no section, so
// this is not `modulePaths`.
std::vector<std::u16string> sectionPathsOf(const SignatureList& signatures);

}  // namespace vorunda
