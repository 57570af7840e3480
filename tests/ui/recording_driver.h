// A PageDriver for the page-model tests: every call is written down in order as one Step,
// and each creation keeps a copy of the interface state as it was at that moment (when the
// driver was given the state to watch).
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ui/page_changes.h"

namespace vorunda {

// One call of the driver: 'c'reate, 's'how, 'h'ide or 'i'nvalidate a control; 'n'arrow
// the scan line, 'f'ill it with `text`, 't'ake the progress off the taskbar, or start the
// scan ('x'), each named with the control it concerns.
struct Step {
  Step(char operation, Control control, std::u16string text = {})
      : operation(operation), control(control), text(std::move(text)) {}
  char operation;
  Control control;
  std::u16string text;
  bool operator==(const Step& other) const {
    return operation == other.operation && control == other.control && text == other.text;
  }
};

inline std::ostream& operator<<(std::ostream& out, const Step& s) {
  return out << s.operation << int(s.control) << std::string(s.text.begin(), s.text.end());
}

class RecordingDriver final : public PageDriver {
 public:
  RecordingDriver() = default;
  explicit RecordingDriver(const InterfaceState& watched) : watched_(&watched) {}

  void create(Control c) override {
    steps.push_back({'c', c});
    if (watched_) created.emplace_back(c, *watched_);
  }
  void show(Control c) override { steps.push_back({'s', c}); }
  void hide(Control c) override { steps.push_back({'h', c}); }
  void invalidate(Control c) override { steps.push_back({'i', c}); }
  void narrowScannedLine() override { steps.push_back({'n', Control::ScannedFileNameStatic}); }
  void showScanLineText(const std::u16string& text) override {
    steps.push_back({'f', Control::ScannedFileNameStatic, text});
  }
  void clearTaskbarProgress() override { steps.push_back({'t', Control::IndicatorBar}); }
  bool startScanThread() override {
    steps.push_back({'x', Control::StartButton});
    return startSucceeds;
  }

  std::vector<Step> steps;
  std::vector<std::pair<Control, InterfaceState>> created;  // with the state watched
  bool startSucceeds = true;

 private:
  const InterfaceState* watched_ = nullptr;
};

}  // namespace vorunda
