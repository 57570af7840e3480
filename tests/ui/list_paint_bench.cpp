// Benchmark, run by hand under Wine on a display (not a test): one paint of the results
// list holding a thousand detections, beside yardsticks measured in the same run: the
// same number of plain GradientFill and DrawTextW calls into the same window, and one
// frame of 16 ms.
//
//   list_paint_bench.exe [DETECTIONS] [ROUNDS]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/text.h"
#include "scan/detection_list.h"
#include "scan/scan_counters.h"
#include "ui/list_view.h"

using namespace vorunda;

namespace {

LRESULT CALLBACK hostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

void pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

double now() {
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return double(counter.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

struct Figures {
  double median = 0, best = 0;
};

template <typename F>
Figures measure(int rounds, F once) {
  std::vector<double> times;
  for (int r = 0; r < rounds; ++r) {
    const double start = now();
    once(r);
    times.push_back(now() - start);
  }
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times.front()};
}

HFONT font(int size, int weight, bool underline) {
  return CreateFontW(size, 0, 0, 0, weight, FALSE, underline, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Tahoma");
}

}  // namespace

int main(int argc, char** argv) {
  const int detections = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 40;

  // A thousand detections of three locations each; every other one expanded.
  ScanProgress progress;
  DetectionList list(progress);
  for (int d = 0; d < detections; ++d) {
    const std::u16string name = u"Trojan.Win32.Sample" + decimalText(d);
    for (int l = 0; l < 3; ++l)
      list.addFileHit(name, u"C:\\Program Files\\Sample " + decimalText(d) + u"\\module" + decimalText(l) + u".dll");
  }
  int index = 0;
  for (Detection* d = list.first(); d; d = d->next()) d->expanded = index++ % 2 == 0;

  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = hostProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = L"ListPaintBenchHost";
  RegisterClassExW(&wc);
  HWND host = CreateWindowExW(0, wc.lpszClassName, L"List paint benchmark", WS_POPUP | WS_VISIBLE, 0, 0, 800, 575,
                              nullptr, nullptr, wc.hInstance, nullptr);
  ListViewSkin skin;
  skin.place = {40, 228, 720, 180};
  skin.edgeColor = RGB(127, 157, 185);
  skin.backgroundColor = RGB(255, 255, 255);
  skin.headerColor1 = RGB(248, 248, 248);
  skin.headerColor2 = RGB(216, 221, 230);
  for (int r = 1; r <= 3; ++r) {
    skin.riskColor1[r] = RGB(255, 201, 175);
    skin.riskColor2[r] = RGB(255, 255, 255);
  }
  skin.headerFont = font(14, 700, false);
  skin.nameFont = font(16, 700, true);
  skin.riskFont = font(14, 400, false);
  skin.locationsFont = font(14, 400, false);
  skin.strings.viewDetails = u"View all detected locations";
  skin.strings.file1 = u"1 active file";
  skin.strings.file2 = u"%d active files";
  skin.strings.riskHigh = u"high risk";
  skin.plusBox.width = skin.plusBox.height = 9;
  createCustomListView(host, skin);
  HWND client = createCustomListViewClient();
  showDetectionList(&list);
  UpdateWindow(host);
  pump();  // the first paint creates the 2000 child windows

  // One paint of the whole list, nothing scrolled (the children stay where they are).
  const Figures still = measure(rounds, [&](int) {
    InvalidateRect(client, nullptr, TRUE);
    UpdateWindow(client);
  });
  // One paint after a scroll by one row: the visible children move, and repaint.
  const Figures scrolled = measure(rounds, [&](int r) {
    SendMessageW(client, WM_VSCROLL, r % 2 ? SB_LINEUP : SB_LINEDOWN, 0);
    UpdateWindow(client);
    pump();
  });

  // Yardstick: in the same window's device context, one GradientFill per detection and
  // two DrawTextW per row (name and detail, or a location line), all of them, without
  // the list's skipping of rows out of sight.
  const uint32_t rows = list.rowCount();
  HDC dc = GetDC(client);
  SelectObject(dc, skin.riskFont);
  SetBkMode(dc, TRANSPARENT);
  const Figures yardstick = measure(rounds, [&](int) {
    int32_t row = 0;
    for (const Detection* d = list.first(); d; d = d->next()) {
      const int32_t n = d->expanded ? 1 + int32_t(d->locationCount()) : 2;
      TRIVERTEX v[2] = {{0, row * 16, 0xFF00, 0xC900, 0xAF00, 0}, {718, (row + n + 1) * 16, 0xFF00, 0xFF00, 0xFF00, 0}};
      GRADIENT_RECT g = {0, 1};
      GradientFill(dc, v, 2, &g, 1, GRADIENT_FILL_RECT_V);
      for (int32_t k = 0; k < n; ++k) {
        RECT r = {46, (row + k) * 16, 718, (row + k + 1) * 16};
        DrawTextW(dc, L"C:\\Program Files\\Sample 123\\module1.dll", -1, &r, DT_SINGLELINE | DT_VCENTER);
        RECT r2 = {363, (row + k) * 16, 718, (row + k + 1) * 16};
        DrawTextW(dc, L"3 active files - high risk", -1, &r2, DT_SINGLELINE | DT_VCENTER);
      }
      row += n;
    }
    GdiFlush();
  });
  ReleaseDC(client, dc);

  std::printf("detections %d, rows %u, rounds %d (milliseconds; median, best)\n", detections, rows, rounds);
  std::printf("list paint, still               %8.2f %8.2f\n", still.median, still.best);
  std::printf("list paint, after a one-row scroll %5.2f %8.2f\n", scrolled.median, scrolled.best);
  std::printf("yardstick: %u GradientFill + %u DrawTextW %6.2f %8.2f\n", unsigned(detections), 2 * rows,
              yardstick.median, yardstick.best);
  std::printf("one frame                          %5.2f\n", 16.0);
  DestroyWindow(host);
  return 0;
}
