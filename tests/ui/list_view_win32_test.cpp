// The results list under Wine on the virtual display: a host window like the main
// window, the list at the shipped skin's place, and planted detections. The screen is
// read back at the rows' places; clicks, the wheel, pointer rests and the divider drag
// are real input (SendInput); a name click goes through ShellExecuteW to a recorder
// registered for the http scheme.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <cstdlib>
#include <string>
#include <vector>

#include "utils/text.h"
#include "scan/detection_list.h"
#include "scan/scan_counters.h"
#include "ui/http_recorder.h"
#include "ui/list_view.h"
#include "ui/list_view_shared.h"
#include "ui/english_list_words.h"

namespace vorunda {
namespace {

// The record the tests' list windows share, kept for the whole run as the program keeps
// its own.
ListViewShared& listViewShared() {
  static ListViewShared list;
  return list;
}

constexpr int kHostX = 50, kHostY = 50, kHostWidth = 800, kHostHeight = 575;
constexpr int kListX = 40, kListY = 228, kListWidth = 720, kListHeight = 180;
// Screen position of the client's top-left pixel.
constexpr int kClientX = kHostX + kListX + 1, kClientY = kHostY + kListY + kListHeaderHeight;

const COLORREF kHighRisk1 = RGB(255, 201, 175), kMediumRisk1 = RGB(255, 237, 204), kLowRisk1 = RGB(255, 250, 208);
const COLORREF kNameColor = RGB(0, 97, 199), kLocationsColor = RGB(140, 140, 150);
const COLORREF kPlusInk = RGB(40, 60, 120), kIconInk = RGB(200, 120, 0);

LRESULT CALLBACK hostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOUSEWHEEL && listViewShared().client)
    return SendMessageW(listViewShared().client, message, wParam, lParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

void pump(int milliseconds = 150) {
  const DWORD end = GetTickCount() + DWORD(milliseconds);
  do {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(10);
  } while (GetTickCount() < end);
}

// A 9 x 9 box with a "+" or "-" and a 10 x 9 icon, drawn into memory device contexts.
SkinImage makeImage(int width, int height, bool plus, bool minus) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  ReleaseDC(nullptr, screen);
  SelectObject(dc, bitmap);
  RECT all = {0, 0, width, height};
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(dc, &all, white);
  DeleteObject(white);
  HBRUSH ink = CreateSolidBrush(plus || minus ? kPlusInk : kIconInk);
  if (plus || minus) {
    FrameRect(dc, &all, ink);
    RECT bar = {2, 4, 7, 5};
    FillRect(dc, &bar, ink);
    if (plus) {
      RECT stem = {4, 2, 5, 7};
      FillRect(dc, &stem, ink);
    }
  } else {
    RECT body = {1, 1, width - 1, height - 1};
    FillRect(dc, &body, ink);
  }
  DeleteObject(ink);
  return {dc, width, height};
}

// A font of `size` pixels cell height, as the skin gives its sizes.
HFONT makeFont(int size, int weight, bool underline) {
  return CreateFontW(size, 0, 0, 0, weight, FALSE, underline, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Tahoma");
}

// The encyclopedia's scheme and host: a running update server's when the script that
// asks it for the opened pages gives one, else a made-up one.
std::string encyclopediaBaseForTest() {
  const char* base = std::getenv("VORUNDA_ENCYCLOPEDIA_BASE");
  return base ? base : "http://127.0.0.1:8080";
}

ListViewSkin testSkin() {
  ListViewSkin skin;
  skin.place = {kListX, kListY, kListWidth, kListHeight};
  skin.edgeColor = RGB(127, 157, 185);
  skin.backgroundColor = RGB(255, 255, 255);
  skin.headerColor1 = RGB(248, 248, 248);
  skin.headerColor2 = RGB(216, 221, 230);
  skin.riskColor1[1] = kLowRisk1;
  skin.riskColor1[2] = kMediumRisk1;
  skin.riskColor1[3] = kHighRisk1;
  for (int r = 1; r <= 3; ++r) skin.riskColor2[r] = RGB(255, 255, 255);
  skin.headerFont = makeFont(14, 700, false);
  skin.nameFont = makeFont(16, 700, true);
  skin.riskFont = makeFont(14, 400, false);
  skin.locationsFont = makeFont(14, 400, false);
  skin.nameColor = kNameColor;
  skin.riskColor = RGB(0, 0, 0);
  skin.locationsColor = kLocationsColor;
  skin.plusBox = makeImage(9, 9, true, false);
  skin.minusBox = makeImage(9, 9, false, true);
  skin.locationIcon = makeImage(10, 9, false, false);
  skin.strings = englishListWords();
  skin.encyclopediaBase = fromUtf8(encyclopediaBaseForTest());
  skin.langId = 0x0409;
  return skin;
}

// The screen as 32-bit pixels, read back through the screen's device context.
struct Screen {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;

  void capture() {
    width = GetSystemMetrics(SM_CXSCREEN);
    height = GetSystemMetrics(SM_CYSCREEN);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    BitBlt(dc, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    GdiFlush();
    pixels.assign(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + size_t(width) * height);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
  }
  COLORREF at(int x, int y) const {
    const uint32_t p = pixels[size_t(y) * width + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  // Pixels of `color` (within 24 per channel) in the client rectangle (l, t, r, b).
  int count(int l, int t, int r, int b, COLORREF color) const {
    int n = 0;
    for (int y = kClientY + t; y < kClientY + b; ++y)
      for (int x = kClientX + l; x < kClientX + r; ++x) n += similar(at(x, y), color);
    return n;
  }
  static bool similar(COLORREF a, COLORREF b) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= 24 && std::abs(GetGValue(a) - GetGValue(b)) <= 24 &&
           std::abs(GetBValue(a) - GetBValue(b)) <= 24;
  }
  // Dark pixels (text of the detail column) in a client rectangle.
  int dark(int l, int t, int r, int b) const { return count(l, t, r, b, RGB(0, 0, 0)); }
  // The screen as a BMP file for a person to look at.
  void save(const char* path) const {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return;
    BITMAPFILEHEADER fh = {};
    BITMAPINFOHEADER ih = {};
    ih.biSize = sizeof ih;
    ih.biWidth = width;
    ih.biHeight = -height;
    ih.biPlanes = 1;
    ih.biBitCount = 32;
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof ih;
    fh.bfSize = DWORD(fh.bfOffBits + pixels.size() * 4);
    std::fwrite(&fh, sizeof fh, 1, f);
    std::fwrite(&ih, sizeof ih, 1, f);
    std::fwrite(pixels.data(), 4, pixels.size(), f);
    std::fclose(f);
  }
};

void mouseTo(int x, int y) {
  INPUT in = {};
  in.type = INPUT_MOUSE;
  in.mi.dx = LONG((x * 65535 + GetSystemMetrics(SM_CXSCREEN) / 2) / (GetSystemMetrics(SM_CXSCREEN) - 1));
  in.mi.dy = LONG((y * 65535 + GetSystemMetrics(SM_CYSCREEN) / 2) / (GetSystemMetrics(SM_CYSCREEN) - 1));
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &in, sizeof in);
  pump(60);
}

void mouseButton(bool down) {
  INPUT in = {};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
  SendInput(1, &in, sizeof in);
  pump(60);
}

void click(int x, int y) {
  mouseTo(x, y);
  mouseButton(true);
  mouseButton(false);
  pump(200);
}

void wheel(int delta) {
  INPUT in = {};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = MOUSEEVENTF_WHEEL;
  in.mi.mouseData = DWORD(delta);
  SendInput(1, &in, sizeof in);
  pump(200);
}

SCROLLINFO scrollInfo(int bar) {
  SCROLLINFO info = {};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  GetScrollInfo(listViewShared().client, bar, &info);
  return info;
}

bool barVisible(LONG object) {
  SCROLLBARINFO info = {};
  info.cbSize = sizeof info;
  GetScrollBarInfo(listViewShared().client, object, &info);
  return !(info.rgstate[0] & STATE_SYSTEM_INVISIBLE);
}

std::string artifactsFolder() {
  const char* dir = std::getenv("VORUNDA_SCREENSHOTS");
  return dir ? std::string(dir) + "\\" : std::string();
}

// The planted scan: six detections, twelve rows collapsed, so nine fit and the vertical
// bar shows; "Sidebar" has three locations, "Riskware.Tool & Co" a long path.
class ResultsList : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    progress_ = new ScanProgress;
    list_ = new DetectionList(*progress_);
    list_->addFileHit(u"Trojan.Win32.Agent", u"C:\\Windows\\Temp\\agent.exe");
    list_->addTraceHit(u"Sidebar", RiskLevel::Medium, u"C:\\Program Files\\Sidebar\\sidebar.dll");
    list_->addTraceHit(u"Sidebar", RiskLevel::Medium, u"HKEY_CURRENT_USER\\Software\\Sidebar");
    list_->addTraceHit(u"Sidebar", RiskLevel::Medium, u"C:\\Users\\Public\\Sidebar\\cache.dat");
    list_->addFileHit(u"Heuristic.HiddenModule", u"C:\\Windows\\System32\\hidden.dll");
    std::u16string longPath = u"C:\\Program Files\\Tool & Co";
    for (int k = 0; k < 12; ++k) longPath += u"\\a rather long folder name";
    longPath += u"\\tool.exe";
    list_->addFileHit(u"Riskware.Tool & Co", longPath);
    list_->addFileHit(u"Riskware.Tool & Co", u"C:\\Tool\\second.exe");
    list_->addFileHit(u"Worm.Win32.Fifth", u"C:\\fifth.exe");
    list_->addFileHit(u"Worm.Win32.Sixth", u"C:\\sixth.exe");

    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = hostProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = CreateSolidBrush(RGB(236, 240, 245));
    wc.lpszClassName = L"ResultsListTestHost";
    RegisterClassExW(&wc);
    host_ = CreateWindowExW(0, wc.lpszClassName, L"Results list test", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                            kHostX, kHostY, kHostWidth, kHostHeight, nullptr, nullptr, wc.hInstance, nullptr);
    createCustomListView(host_, listViewShared(), testSkin());
    createCustomListViewClient(listViewShared(), nullptr);
    showDetectionList(listViewShared(), list_);
    SetForegroundWindow(host_);
    pump(500);
  }

  static Detection* entry(int index) {
    Detection* d = list_->first();
    while (index-- > 0) d = d->next();
    return d;
  }
  void snapshot(const char* name) {
    screen_.capture();
    const std::string folder = artifactsFolder();
    if (!folder.empty()) screen_.save((folder + name + ".bmp").c_str());
  }

  static ScanProgress* progress_;
  static DetectionList* list_;
  static HWND host_;
  Screen screen_;
};

ScanProgress* ResultsList::progress_ = nullptr;
DetectionList* ResultsList::list_ = nullptr;
HWND ResultsList::host_ = nullptr;

TEST_F(ResultsList, ShowsEveryDetectionCollapsed) {
  pump(300);
  snapshot("list-collapsed");
  for (const Detection* d = list_->first(); d; d = d->next()) EXPECT_FALSE(d->expanded);
  // Row 2n is detection n's name row: its block starts in its risk colour (right of the
  // name and detail texts), and its name is drawn in the link colour.
  struct Row {
    int row;
    COLORREF risk;
  } rows[] = {{0, kHighRisk1}, {2, kMediumRisk1}, {4, kLowRisk1}, {6, kMediumRisk1}, {8, kHighRisk1}};
  for (const Row& r : rows) {
    const int top = r.row * kListRowHeight;
    EXPECT_TRUE(Screen::similar(screen_.at(kClientX + 690, kClientY + top + 1), r.risk)) << "row " << r.row;
    EXPECT_GT(screen_.count(4, top, 200, top + 16, kNameColor), 20) << "row " << r.row;
    EXPECT_GT(screen_.dark(363, top, 600, top + 16), 20) << "detail text of row " << r.row;
    // The summary line, in the locations' colour, and the plus box beside it.
    EXPECT_GT(screen_.count(28, top + 16, 300, top + 32, kLocationsColor), 20) << "row " << r.row + 1;
    EXPECT_GT(screen_.count(10, top + 20, 19, top + 29, kPlusInk), 15) << "plus box of row " << r.row + 1;
  }
  // The first block's gradient fades to white down to one row below its last row: the
  // next block starts again in its own colour.
  EXPECT_FALSE(Screen::similar(screen_.at(kClientX + 690, kClientY + 31), kHighRisk1));
  EXPECT_TRUE(Screen::similar(screen_.at(kClientX + 690, kClientY + 33), kMediumRisk1));
  // Twelve rows, nine fit: the vertical bar only.
  const SCROLLINFO v = scrollInfo(SB_VERT);
  EXPECT_EQ(v.nMax, 11);
  EXPECT_EQ(v.nPage, 9u);
  EXPECT_TRUE(barVisible(OBJID_VSCROLL));
  EXPECT_FALSE(barVisible(OBJID_HSCROLL));
}

TEST_F(ResultsList, PlusBoxExpandsAndTheScrollRangeFollows) {
  Detection* sidebar = entry(1);
  ASSERT_FALSE(sidebar->expanded);
  click(kClientX + 14, kClientY + 2 * kListRowHeight + 16 + 8);  // its box, row 3
  pump(300);
  snapshot("list-expanded");
  EXPECT_TRUE(sidebar->expanded);
  EXPECT_EQ(scrollInfo(SB_VERT).nMax, 13);  // 14 rows now
  // Three location lines with their icons in rows 3 to 5, the minus box beside the first.
  for (int row = 3; row <= 5; ++row) {
    const int top = row * kListRowHeight;
    EXPECT_GT(screen_.count(46, top, 400, top + 16, kLocationsColor), 20) << "row " << row;
    EXPECT_GT(screen_.count(28, top + 4, 38, top + 13, kIconInk), 30) << "icon of row " << row;
  }
  EXPECT_GT(screen_.count(10, 3 * 16 + 4, 19, 3 * 16 + 13, kPlusInk), 10);
  // The minus box has no vertical stroke: its centre column above the bar is white.
  EXPECT_FALSE(Screen::similar(screen_.at(kClientX + 14, kClientY + 3 * 16 + 4 + 2), kPlusInk));

  click(kClientX + 14, kClientY + 3 * 16 + 8);  // collapse again
  pump(300);
  EXPECT_FALSE(sidebar->expanded);
  EXPECT_EQ(scrollInfo(SB_VERT).nMax, 11);
}

TEST_F(ResultsList, WidestExpandedLineShowsTheHorizontalBar) {
  Detection* tool = entry(3);
  setDetectionExpanded(listViewShared(), *tool, true);
  pump(400);
  EXPECT_TRUE(barVisible(OBJID_HSCROLL));
  const SCROLLINFO h = scrollInfo(SB_HORZ);
  EXPECT_GT(h.nMax, kListWidth);
  SendMessageW(listViewShared().client, WM_HSCROLL, SB_LINERIGHT, 0);
  pump(200);
  EXPECT_EQ(listViewShared().state.horizontal.position, 4);
  SendMessageW(listViewShared().client, WM_HSCROLL, SB_RIGHT, 0);
  pump(300);
  snapshot("list-scrolled-sideways");
  EXPECT_EQ(listViewShared().state.horizontal.position, h.nMax - int(listViewShared().state.horizontal.page));
  // Names and details stay; the plus/minus boxes have moved out of sight to the left.
  screen_.capture();
  EXPECT_GT(screen_.count(4, 0, 200, 16, kNameColor), 20);
  EXPECT_EQ(screen_.count(10, 20, 19, 29, kPlusInk), 0);

  // Collapsed again the lines are gone: the bar hides and the view returns to the left.
  setDetectionExpanded(listViewShared(), *tool, false);
  pump(400);
  EXPECT_FALSE(barVisible(OBJID_HSCROLL));
  EXPECT_EQ(listViewShared().state.horizontal.position, 0);
}

TEST_F(ResultsList, WheelScrollsOneRowPerNotch) {
  mouseTo(kClientX + 300, kClientY + 40);
  ASSERT_EQ(listViewShared().state.vertical.position, 0);
  wheel(-WHEEL_DELTA);
  EXPECT_EQ(listViewShared().state.vertical.position, 1);
  EXPECT_EQ(scrollInfo(SB_VERT).nPos, 1);
  wheel(-WHEEL_DELTA / 2);
  EXPECT_EQ(listViewShared().state.vertical.position, 1);
  wheel(-WHEEL_DELTA / 2);
  EXPECT_EQ(listViewShared().state.vertical.position, 2);
  pump(200);
  snapshot("list-scrolled");
  // Row 2 (the medium-risk "Sidebar") is now at the top.
  EXPECT_TRUE(Screen::similar(screen_.at(kClientX + 690, kClientY + 1), kMediumRisk1));
  wheel(-10 * WHEEL_DELTA);  // never past the last page: 12 rows, 9 shown
  EXPECT_EQ(listViewShared().state.vertical.position, 3);
  wheel(10 * WHEEL_DELTA);
  EXPECT_EQ(listViewShared().state.vertical.position, 0);
}

TEST_F(ResultsList, DividerDragMovesTheDetailTextsWhenReleased) {
  const int headerY = kHostY + kListY + 10;
  const int dividerX = listViewShared().state.dividerX;
  ASSERT_EQ(dividerX, 359);
  pump(200);
  screen_.capture();
  EXPECT_GT(screen_.dark(363, 0, 600, 16), 20);
  EXPECT_EQ(screen_.dark(204, 0, 340, 16), 0);

  mouseTo(kHostX + kListX + dividerX, headerY);
  mouseButton(true);
  mouseTo(kHostX + kListX + 200, headerY);
  pump(200);
  EXPECT_TRUE(listViewShared().state.dragging);
  EXPECT_EQ(listViewShared().state.dividerX, 200);
  screen_.capture();
  EXPECT_GT(screen_.dark(363, 0, 600, 16), 20) << "the rows keep still during the drag";

  mouseButton(false);
  pump(300);
  snapshot("list-divider-moved");
  EXPECT_FALSE(listViewShared().state.dragging);
  EXPECT_EQ(listViewShared().state.dividerX, 200);
  EXPECT_GT(screen_.dark(204, 0, 340, 16), 20);
  EXPECT_EQ(screen_.dark(460, 0, 700, 16), 0);

  // Dragged past the left edge, the divider stops inside the header.
  mouseTo(kHostX + kListX + 200, headerY);
  mouseButton(true);
  mouseTo(kHostX + 5, headerY);
  mouseButton(false);
  EXPECT_EQ(listViewShared().state.dividerX, 1);
  mouseTo(kHostX + kListX + 1, headerY);
  mouseButton(true);
  mouseTo(kHostX + kListX + 359, headerY);
  mouseButton(false);
  EXPECT_EQ(listViewShared().state.dividerX, 359);
}

// The scan thread appends while the list paints: every paint walks a list that is
// growing under it, and the last one shows every row.
TEST_F(ResultsList, PaintsWhileTheScanAppends) {
  ScanProgress progress;
  DetectionList growing(progress);
  growing.addFileHit(u"Growing.First", u"C:\\first.exe");
  showDetectionList(listViewShared(), &growing);
  std::atomic<bool> done{false};
  std::thread scan([&] {
    for (int k = 0; k < 400; ++k) {
      growing.addFileHit(u"Growing." + decimalText(k % 150), u"C:\\place\\" + decimalText(k));
      if (k % 20 == 0) Sleep(1);
    }
    done = true;
  });
  int paints = 0;
  while (!done) {
    for (Detection* d = growing.first(); d; d = d->next()) setDetectionExpanded(listViewShared(), *d, true);
    InvalidateRect(listViewShared().client, nullptr, TRUE);
    UpdateWindow(listViewShared().client);
    ++paints;
  }
  scan.join();
  for (Detection* d = growing.first(); d; d = d->next()) setDetectionExpanded(listViewShared(), *d, true);
  InvalidateRect(listViewShared().client, nullptr, TRUE);
  pump(300);
  EXPECT_GT(paints, 0);
  EXPECT_EQ(growing.size(), 151u);
  EXPECT_EQ(growing.rowCount(), 151u + 401u);
  EXPECT_EQ(scrollInfo(SB_VERT).nMax, int(growing.rowCount()) - 1);
  showDetectionList(listViewShared(), list_);
  pump(300);
}

TEST_F(ResultsList, NameClickOpensTheEncyclopediaPage) {
  struct Case {
    int index, row;
    const char* page;
  } cases[] = {
      {1, 2, "/en/malware/?Adware.Win32.Sidebar"},
      {3, 6, "/en/malware/?Riskware.Tool%20%26%20Co"},
  };
  // With VORUNDA_OPENED_LOG the opened addresses are also listed there, one a line, for
  // the script that asks the server for them.
  std::FILE* log = nullptr;
  if (const char* path = std::getenv("VORUNDA_OPENED_LOG")) log = std::fopen(path, "wb");
  for (const Case& c : cases) {
    HttpRecorder recorder(L"vorunda-list-opened.txt");
    click(kClientX + 12, kClientY + c.row * kListRowHeight + 8);
    const std::vector<RecordedLink> links = recordedLinks(recorder.record, 1);
    ASSERT_EQ(links.size(), 1u) << "detection " << c.index;
    const std::string& opened = links[0].address;
    EXPECT_EQ(opened, encyclopediaBaseForTest() + c.page) << "detection " << c.index;
    if (log) std::fprintf(log, "%s\n", opened.c_str());
  }
  if (log) std::fclose(log);
}

// The cursor follows what is drawn: the hand over a name, the arrow beside it, over the
// detail text and over the box.
TEST_F(ResultsList, HandCursorOverTheDrawnNameOnly) {
  const HCURSOR hand = LoadCursorW(nullptr, IDC_HAND), arrow = LoadCursorW(nullptr, IDC_ARROW);
  struct Case {
    const char* what;
    int x, y;
    HCURSOR cursor;
  } cases[] = {
      {"the first name", 12, 8, hand},
      {"the detail text", 420, 8, arrow},
      {"right of a short name", 300, 8, arrow},
      {"the plus box", 14, 24, arrow},
      {"the ViewDetails line", 120, 24, arrow},
      {"the third name", 30, 4 * 16 + 8, hand},
  };
  for (const Case& c : cases) {
    mouseTo(kClientX + c.x, kClientY + c.y);
    pump(100);
    EXPECT_EQ(GetCursor(), c.cursor) << c.what;
  }
}

// The text of the name tip's tool.
std::u16string tipText() {
  wchar_t text[1024] = {};
  TTTOOLINFOW tool = {};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.hwnd = listViewShared().client;
  tool.uId = 1;
  tool.lpszText = text;
  SendMessageW(listViewShared().tip, TTM_GETTEXTW, WPARAM(1024), LPARAM(&tool));
  return std::u16string(reinterpret_cast<const char16_t*>(text));
}

// A name wider than its column is cut with an ellipsis before the divider, the detail
// text beside it stays readable and is no link, and resting the pointer on the name
// shows it whole in a tip.
TEST_F(ResultsList, LongNameIsCutAtTheDividerAndShownWholeInATip) {
  const std::u16string longName =
      u"Trojan.Win32.Downloader.Agent.AnExtremelyLongVariantName.ThatWouldRunAcrossTheDetailsColumn";
  ScanProgress progress;
  DetectionList longList(progress);
  longList.addFileHit(longName, u"C:\\Users\\Public\\downloader.exe");
  longList.addFileHit(u"Worm.Win32.Short", u"C:\\short.exe");
  showDetectionList(listViewShared(), &longList);
  mouseTo(kClientX + 600, kClientY + 140);
  pump(300);
  screen_.capture();
  const int divider = listViewShared().state.dividerX;
  // Name ink runs up to the end of its column (the ellipsis) and never past it.
  EXPECT_GT(screen_.count(divider - 40, 0, divider - kNameGap, 16, kNameColor), 5);
  EXPECT_EQ(screen_.count(divider - kNameGap, 0, 718, 16, kNameColor), 0);
  EXPECT_GT(screen_.dark(divider + 4, 0, 640, 16), 20) << "the detail text";
  HWND tip = listViewShared().tip;
  ASSERT_NE(tip, nullptr);
  EXPECT_FALSE(IsWindowVisible(tip));

  // The pointer rests on the cut name: the tip shows it whole, below its row.
  mouseTo(kClientX + 200, kClientY + 8);
  pump(1200);
  EXPECT_TRUE(IsWindowVisible(tip));
  EXPECT_EQ(toUtf8(tipText()), toUtf8(longName));
  RECT tipRect;
  GetWindowRect(tip, &tipRect);
  EXPECT_GE(tipRect.top, kClientY + 16);
  EXPECT_GT(tipRect.right - tipRect.left, divider) << "the tip is wider than the name's column";
  snapshot("list-long-name");

  // Over the detail text, and over a short name that is not cut, there is no tip.
  mouseTo(kClientX + 450, kClientY + 8);
  pump(1200);
  EXPECT_FALSE(IsWindowVisible(tip));
  mouseTo(kClientX + 20, kClientY + 2 * 16 + 8);
  pump(1200);
  EXPECT_FALSE(IsWindowVisible(tip));

  // A click on the detail text opens nothing; one on the cut name opens its page.
  {
    HttpRecorder recorder(L"vorunda-list-long-name.txt");
    click(kClientX + 450, kClientY + 8);
    click(kClientX + 100, kClientY + 8);
    const std::vector<RecordedLink> links = recordedLinks(recorder.record, 2);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].address, encyclopediaBaseForTest() + "/en/malware/?" + toUtf8(longName));
  }
  showDetectionList(listViewShared(), list_);
  pump(300);
}

