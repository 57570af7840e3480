// The trace sections from the detection list.
#include "lookup/scan_lookup_listener.h"

namespace vorunda {

std::vector<TraceSection> traceSectionsOf(const DetectionList& detections,
                                          uint32_t traceDetectionCount) {
  std::vector<TraceSection> sections;
  uint32_t taken = 0;
  // `taken` counts entries, not locations. An entry without locations adds no section but still
  // uses up one of the `traceDetectionCount` entries.
  for (const Detection* entry = detections.first(); entry && taken < traceDetectionCount;
       entry = entry->next(), ++taken) {
    for (const DetectionLocation* place = entry->firstLocation(); place; place = place->next()) {
      sections.push_back({entry->name(), place->text()});
    }
  }
  return sections;
}

std::vector<std::u16string> sectionPathsOf(const SignatureList& signatures) {
  std::vector<std::u16string> paths;
  paths.reserve(signatures.sectionCount());
  for (uint32_t number = 1; number <= signatures.sectionCount(); ++number) {
    // Every number from 1 to the section count must have a path, since the result is dereferenced
    // without a check.
    paths.push_back(*signatures.sectionPath(number));
  }
  return paths;
}

}  // namespace vorunda
