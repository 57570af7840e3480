// RedWarningPanel: the warning of the results page, made when something was found or when
// the scan could not find out. A finding is one line in the Warning font; an incomplete
// scan is two lines, the warning and its causes, each made as large as fits the box.
#include <algorithm>

#include "scan_thread/scan_thread.h"
#include "platform/win32/wide.h"
#include "ui/control_kit.h"
#include "ui/control_texts.h"
#include "ui/controls.h"
#include "ui/gdi_owners.h"
#include "ui/results_page.h"
#include "ui/skin_fonts.h"
#include "ui/program_context.h"

namespace vorunda {
namespace {

constexpr int32_t kSmallestHeight = 10;  // below this a line is no longer read
// Clear of the warning sign at the picture's left; the same at the right keeps centred
// lines centred on the panel.
constexpr int32_t kSideMargin = 56;

// A font of the Warning group's face at another height and weight.
Font warningFontAt(const FontSpec& face, int32_t height, int32_t weight) {
  return Font(CreateFontW(height, 0, 0, 0, weight, DWORD(face.italic), FALSE, FALSE,
                          DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                          DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, wide(face.name)));
}

// The largest height from `start` down whose line of `text` is at most `width` wide.
int32_t fittingHeight(HDC dc, const FontSpec& face, int32_t weight, const std::u16string& text,
                      int32_t start, int32_t width) {
  for (int32_t height = start; height > kSmallestHeight; --height) {
    const Font font = warningFontAt(face, height, weight);
    SelectedObject selected(dc, font.get());
    SIZE size{};
    if (GetTextExtentPoint32W(dc, wide(text), int(text.size()), &size) && size.cx <= width)
      return height;
  }
  return kSmallestHeight;
}

void drawLine(HDC dc, const FontSpec& face, int32_t height, int32_t weight,
              const std::u16string& text, RECT box, UINT flags) {
  const Font font = warningFontAt(face, height, weight);
  SelectedObject selected(dc, font.get());
  drawTextIn(dc, text, box, flags | DT_END_ELLIPSIS | DT_NOPREFIX);
}

// The warning over the causes, in the box of the single-line warning.
void drawIncomplete(HDC dc, const ResultsPage& page, const CaptionBox& caption,
                    const FontSpec& face) {
  const RECT box = captionRect(caption);
  const int32_t width = (box.right - box.left) - 2 * kSideMargin;
  const int32_t boxHeight = box.bottom - box.top;
  const int32_t warningHeight = fittingHeight(dc, face, face.weight, page.warning,
                                              std::min(face.size, boxHeight / 2), width);
  const int32_t causeHeight =
      fittingHeight(dc, face, FW_NORMAL, page.warningCause, boxHeight * 3 / 8, width);
  const int32_t gap = std::max(0, (boxHeight - warningHeight - causeHeight) / 3);
  const UINT flags = captionFlags(caption.alignment);
  RECT warningBox{box.left + kSideMargin, box.top + gap, box.right - kSideMargin,
                  box.top + gap + warningHeight};
  RECT causeBox{warningBox.left, warningBox.bottom + gap, warningBox.right,
                warningBox.bottom + gap + causeHeight};
  drawLine(dc, face, warningHeight, face.weight, page.warning, warningBox, flags);
  drawLine(dc, face, causeHeight, FW_NORMAL, page.warningCause, causeBox, flags);
}

}  // namespace

void paintWarningPanel(HWND window, HDC dc, const ControlRow& row) {
  ProgramContext& context = contextOf(window);
  const SkinConfig& skin = context.skin;
  stretchRowPicture(dc, context, row);
  const ScanResults& results = *context.results;
  const ResultsPage page = resultsPageFor(context.strings, scanVerdict(results),
                                          results.progress.counters.detectionCount.load());
  FontGroup group = rowFontGroup(dc, context, row);
  const CaptionBox& caption = skin.caption.*row.caption;
  if (page.complete)
    drawCaption(dc, page.warning, caption);
  else
    drawIncomplete(dc, page, caption, skin.font.*row.font);
}

}  // namespace vorunda
