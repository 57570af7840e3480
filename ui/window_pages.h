// The page changes carried out on the windows: the start page's creation, the terms box,
// Start, and the switch to the results page.
#pragma once

#include "ui/page_changes.h"

namespace vorunda {

struct ProgramContext;  // ui/program_context.h

// The PageDriver of the real windows of `context`.
class WindowPageDriver final : public PageDriver {
 public:
  explicit WindowPageDriver(ProgramContext& context) : context_(context) {}
  void create(Control control) override;
  void show(Control control) override;
  void hide(Control control) override;
  void invalidate(Control control) override;
  void narrowScannedLine() override;
  void showScanLineText(const std::u16string& text) override;
  void clearTaskbarProgress() override;
  bool startScanThread() override;

 private:
  ProgramContext& context_;
};

// Creates the start-page controls in their order and sets the start page.
void createStartPageControls(ProgramContext& context);

// Start's click and the terms box's click on the windows.
void clickStart(ProgramContext& context);
void clickTermsBox(ProgramContext& context);

// Shows the ended scan's results: the window switches to the results page with the page
// of the scan's verdict (through showResultsPage), on the user-interface thread once the
// scan thread has ended (complete or not); later calls change nothing.
void showEndedScanResults(ProgramContext& context);

}  // namespace vorunda
