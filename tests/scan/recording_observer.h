// A scan observer that records every call, for tests of the feeds and the hit operations.
#pragma once

#include <cstdint>
#include <vector>

#include "scan/scan_observer.h"

namespace vorunda {

class RecordingObserver final : public ScanObserver {
 public:
  void viewsChanged(uint32_t views) override { calls.push_back(views); }
  std::vector<uint32_t> calls;
};

}  // namespace vorunda
