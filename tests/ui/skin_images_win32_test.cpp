// Under Windows: the shipped pictures decoded from the test program's own resources (it
// embeds data/vorunda.rc) have the sizes the controls use and the pixels ImageMagick
// decodes from the same JPEG files; pictures that are missing or undecodable show their
// message once and leave the rest loaded; the fonts are made as CONFIG describes them.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "picture_samples.h"
#include "platform/date_time_format.h"
#include "platform/module_resources.h"
#include "utils/text.h"
#include "platform/win32/wide.h"
#include "ui/skin_fonts.h"
#include "ui/skin_images.h"

namespace vorunda {
namespace {

// The records the tests load into; each load replaces what the one before made.
SkinImages& skinImages() {
  static SkinImages images;
  return images;
}
SkinFonts& skinFonts() {
  static SkinFonts fonts;
  return fonts;
}

const std::u16string kTitle = u"Vorunda picture test";

struct Box {
  std::u16string text, caption;
};
std::vector<Box> boxes;
void countBox(const std::u16string& text, const std::u16string& caption) {
  boxes.push_back({text, caption});
}

// Routes the messages to `boxes` for the life of a test.
struct CountedBoxes {
  CountedBoxes() : previous(setSkinErrorBox(countBox)) { boxes.clear(); }
  ~CountedBoxes() { setSkinErrorBox(previous); }
  SkinErrorBox previous;
};

SkinConfig shippedSkin() {
  SkinConfig config;
  AppSettings settings;
  settings.langId = 0x0409;
  int32_t exitChoice = 1;
  loadSkinConfig(ownModuleResources(), systemDateTimeFormat(), settings, config, exitChoice);
  return config;
}

HINSTANCE self() { return GetModuleHandleW(nullptr); }

struct Field {
  const char* key;
  SkinImage SkinImages::*image;
  std::u16string SkinConfig::Pictures::*name;
  int32_t width, height;  // the size the controls use with the shipped skin
};
using I = SkinImages;
using P = SkinConfig::Pictures;
const Field kFields[] = {
    {"MainImage", &I::main, &P::mainImage, 800, 575},
    {"HelpButtonImage", &I::helpButton, &P::helpButtonImage, 17, 17},
    {"WarningImage", &I::warning, &P::warningImage, 720, 52},
    {"ProcessesScannedImage", &I::processesScanned, &P::processesScannedImage, 239, 24},
    {"MalwareTracesScannedImage", &I::malwareTracesScanned, &P::malwareTracesScannedImage, 239, 24},
    {"ObjectsDetectedImage", &I::objectsDetected, &P::objectsDetectedImage, 239, 24},
    {"IndicatorEmptyImage", &I::indicatorEmpty, &P::indicatorEmptyImage, 720, 20},
    {"IndicatorFullImage", &I::indicatorFull, &P::indicatorFullImage, 720, 20},
    {"NextButton1Image", &I::nextButton1, &P::nextButton1Image, 147, 29},
    {"NextButton2Image", &I::nextButton2, &P::nextButton2Image, 147, 29},
    {"PreviousButtonImage", &I::previousButton, &P::previousButtonImage, 147, 29},
    {"StartButtonImage", &I::startButton, &P::startButtonImage, 147, 29},
    {"SelectedRadioButtonImage", &I::selectedRadioButton, &P::selectedRadioButtonImage, 12, 12},
    {"UnselectedRadioButtonImage", &I::unselectedRadioButton, &P::unselectedRadioButtonImage, 12, 12},
    {"MinusBoxImage", &I::minusBox, &P::minusBoxImage, 9, 9},
    {"PlusBoxImage", &I::plusBox, &P::plusBoxImage, 9, 9},
    {"LocationIconImage", &I::locationIcon, &P::locationIconImage, 10, 9},
    {"UncheckedCheckBoxImage", &I::uncheckedCheckBox, &P::uncheckedCheckBoxImage, 13, 13},
    {"CheckedCheckBoxImage", &I::checkedCheckBox, &P::checkedCheckBoxImage, 13, 13},
    {"BuyNowButtonImage", &I::buyNowButton, &P::buyNowButtonImage, 147, 29},
    {"InfoBoxImageName", &I::infoBox, &P::infoBoxImageName, 720, 80},
};

// The size of the bitmap selected into `dc`; 0 x 0 when there is none.
SIZE selectedBitmapSize(HDC dc) {
  BITMAP bitmap{};
  HGDIOBJ selected = GetCurrentObject(dc, OBJ_BITMAP);
  if (!selected || !GetObjectW(selected, sizeof bitmap, &bitmap)) return {0, 0};
  return {bitmap.bmWidth, bitmap.bmHeight};
}

unsigned rgbAt(HDC dc, int x, int y) {
  COLORREF c = GetPixel(dc, x, y);
  return unsigned(GetRValue(c)) << 16 | unsigned(GetGValue(c)) << 8 | GetBValue(c);
}

TEST(SkinImagesWin32, ShippedPicturesDecodeWithTheirSizesAndPixels) {
  CountedBoxes counted;
  const SkinConfig config = shippedSkin();
  loadSkinImages(skinImages(), self(), config, kTitle);
  EXPECT_TRUE(boxes.empty());

  std::vector<HDC> dcs;
  for (const Field& field : kFields) {
    SCOPED_TRACE(field.key);
    const SkinImage& image = skinImages().*field.image;
    ASSERT_NE(image.dc, nullptr);
    EXPECT_EQ(image.width, field.width);
    EXPECT_EQ(image.height, field.height);
    // Each key is decoded into a bitmap of its own, also where keys share a resource.
    const SIZE bitmap = selectedBitmapSize(image.dc);
    EXPECT_GT(bitmap.cx, 0);
    for (HDC other : dcs) EXPECT_NE(GetCurrentObject(other, OBJ_BITMAP), GetCurrentObject(image.dc, OBJ_BITMAP));
    dcs.push_back(image.dc);

    const std::u16string& resource = config.picture.*field.name;
    int compared = 0;
    for (const PictureSample& sample : kPictureSamples) {
      if (resource != sample.resource) continue;
      SCOPED_TRACE(std::to_string(sample.x) + "," + std::to_string(sample.y));
      EXPECT_EQ(rgbAt(image.dc, sample.x, sample.y), sample.rgb);
      ++compared;
    }
    EXPECT_GE(compared, 4);
  }
}

struct FailureCase {
  const char* name;
  std::u16string P::*changed;
  const char16_t* resource;
  std::u16string expectedMessage;
  SkinImage I::*failed;
  SkinImage I::*sharing;  // a key whose size now comes from another picture, or null
  int32_t expectedWidth, expectedHeight;  // of the failed key's record
};

TEST(SkinImagesWin32, AFailedPictureShowsItsMessageOnceAndTheRestLoads) {
  const FailureCase cases[] = {
      {"no such resource", &P::infoBoxImageName, u"IDR_NO_SUCH_PICTURE", kOleLoadPictureFailed,
       &I::infoBox, nullptr, 0, 0},
      {"an empty name", &P::helpButtonImage, u"", kOleLoadPictureFailed, &I::helpButton, nullptr,
       0, 0},
      {"bytes that are no picture", &P::warningImage, u"IDR_NOT_A_PICTURE",
       kOleLoadPictureFailed, &I::warning, nullptr, 0, 0},
      // The shared indicator record then takes the full picture's size.
      {"the empty indicator", &P::indicatorEmptyImage, u"IDR_NO_SUCH_PICTURE",
       kOleLoadPictureFailed, &I::indicatorEmpty, &I::indicatorFull, 720, 20},
      // The preset main record keeps the window size.
      {"the main picture", &P::mainImage, u"IDR_NO_SUCH_PICTURE", kOleLoadPictureFailed,
       &I::main, nullptr, 800, 575},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    CountedBoxes counted;
    SkinConfig config = shippedSkin();
    config.picture.*c.changed = c.resource;
    loadSkinImages(skinImages(), self(), config, kTitle);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(toUtf8(boxes[0].text), toUtf8(c.expectedMessage));
    EXPECT_EQ(toUtf8(boxes[0].caption), toUtf8(kTitle));

    const SkinImage& failed = skinImages().*c.failed;
    EXPECT_NE(failed.dc, nullptr);  // an empty device context
    EXPECT_EQ(selectedBitmapSize(failed.dc).cx, 1);  // only the 1 x 1 stock bitmap
    EXPECT_EQ(failed.width, c.expectedWidth);
    EXPECT_EQ(failed.height, c.expectedHeight);
    if (c.sharing) {
      EXPECT_EQ((skinImages().*c.sharing).width, c.expectedWidth);
      EXPECT_EQ(selectedBitmapSize((skinImages().*c.sharing).dc).cx, 720);
    }
    for (const Field& field : kFields) {
      if (field.image == c.failed || field.image == c.sharing) continue;
      SCOPED_TRACE(field.key);
      EXPECT_EQ((skinImages().*field.image).width, field.width);
      EXPECT_GT(selectedBitmapSize((skinImages().*field.image).dc).cx, 1);
    }
  }
}

TEST(SkinImagesWin32, SizeRecordsIgnorePicturesOfOtherSizes) {
  CountedBoxes counted;
  SkinConfig config = shippedSkin();
  config.picture.mainImage = u"IDR_PANEL";            // 239 x 24 behind an 800 x 575 window
  config.picture.indicatorFullImage = u"IDR_MAIN";    // 800 x 575 beside a 720 x 20 empty bar
  config.picture.unselectedRadioButtonImage = u"IDR_MAIN";
  config.picture.checkedCheckBoxImage = u"IDR_BUTTON";
  loadSkinImages(skinImages(), self(), config, kTitle);
  EXPECT_TRUE(boxes.empty());
  const SkinImages& images = skinImages();
  EXPECT_EQ(selectedBitmapSize(images.main.dc).cx, 239);
  EXPECT_EQ(images.main.width, 800);
  EXPECT_EQ(images.main.height, 575);
  EXPECT_EQ(selectedBitmapSize(images.indicatorFull.dc).cx, 800);
  EXPECT_EQ(images.indicatorFull.width, 720);
  EXPECT_EQ(images.indicatorFull.height, 20);
  EXPECT_EQ(images.unselectedRadioButton.width, 12);
  EXPECT_EQ(images.unselectedRadioButton.height, 12);
  EXPECT_EQ(images.checkedCheckBox.width, 13);
  EXPECT_EQ(images.checkedCheckBox.height, 13);
}

// The real message box: shown without an owner, with the title as caption and the text.
// A helper thread finds the dialog among the windows of the loading thread, reads it and
// presses OK; if it finds none it stops looking once loading has returned.
struct SeenBox {
  int count = 0;
  std::u16string caption, text;
  HWND owner = reinterpret_cast<HWND>(1);
  HICON icon = nullptr;
};

BOOL CALLBACK readBox(HWND window, LPARAM seenPointer) {
  auto& seen = *reinterpret_cast<SeenBox*>(seenPointer);
  wchar_t className[64] = {};
  GetClassNameW(window, className, 64);
  if (std::wstring(className) != L"#32770" || !IsWindowVisible(window)) return TRUE;
  ++seen.count;
  wchar_t caption[256] = {};
  GetWindowTextW(window, caption, 256);
  seen.caption = utf16(caption);
  seen.owner = GetWindow(window, GW_OWNER);
  EnumChildWindows(
      window,
      [](HWND child, LPARAM textPointer) {
        wchar_t buffer[256] = {};
        if (GetWindowTextW(child, buffer, 256) > 0 &&
            std::u16string(utf16(buffer)).find(u"failed") != std::u16string::npos)
          *reinterpret_cast<std::u16string*>(textPointer) = utf16(buffer);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&seen.text));
  EnumChildWindows(
      window,
      [](HWND child, LPARAM iconPointer) {
        if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
          *reinterpret_cast<HICON*>(iconPointer) =
              reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&seen.icon));
  PostMessageW(window, WM_COMMAND, IDOK, 0);
  return FALSE;
}

TEST(SkinImagesWin32, TheRealMessageBoxShowsTheFailure) {
  SkinConfig config = shippedSkin();
  config.picture.plusBoxImage = u"IDR_NO_SUCH_PICTURE";
  const DWORD loadingThread = GetCurrentThreadId();
  std::atomic<bool> done{false};
  SeenBox seen;
  std::thread closer([&] {
    while (!done) {
      const int before = seen.count;
      EnumThreadWindows(loadingThread, readBox, reinterpret_cast<LPARAM>(&seen));
      Sleep(seen.count == before ? 20 : 300);  // give a closed box time to go
    }
  });
  loadSkinImages(skinImages(), self(), config, kTitle);
  done = true;
  closer.join();
  EXPECT_EQ(seen.count, 1);
  EXPECT_EQ(toUtf8(seen.caption), toUtf8(kTitle));
  EXPECT_EQ(toUtf8(seen.text), "OleLoadPicture() failed!");
  EXPECT_EQ(seen.owner, nullptr);
  EXPECT_NE(seen.icon, nullptr);
  EXPECT_EQ(seen.icon, LoadIconW(nullptr, IDI_ERROR));  // the shared system icon
  EXPECT_EQ(skinImages().plusBox.width, 0);
  EXPECT_EQ(skinImages().minusBox.width, 9);
}

TEST(SkinFontsWin32, FontsAsConfigDescribesThem) {
  const SkinConfig config = shippedSkin();
  createSkinFonts(skinFonts(), config);
  using F = SkinConfig::Fonts;
  const struct {
    const char* prefix;
    Font SkinFonts::*font;
    FontSpec F::*fontSpec;
    LONG height, weight;
    BYTE underline;
  } fonts[] = {
      {"Help", &SkinFonts::help, &F::help, 16, 0, 0},
      {"Warning", &SkinFonts::warning, &F::warning, 26, 700, 0},
      {"SaveLog", &SkinFonts::saveLog, &F::saveLog, 16, 700, 1},
      {"Stats", &SkinFonts::stats, &F::stats, 16, 0, 0},
      {"ObjectsDetected", &SkinFonts::objectsDetected, &F::objectsDetected, 16, 700, 0},
      {"Scanning", &SkinFonts::scanning, &F::scanning, 16, 700, 0},
      {"ScannedFileName", &SkinFonts::scannedFileName, &F::scannedFileName, 16, 0, 0},
      {"ListViewHeader", &SkinFonts::listViewHeader, &F::listViewHeader, 14, 700, 0},
      {"ListViewMalwareName", &SkinFonts::listViewMalwareName, &F::listViewMalwareName, 16, 700, 1},
      {"ListViewLocations", &SkinFonts::listViewLocations, &F::listViewLocations, 14, 0, 0},
      {"ListViewRisk", &SkinFonts::listViewRisk, &F::listViewRisk, 14, 0, 0},
      {"Info", &SkinFonts::info, &F::info, 14, 400, 0},
      {"Copyright", &SkinFonts::copyright, &F::copyright, 16, 0, 0},
      {"WebsiteURL", &SkinFonts::websiteUrl, &F::websiteUrl, 16, 0, 1},
      {"Button", &SkinFonts::button, &F::button, 16, 0, 0},
      {"Radio", &SkinFonts::radio, &F::radio, 18, 700, 0},
      {"RadioDetails", &SkinFonts::radioDetails, &F::radioDetails, 13, 700, 0},
      {"BuyNowButton", &SkinFonts::buyNowButton, &F::buyNowButton, 16, 0, 0},
      {"Indicator", &SkinFonts::indicator, &F::indicator, 16, 700, 0},
      {"LicenseAgreementLink", &SkinFonts::licenseAgreementLink, &F::licenseAgreementLink, 16, 0, 0},
  };
  HDC dc = CreateCompatibleDC(nullptr);
  std::vector<HFONT> made;
  for (const auto& f : fonts) {
    SCOPED_TRACE(f.prefix);
    HFONT font = skinFonts().*f.font;
    ASSERT_NE(font, nullptr);
    for (HFONT other : made) EXPECT_NE(other, font);
    made.push_back(font);
    LOGFONTW logFont{};
    ASSERT_EQ(GetObjectW(font, sizeof logFont, &logFont), int(sizeof logFont));
    EXPECT_EQ(logFont.lfHeight, f.height);
    EXPECT_EQ(logFont.lfHeight, (config.font.*f.fontSpec).size);
    EXPECT_EQ(logFont.lfWeight, f.weight);
    EXPECT_EQ(logFont.lfItalic, 0);
    EXPECT_EQ(logFont.lfUnderline, f.underline);
    EXPECT_EQ(logFont.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(toUtf8(utf16(logFont.lfFaceName)), "Tahoma");
    // A positive height asks for the cell's height (ascent plus descent), not the
    // character's: the character height is the cell less its internal leading. The
    // rasteriser rounds the em size to whole pixels, so the cell may come out a pixel off.
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    ASSERT_TRUE(GetTextMetricsW(dc, &metrics));
    EXPECT_NEAR(metrics.tmHeight, f.height, 1);
    EXPECT_EQ(metrics.tmWeight, f.weight == 700 ? 700 : 400);  // Tahoma Bold for 700
    EXPECT_GT(metrics.tmInternalLeading, 0);
    EXPECT_LT(metrics.tmHeight - metrics.tmInternalLeading, f.height - 1);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    EXPECT_EQ(toUtf8(utf16(face)), "Tahoma");
    SelectObject(dc, old);
  }
  DeleteDC(dc);
}

TEST(SkinFontsWin32, AnyNonZeroItalicIsOn) {
  SkinConfig config = shippedSkin();
  config.font.copyright.italic = 5;  // anything but 0 is on
  config.font.copyright.underline = 0;
  createSkinFonts(skinFonts(), config);
  LOGFONTW logFont{};
  ASSERT_TRUE(GetObjectW(skinFonts().copyright, sizeof logFont, &logFont));
  EXPECT_NE(logFont.lfItalic, 0);
  EXPECT_EQ(logFont.lfUnderline, 0);
}

// Loading the fonts or the pictures again frees the ones before: their handles, the
// memory contexts and the bitmaps selected into them no longer exist afterwards.
TEST(SkinOwnersWin32, LoadingAgainFreesTheFormerFontsAndPictures) {
  CountedBoxes counted;
  const SkinConfig config = shippedSkin();
  createSkinFonts(skinFonts(), config);
  loadSkinImages(skinImages(), self(), config, kTitle);
  const HFONT formerFonts[] = {skinFonts().help, skinFonts().button, skinFonts().licenseAgreementLink};
  const HDC formerDcs[] = {skinImages().main.dc, skinImages().plusBox.dc, skinImages().infoBox.dc};
  std::vector<HGDIOBJ> formerBitmaps;
  for (HDC dc : formerDcs) {
    ASSERT_EQ(GetObjectType(dc), DWORD(OBJ_MEMDC));
    formerBitmaps.push_back(GetCurrentObject(dc, OBJ_BITMAP));
    ASSERT_EQ(GetObjectType(formerBitmaps.back()), DWORD(OBJ_BITMAP));
  }
  for (HFONT font : formerFonts) ASSERT_EQ(GetObjectType(font), DWORD(OBJ_FONT));

  createSkinFonts(skinFonts(), config);
  loadSkinImages(skinImages(), self(), config, kTitle);
  for (HFONT font : formerFonts) EXPECT_EQ(GetObjectType(font), 0u);
  for (HDC dc : formerDcs) EXPECT_EQ(GetObjectType(dc), 0u);
  for (HGDIOBJ bitmap : formerBitmaps) EXPECT_EQ(GetObjectType(bitmap), 0u);
  // The new ones are in place and usable.
  EXPECT_EQ(GetObjectType(skinFonts().help), DWORD(OBJ_FONT));
  EXPECT_EQ(selectedBitmapSize(skinImages().main.dc).cx, 800);
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace vorunda