BOOL CALLBACK countChildWindow(HWND, LPARAM count) {
  ++*reinterpret_cast<long*>(count);
  return TRUE;
}

BOOL CALLBACK countTopLevelWindow(HWND window, LPARAM count) {
  ++*reinterpret_cast<long*>(count);
  EnumChildWindows(window, countChildWindow, count);
  return TRUE;
}

// What the process holds of the window system: its USER and GDI objects as Windows
// counts them, and the windows of this thread (top-level ones and all descendants).
struct GuiObjects {
  long user, gdi, windows;
};

GuiObjects guiObjects() {
  long windows = 0;
  EnumThreadWindows(GetCurrentThreadId(), countTopLevelWindow, LPARAM(&windows));
  return {long(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS)),
          long(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)), windows};
}

// Detection k of a planted list: every third a medium-risk "Riskware." name, the others
// high-risk, so the colours of the blocks tell which detections a screen shows.
std::u16string plantedName(int k) {
  return (k % 3 == 0 ? u"Riskware.Sample" : u"Trojan.Sample") + decimalText(k);
}

void plant(DetectionList& list, int detections) {
  for (int k = 0; k < detections; ++k) list.addFileHit(plantedName(k), u"C:\\Samples\\" + decimalText(k) + u".exe");
}

// Shows `list`, painted, scrolled to the top and to the end; returns what the process
// holds then.
GuiObjects showAndScroll(DetectionList& list) {
  showDetectionList(listViewShared(), &list);
  pump(300);
  SendMessageW(listViewShared().client, WM_VSCROLL, SB_BOTTOM, 0);
  pump(300);
  SendMessageW(listViewShared().client, WM_VSCROLL, SB_TOP, 0);
  pump(300);
  return guiObjects();
}

