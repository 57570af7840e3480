// Decoding the skin's JPEG resources with OLE's picture loader into memory device contexts.
#include "ui/skin_images.h"

#include <ole2.h>
#include <olectl.h>

#include <array>
#include <cstring>

#include "platform/win32/wide.h"
#include "ui/skin_picture_records.h"

namespace vorunda {

// Defined here for the header's extern declarations, so a test's replacement error box can compare
// the text it receives with them.
const char16_t kOleLoadPictureFailed[] = u"OleLoadPicture() failed!";
const char16_t kGetHandleFailed[] = u"picture->get_Handle() failed!";

namespace {

void showErrorBox(const std::u16string& text, const std::u16string& caption) {
  MessageBoxW(nullptr, wide(text), wide(caption), MB_ICONERROR);
}

// The hook that both failure messages in decodePicture go through; setSkinErrorBox swaps it and
// returns the previous one so a test can put it back.
SkinErrorBox errorBox = showErrorBox;

SkinImage& imageOf(SkinImages& images, PictureKey key) {
  // Member pointers listed in PictureKey order, so a key's underlying value indexes its field:
  // PictureKey::IndicatorFull is 7, and fields[7] is &SkinImages::indicatorFull. A list out of
  // step with the enum would hand one key another picture's view.
  static SkinImage SkinImages::*const fields[kPictureKeyCount] = {
      &SkinImages::main,           &SkinImages::helpButton,
      &SkinImages::warning,        &SkinImages::processesScanned,
      &SkinImages::malwareTracesScanned, &SkinImages::objectsDetected,
      &SkinImages::indicatorEmpty, &SkinImages::indicatorFull,
      &SkinImages::nextButton1,    &SkinImages::nextButton2,
      &SkinImages::previousButton, &SkinImages::startButton,
      &SkinImages::selectedRadioButton, &SkinImages::unselectedRadioButton,
      &SkinImages::minusBox,       &SkinImages::plusBox,
      &SkinImages::locationIcon,   &SkinImages::uncheckedCheckBox,
      &SkinImages::checkedCheckBox, &SkinImages::buyNowButton,
      &SkinImages::infoBox,
  };
  // The key must be one of the 21 enumerators.
  return images.*fields[size_t(key)];
}

// A decoded picture: the picture object, which owns the bitmap, and the bitmap's handle.
struct DecodedPicture {
  ComPtr<IUnknown> picture;
  HBITMAP bitmap = nullptr;
};

// Decodes the IMAGE_DATA resource `name` of `module`; no bitmap (after the message) when it
// is missing, cannot be decoded or yields no bitmap.
DecodedPicture decodePicture(HINSTANCE module, const std::u16string& name,
                             const std::u16string& title) {
  IStream* stream = nullptr;
  DWORD size = 0;
  // Each step runs only when the step before it produced something, so a missing resource, a
  // failed lock or a failed allocation leaves stream null and ends in the OleLoadPicture message.
  if (HRSRC found = FindResourceW(module, wide(name), L"IMAGE_DATA")) {
    HGLOBAL loaded = LoadResource(module, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    size = SizeofResource(module, found);
    // The bytes are copied into movable global memory because CreateStreamOnHGlobal works on an
    // HGLOBAL from GlobalAlloc, not on resource memory.
    HGLOBAL block = bytes ? GlobalAlloc(GMEM_MOVEABLE, size) : nullptr;
    if (void* copy = block ? GlobalLock(block) : nullptr) {
      std::memcpy(copy, bytes, size);
      GlobalUnlock(block);
      // TRUE hands the block to the stream, which frees it when its last reference is released.
      if (FAILED(CreateStreamOnHGlobal(block, TRUE, &stream))) stream = nullptr;
    }
    // The block is freed here only when no stream took it over.
    if (block && !stream) GlobalFree(block);
  }
  ComPtr<IPicture> picture;
  HRESULT loaded =
      stream ? OleLoadPicture(stream, LONG(size), FALSE, IID_IPicture, picture.out()) : E_FAIL;
  // The stream reference is dropped whether or not the decode succeeded.
  if (stream) stream->Release();
  if (FAILED(loaded) || !picture) {
    errorBox(kOleLoadPictureFailed, title);
    return {};
  }
  OLE_HANDLE handle = 0;
  // A zero handle counts as a failed call.
  if (FAILED(picture->get_Handle(&handle)) || !handle) {
    errorBox(kGetHandleFailed, title);
    return {};
  }
  DecodedPicture decoded;
  // OLE_HANDLE is a 32-bit integer, so it is widened through uintptr_t before it becomes a
  // pointer-sized HBITMAP.
  decoded.bitmap = reinterpret_cast<HBITMAP>(static_cast<uintptr_t>(handle));
  decoded.picture.reset(picture.detach());  // the reference moves to the IUnknown owner
  return decoded;
}

// The bitmap's size as GetDIBits reports it into a bare header; false when it cannot.
bool measure(HDC dc, HBITMAP bitmap, PictureSize& size) {
  BITMAPINFO info;
  // With a zeroed header, biBitCount 0, no scan lines and no bits buffer, GetDIBits fills in only
  // the header, which carries the bitmap's width and height.
  std::memset(&info, 0, sizeof info);
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biBitCount = 0;
  if (!GetDIBits(dc, bitmap, 0, 0, nullptr, &info, DIB_RGB_COLORS)) return false;
  size = {info.bmiHeader.biWidth, info.bmiHeader.biHeight};
  return true;
}

}  // namespace

const SkinImage& skinImage(const SkinImages& images, PictureKey key) {
  // The cast only lets both callers share the one table; imageOf writes nothing, and the reference
  // it returns is const again.
  return imageOf(const_cast<SkinImages&>(images), key);
}

SkinErrorBox setSkinErrorBox(SkinErrorBox box) {
  SkinErrorBox previous = errorBox;
  errorBox = box;
  return previous;
}

void loadSkinImages(SkinImages& into, HINSTANCE module, const SkinConfig& config,
                    const std::u16string& windowTitle) {
  static_assert(sizeof(BITMAPINFOHEADER) == 40, "the header GetDIBits fills");
  // Indexed by key value, whatever the decode order; a key that failed keeps a null bitmap.
  std::array<DecodedPicture, kPictureKeyCount> decoded;
  for (PictureKey key : kPictureDecodeOrder)
    decoded[size_t(key)] = decodePicture(module, pictureName(config.picture, key), windowTitle);

  PictureSizeRecords records;
  SkinImages images;
  images.owned.resize(kPictureKeyCount);
  for (PictureKey key : kPictureMeasureOrder) {
    SkinImage& image = imageOf(images, key);
    SkinImages::Owned& owned = images.owned[size_t(key)];
    // Every key gets its own context, including one whose decode failed, because that context is
    // made before the skip below.
    owned.dc = MemoryDc(nullptr);
    image.dc = owned.dc.get();
    HBITMAP bitmap = decoded[size_t(key)].bitmap;
    if (!bitmap) continue;
    owned.picture = std::move(decoded[size_t(key)].picture);
    owned.dc.select(bitmap);
    PictureSize measured;
    // Order matters here: IndicatorEmpty is measured before IndicatorFull, and records keep the
    // first size written, so indicatorFull ends with the empty indicator's size.
    if (measure(image.dc, bitmap, measured)) records.recordMeasured(key, measured);
  }
  // The sizes are read only after every measurement, so a key that reads another key's record sees
  // it filled, whatever the measure order.
  for (size_t i = 0; i < kPictureKeyCount; ++i) {
    const PictureSize size = records.sizeOf(PictureKey(i));
    SkinImage& image = imageOf(images, PictureKey(i));
    image.width = size.width;
    image.height = size.height;
  }
  // The old pictures and contexts in `into` are destroyed by this move assignment, after the new
  // set is complete.
  into = std::move(images);
}

}  // namespace vorunda
