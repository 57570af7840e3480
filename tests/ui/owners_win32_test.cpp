// Under Windows: the owner types free exactly what they hold. A GDI handle that was
// deleted no longer has an object type, so each case looks at the handle's type after the
// owner is gone, moved from or given something else; a bitmap still selected into a
// device context cannot be selected into a second one, which shows the memory context
// gives its picture back; COM's initialisation count shows the scope's pairing.
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>
#include <utility>

#include "ui/com_owners.h"
#include "ui/gdi_owners.h"

namespace vorunda {
namespace {

bool alive(HGDIOBJ object) { return GetObjectType(object) != 0; }

struct GdiKind {
  const char* name;
  HGDIOBJ (*make)();
  DWORD type;
};
const GdiKind kKinds[] = {
    {"font", [] { return HGDIOBJ(CreateFontW(16, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma")); }, OBJ_FONT},
    {"brush", [] { return HGDIOBJ(CreateSolidBrush(RGB(1, 2, 3))); }, OBJ_BRUSH},
    {"pen", [] { return HGDIOBJ(CreatePen(PS_SOLID, 1, RGB(4, 5, 6))); }, OBJ_PEN},
    {"bitmap", [] { return HGDIOBJ(CreateBitmap(4, 4, 1, 32, nullptr)); }, OBJ_BITMAP},
};

TEST(GdiObjectWin32, DeletesItsObjectOnceWhenDestroyedReplacedOrMovedOnto) {
  for (const GdiKind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    HGDIOBJ first = kind.make();
    HGDIOBJ second = kind.make();
    HGDIOBJ third = kind.make();
    ASSERT_EQ(GetObjectType(first), kind.type);
    {
      GdiObject<HGDIOBJ> owner(first);
      EXPECT_EQ(HGDIOBJ(owner), first);
      owner.reset(second);  // the first goes, the second is held
      EXPECT_FALSE(alive(first));
      EXPECT_TRUE(alive(second));
      GdiObject<HGDIOBJ> moved(std::move(owner));  // a move deletes nothing
      EXPECT_EQ(owner.get(), nullptr);
      EXPECT_TRUE(alive(second));
      moved = GdiObject<HGDIOBJ>(third);  // assigning over an owner deletes what it held
      EXPECT_FALSE(alive(second));
      EXPECT_TRUE(alive(third));
    }
    EXPECT_FALSE(alive(third));
  }
}

TEST(GdiObjectWin32, ReleaseHandsTheObjectBackUndeleted) {
  HFONT font = nullptr;
  {
    Font owner(CreateFontW(12, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma"));
    font = owner.release();
  }
  ASSERT_EQ(GetObjectType(font), DWORD(OBJ_FONT));
  DeleteObject(font);
}

TEST(MemoryDcWin32, GivesItsPictureBackAndDeletesItself) {
  Bitmap picture(CreateBitmap(8, 8, 1, 32, nullptr));
  ASSERT_TRUE(picture);
  HDC other = CreateCompatibleDC(nullptr);
  HDC dc = nullptr;
  {
    MemoryDc owner(nullptr);
    dc = owner.get();
    ASSERT_EQ(GetObjectType(dc), DWORD(OBJ_MEMDC));
    owner.select(picture);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), HGDIOBJ(picture.get()));
    // Held by the first context, the picture cannot go into a second one.
    EXPECT_EQ(SelectObject(other, picture), nullptr);
    MemoryDc moved(std::move(owner));  // the move keeps the context and its selection
    EXPECT_EQ(owner.get(), nullptr);
    EXPECT_EQ(moved.get(), dc);
    EXPECT_TRUE(alive(dc));
  }
  EXPECT_FALSE(alive(dc));
  EXPECT_TRUE(alive(picture));  // not the context's to delete
  HGDIOBJ previous = SelectObject(other, picture);
  EXPECT_NE(previous, nullptr);
  SelectObject(other, previous);
  DeleteDC(other);
}

// An object that counts its references.
struct Counted : IUnknown {
  LONG references = 1;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++references); }
  ULONG STDMETHODCALLTYPE Release() override { return ULONG(--references); }
};

TEST(ComPtrWin32, ReleasesEachReferenceItTookOnce) {
  Counted a, b;
  {
    ComPtr<IUnknown> owner(&a);
    ComPtr<IUnknown> moved(std::move(owner));
    EXPECT_FALSE(owner);
    EXPECT_EQ(a.references, 1);
    moved.reset(&b);  // the reference to a goes
    EXPECT_EQ(a.references, 0);
    EXPECT_EQ(b.references, 1);
    void** slot = moved.out();  // emptied for a creation function to fill
    EXPECT_EQ(b.references, 0);
    EXPECT_EQ(*slot, nullptr);
    a.references = 1;
    *slot = static_cast<IUnknown*>(&a);
  }
  EXPECT_EQ(a.references, 0);
  EXPECT_EQ(b.references, 0);
}

TEST(ComScopeWin32, InitialisesTheThreadForItsLifeOnly) {
  HRESULT inside = E_FAIL, after = E_FAIL;
  bool initialised = false;
  std::thread([&] {
    {
      ComScope scope;
      initialised = scope.initialised();
      inside = CoInitialize(nullptr);  // already initialised: S_FALSE
      if (SUCCEEDED(inside)) CoUninitialize();
    }
    after = CoInitialize(nullptr);  // the scope's count is gone: initialised afresh
    if (SUCCEEDED(after)) CoUninitialize();
  }).join();
  EXPECT_TRUE(initialised);
  EXPECT_EQ(inside, S_FALSE);
  EXPECT_EQ(after, S_OK);
}

}  // namespace
}  // namespace vorunda
