// Benchmark, run by hand under Wine on a display (not a test): one paint of the results
// list for each list size asked for, with the list still and after a one-row scroll, at
// the top and at the bottom of the list, beside yardsticks measured in the same run: one
// frame of 16 ms, the rows one screen holds drawn with plain GradientFill and DrawTextW
// calls (the least any list must do per paint), and the vertical scroll bar moved by
// one with nothing else (what every scroll costs before the list paints anything). It also prints the process's
// USER and GDI object counts and its windows once each list has been painted.
//
//   list_paint_bench.exe [ROUNDS] [DETECTIONS ...]     (default: 40 1000 100000)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "utils/text.h"
#include "scan/detection_list.h"
#include "scan/scan_counters.h"
#include "ui/list_view.h"
#include "ui/list_view_shared.h"

using namespace vorunda;

namespace {

// The record the benchmark's list windows share.
ListViewShared& listViewShared() {
  static ListViewShared list;
  return list;
}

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

BOOL CALLBACK countChild(HWND, LPARAM count) {
  ++*reinterpret_cast<long*>(count);
  return TRUE;
}

BOOL CALLBACK countTopLevel(HWND window, LPARAM count) {
  ++*reinterpret_cast<long*>(count);
  EnumChildWindows(window, countChild, count);
  return TRUE;
}

// The windows this thread owns, top-level ones and all their descendants.
long threadWindows() {
  long count = 0;
  EnumThreadWindows(GetCurrentThreadId(), countTopLevel, LPARAM(&count));
  return count;
}

// `detections` detections of three locations each, every other one expanded.
std::unique_ptr<DetectionList> plantedList(ScanProgress& progress, int detections) {
  auto list = std::make_unique<DetectionList>(progress);
  for (int d = 0; d < detections; ++d) {
    const std::u16string name = u"Trojan.Win32.Sample" + decimalText(d);
    for (int l = 0; l < 3; ++l)
      list->addFileHit(name, u"C:\\Program Files\\Sample " + decimalText(d) + u"\\module" + decimalText(l) + u".dll");
  }
  int index = 0;
  for (Detection* d = list->first(); d; d = d->next()) d->expanded = index++ % 2 == 0;
  return list;
}

// Yardstick: the rows one client of `rows` rows shows, drawn into its device context
// with plain calls: a GradientFill per block (two rows each) and two DrawTextW per row.
Figures screenfulYardstick(HWND client, HFONT textFont, int rows, int rounds) {
  HDC dc = GetDC(client);
  HGDIOBJ old = SelectObject(dc, textFont);
  SetBkMode(dc, TRANSPARENT);
  const Figures figures = measure(rounds, [&](int) {
    for (int32_t row = 0; row < rows; row += 2) {
      TRIVERTEX v[2] = {{0, row * 16, 0xFF00, 0xC900, 0xAF00, 0}, {718, (row + 3) * 16, 0xFF00, 0xFF00, 0xFF00, 0}};
      GRADIENT_RECT g = {0, 1};
      GradientFill(dc, v, 2, &g, 1, GRADIENT_FILL_RECT_V);
      for (int32_t k = row; k < row + 2; ++k) {
        RECT r = {46, k * 16, 718, (k + 1) * 16};
        DrawTextW(dc, L"C:\\Program Files\\Sample 123\\module1.dll", -1, &r, DT_SINGLELINE | DT_VCENTER);
        RECT r2 = {363, k * 16, 718, (k + 1) * 16};
        DrawTextW(dc, L"3 active files - high risk", -1, &r2, DT_SINGLELINE | DT_VCENTER);
      }
    }
    GdiFlush();
  });
  SelectObject(dc, old);
  ReleaseDC(client, dc);
  return figures;
}

// Yardstick: the vertical bar alone moved by one, back and forth, as every scroll must
// (SetScrollInfo with SIF_POS, redrawn), with no paint of the client.
Figures scrollBarYardstick(HWND client, int rounds) {
  SCROLLINFO saved = {};
  saved.cbSize = sizeof saved;
  saved.fMask = SIF_ALL;
  GetScrollInfo(client, SB_VERT, &saved);
  SCROLLINFO range = saved;
  range.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  range.nMin = 0;
  range.nMax = 100;
  range.nPage = 9;
  range.nPos = 0;
  SetScrollInfo(client, SB_VERT, &range, TRUE);
  const Figures figures = measure(rounds, [&](int r) {
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_POS;
    info.nPos = r % 2 ? 0 : 1;
    SetScrollInfo(client, SB_VERT, &info, TRUE);
    pump();
  });
  saved.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  SetScrollInfo(client, SB_VERT, &saved, TRUE);
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
  std::vector<int> sizes;
  for (int k = 2; k < argc; ++k) sizes.push_back(std::atoi(argv[k]));
  if (sizes.empty()) sizes = {1000, 100000};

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
  createCustomListView(host, listViewShared(), skin);
  HWND client = createCustomListViewClient(listViewShared(), nullptr);
  UpdateWindow(host);
  pump();
  std::printf("before any list: USER objects %lu, GDI objects %lu, windows %ld\n",
              GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS),
              GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), threadWindows());

  RECT clientRect;
  GetClientRect(client, &clientRect);
  const Figures yardstick = screenfulYardstick(client, skin.riskFont, int(clientRect.bottom / 16) + 1, rounds);
  Figures barYardstick;

  for (int detections : sizes) {
    ScanProgress progress;
    const double plantStart = now();
    std::unique_ptr<DetectionList> list = plantedList(progress, detections);
    const double planted = now() - plantStart;
    showDetectionList(listViewShared(), list.get());
    SendMessageW(client, WM_VSCROLL, SB_TOP, 0);
    const double firstStart = now();
    UpdateWindow(client);
    pump();
    const double first = now() - firstStart;
    const DWORD userObjects = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    const DWORD gdiObjects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    const long windows = threadWindows();

    auto still = [&](int) {
      InvalidateRect(client, nullptr, TRUE);
      UpdateWindow(client);
    };
    auto scrolled = [&](int r) {
      SendMessageW(client, WM_VSCROLL, r % 2 ? SB_LINEUP : SB_LINEDOWN, 0);
      UpdateWindow(client);
      pump();
    };
    const Figures topStill = measure(rounds, still);
    const Figures topScrolled = measure(rounds, scrolled);
    if (barYardstick.median == 0) barYardstick = scrollBarYardstick(client, rounds);
    SendMessageW(client, WM_VSCROLL, SB_BOTTOM, 0);
    UpdateWindow(client);
    pump();
    const Figures bottomStill = measure(rounds, still);
    // At the bottom a line down does nothing: scroll up first, then down.
    auto scrolledAtBottom = [&](int r) { scrolled(r + 1); };
    const Figures bottomScrolled = measure(rounds, scrolledAtBottom);

    std::printf("\ndetections %d, rows %u, rounds %d (milliseconds; median, best)\n", detections,
                list->rowCount(), rounds);
    std::printf("  planting the list                        %9.1f\n", planted);
    std::printf("  first paint                              %9.2f\n", first);
    std::printf("  paint at the top, still                  %9.2f %8.2f\n", topStill.median, topStill.best);
    std::printf("  paint at the top, after a one-row scroll %9.2f %8.2f\n", topScrolled.median, topScrolled.best);
    std::printf("  paint at the end, still                  %9.2f %8.2f\n", bottomStill.median, bottomStill.best);
    std::printf("  paint at the end, after a one-row scroll %9.2f %8.2f\n", bottomScrolled.median,
                bottomScrolled.best);
    std::printf("  USER objects %lu, GDI objects %lu, windows %ld\n", userObjects, gdiObjects, windows);
    showDetectionList(listViewShared(), nullptr);
  }
  std::printf("\nyardstick: one screenful drawn with plain calls %6.2f %8.2f\n", yardstick.median, yardstick.best);
  std::printf("yardstick: the scroll bar alone moved by one      %6.2f %8.2f\n", barYardstick.median,
              barYardstick.best);
  std::printf("one frame                                       %6.2f\n", 16.0);
  DestroyWindow(host);
  return 0;
}
