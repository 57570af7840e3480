// IndicatorBar: the progress bar drawn from the empty and full indicator pictures with its
// percentage. Its painting starts the one-second timer at 90 %, which creeps to 99 % and
// then has the scan line say that the reply is awaited, and reports the progress on the
// taskbar button.
#include "scan_thread/scan_thread.h"
#include "ui/control_kit.h"
#include "ui/control_texts.h"
#include "ui/controls.h"
#include "ui/results_page.h"
#include "ui/skin_fonts.h"
#include "ui/program_context.h"
#include "ui/taskbar_link.h"

namespace vorunda {
namespace {

constexpr UINT_PTR kIndicatorTimer = 1;

// Once the bar has crept to 99 % and the reply is still awaited, the scan line says so.
void showWaitingText(ProgramContext& context) {
  if (context.state.pageState != PageState::StartAndScan) return;
  ScanResults& results = *context.results;
  const std::u16string text =
      waitingScanLineText(context.strings, results.progress.counters.progressPercent.load(),
                          results.ended.load(std::memory_order_acquire));
  if (text.empty() || results.progress.scannedItemText.get() == text) return;
  results.progress.scannedItemText.set(text);
  if (HWND line = context.controls[Control::ScannedFileNameStatic]) InvalidateRect(line, nullptr, FALSE);
}

// The bar's own timer: `window` is the bar.
void CALLBACK onIndicatorTimer(HWND window, UINT, UINT_PTR timer, DWORD) {
  ProgramContext& context = contextOf(window);
  const bool running = indicatorTimerTick(context.results->progress);
  showWaitingText(context);
  if (!running) KillTimer(window, timer);
}

// Draws the bar for `percent`.
void paintBar(HDC dc, const ProgramContext& context, uint32_t percent) {
  const SkinImages& images = context.images;
  const int32_t width = images.indicatorEmpty.width;
  const int32_t height = images.indicatorEmpty.height;
  copyImage(dc, images.indicatorEmpty, width, height);
  const int32_t filled = indicatorFilledWidth(percent, width);
  if (images.indicatorFull.dc && filled > 0)
    BitBlt(dc, 0, 0, filled, height, images.indicatorFull.dc, 0, 0, SRCCOPY);
  FontGroup group(dc, context.fonts.indicator, context.skin.font.indicator);
  drawTextIn(dc, indicatorText(percent), RECT{0, 0, width, height},
             kDrawSingleLine | kDrawVCenter | kDrawCenter);
}

void onPaint(HWND window) {
  ProgramContext& context = contextOf(window);
  uint32_t percent = 0;
  {
    PaintScope scope(window);
    // The bit is taken after BeginPaint: a change that arrives from here on invalidates
    // the bar again for the next paint instead of being validated by this one.
    context.pendingViews.take(kIndicatorView);
    percent = context.results->progress.counters.progressPercent.load();
    paintBar(scope.dc(), context, percent);
  }
  InterfaceState& state = context.state;
  if (shouldStartIndicatorTimer(percent, state.indicatorTimerStarted)) {
    // One timer per run: it creeps from 90 towards 99 and stops itself there.
    if (SetTimer(window, kIndicatorTimer, 1000, onIndicatorTimer) != 0) state.indicatorTimerStarted = true;
  }
  if (context.settings.isWindows7 && taskbarListOf(context))
    taskbarListOf(context)->SetProgressValue(context.mainWindow, percent, 100);
  // The results page does not come from here: it follows the scan thread's end (see
  // window_scan_host), which every outcome reaches, while 100 % is reached only by a
  // reply read whole.
}

}  // namespace

LRESULT CALLBACK indicatorBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    onPaint(window);
    return 0;
  }
  LRESULT object = 0;
  if (message == WM_GETOBJECT &&
      answerGetObject(window, wParam, lParam,
                      [](HWND bar) {
                        return describeControlRow(contextOf(bar), controlRow(Control::IndicatorBar));
                      },
                      object))
    return object;
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace vorunda