// A hundred thousand detections: the list holds them with as many windows and objects
// as ten take, scrolls to the end and back showing the right blocks, and its names and
// boxes work far down.
TEST_F(ResultsList, HundredThousandDetections) {
  constexpr int kMany = 100000;
  ScanProgress fewProgress, manyProgress;
  DetectionList few(fewProgress), many(manyProgress);
  plant(few, 10);
  const GuiObjects withFew = showAndScroll(few);
  plant(many, kMany);
  many.addFileHit(plantedName(kMany - 1), u"C:\\Samples\\again.exe");  // the last one: 2 locations
  many.addFileHit(plantedName(kMany - 1), u"C:\\Samples\\third.exe");  // and 3
  const GuiObjects withMany = showAndScroll(many);
  std::printf("GUI objects with 10 detections: USER %ld, GDI %ld, windows %ld\n", withFew.user, withFew.gdi,
              withFew.windows);
  std::printf("GUI objects with %d detections: USER %ld, GDI %ld, windows %ld\n", kMany, withMany.user,
              withMany.gdi, withMany.windows);
  EXPECT_TRUE(IsWindowVisible(listViewShared().client));
  EXPECT_LE(withMany.windows, withFew.windows + 1);
  EXPECT_LE(withMany.user, withFew.user + 10);
  EXPECT_LE(withMany.gdi, withFew.gdi + 10);
  EXPECT_GE(withFew.windows, 3) << "host, frame, client";

  EXPECT_EQ(scrollInfo(SB_VERT).nMax, 2 * kMany - 1);
  // At the top: detection 0 (medium), then 1 and 2 (high), then 3 (medium).
  screen_.capture();
  const COLORREF topColors[] = {kMediumRisk1, kHighRisk1, kHighRisk1, kMediumRisk1};
  for (int k = 0; k < 4; ++k)
    EXPECT_TRUE(Screen::similar(screen_.at(kClientX + 690, kClientY + 2 * k * 16 + 1), topColors[k])) << k;

  // At the end the last page shows rows 199991 to 199999: the name rows of detections
  // 99996 (medium), 99997, 99998 (high) and 99999 (medium) in client rows 1, 3, 5, 7.
  SendMessageW(listViewShared().client, WM_VSCROLL, SB_BOTTOM, 0);
  pump(300);
  snapshot("list-hundred-thousand-end");
  EXPECT_EQ(listViewShared().state.vertical.position, 2 * kMany - 9);
  const COLORREF endColors[] = {kMediumRisk1, kHighRisk1, kHighRisk1, kMediumRisk1};
  for (int k = 0; k < 4; ++k) {
    const int top = (1 + 2 * k) * 16;
    EXPECT_TRUE(Screen::similar(screen_.at(kClientX + 690, kClientY + top + 1), endColors[k])) << k;
    EXPECT_GT(screen_.count(4, top, 200, top + 16, kNameColor), 20) << k;
  }

  // A name far down opens its own page.
  {
    HttpRecorder recorder(L"vorunda-list-far-down.txt");
    click(kClientX + 12, kClientY + 5 * 16 + 8);
    const std::vector<RecordedLink> links = recordedLinks(recorder.record, 1);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].address, encyclopediaBaseForTest() + "/en/malware/?" + toUtf8(plantedName(kMany - 2)));
  }
  // The last detection's box opens its three locations: two rows more.
  click(kClientX + 14, kClientY + 8 * 16 + 8);
  pump(300);
  Detection* last = many.first();
  while (last->next()) last = last->next();
  EXPECT_TRUE(last->expanded);
  EXPECT_EQ(scrollInfo(SB_VERT).nMax, 2 * kMany + 1);
  SendMessageW(listViewShared().client, WM_VSCROLL, SB_BOTTOM, 0);
  pump(300);
  screen_.capture();
  EXPECT_GT(screen_.count(46, 8 * 16, 400, 9 * 16, kLocationsColor), 20) << "the third location line";

  // And back to the top.
  SendMessageW(listViewShared().client, WM_VSCROLL, SB_TOP, 0);
  pump(300);
  screen_.capture();
  EXPECT_EQ(listViewShared().state.vertical.position, 0);
  EXPECT_TRUE(Screen::similar(screen_.at(kClientX + 690, kClientY + 1), kMediumRisk1));
  EXPECT_TRUE(Screen::similar(screen_.at(kClientX + 690, kClientY + 2 * 16 + 1), kHighRisk1));
  const GuiObjects afterAll = guiObjects();
  EXPECT_LE(afterAll.windows, withFew.windows + 1);
  showDetectionList(listViewShared(), list_);
  pump(300);
}

}  // namespace
}  // namespace vorunda
