// The English words the results list shows, for tests that build its skin by hand.
#pragma once

#include "resources/ui_strings.h"

namespace vorunda {

inline UiStrings::Scanner englishListWords() {
  UiStrings::Scanner s;
  s.diagnosis = u"Diagnosis";
  s.details = u"Details";
  s.viewDetails = u"View all detected locations";
  s.trace1 = u"1 malware trace";
  s.trace2 = u"%d malware traces";
  s.file1 = u"1 active file";
  s.file2 = u"%d active files";
  s.riskLow = u"low risk";
  s.riskMedium = u"medium risk";
  s.riskHigh = u"high risk";
  s.riskUnknown = u"unknown risk";
  return s;
}

}  // namespace vorunda
