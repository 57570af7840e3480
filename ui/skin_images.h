// The skin's pictures, decoded once at start-up from the program's IMAGE_DATA resources
// into bitmaps kept selected in memory device contexts, so that the controls only ever
// copy pixels (Windows only).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "resources/skin_config.h"
#include "ui/com_owners.h"
#include "ui/gdi_owners.h"

namespace vorunda {

enum class PictureKey : uint8_t;  // ui/skin_picture_records.h

// A view of one loaded picture: the memory device context it is selected into and its
// size. The context belongs to SkinImages.
struct SkinImage {
  HDC dc = nullptr;
  int32_t width = 0;
  int32_t height = 0;
};

// The 21 pictures of the skin, one field per CONFIG picture key, width/height being the
// size the controls use (the shared and preset size-record rules already applied: main is
// 800x575; indicatorFull uses the empty indicator's size; both radios use the selected
// radio's; both check boxes the unchecked one's).
struct SkinImages {
  SkinImage main, helpButton, warning, processesScanned, malwareTracesScanned, objectsDetected,
      indicatorEmpty, indicatorFull, nextButton1, nextButton2, previousButton, startButton,
      selectedRadioButton, unselectedRadioButton, minusBox, plusBox, locationIcon,
      uncheckedCheckBox, checkedCheckBox, buyNowButton, infoBox;

  // What the views point into: per picture its decoded picture object (which owns the
  // bitmap) and the memory device context the bitmap is selected into. The context is
  // deleted first (members end in reverse order), then the picture with its bitmap.
  struct Owned {
    ComPtr<IUnknown> picture;
    MemoryDc dc;
  };
  std::vector<Owned> owned;
};

// The picture of `key` in `images`.
const SkinImage& skinImage(const SkinImages& images, PictureKey key);

// The two start-up messages of a picture that cannot be used.
extern const char16_t kOleLoadPictureFailed[];  // "OleLoadPicture() failed!"
extern const char16_t kGetHandleFailed[];       // "picture->get_Handle() failed!"

// Decodes the 21 pictures in the fixed order and builds their device contexts and size
// records; shows "OleLoadPicture() failed!" / "picture->get_Handle() failed!" (caption
// `windowTitle`, error icon, no owner) for a picture that fails, and goes on. A failed
// picture keeps an empty device context and the size its record held (0 unless shared or
// preset). The picture objects, bitmaps and device contexts live in `into` until the next
// call, which starts from fresh size records, replaces the record and frees the ones
// before.
void loadSkinImages(SkinImages& into, HINSTANCE module, const SkinConfig& config,
                    const std::u16string& windowTitle);

// How loadSkinImages shows its messages: MessageBoxW with no owner and the error icon.
// Tests put a counter in its place; returns the function it replaces.
using SkinErrorBox = void (*)(const std::u16string& text, const std::u16string& caption);
SkinErrorBox setSkinErrorBox(SkinErrorBox box);

}  // namespace vorunda
