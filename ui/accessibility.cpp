// The controls' accessible objects: the standard client object of the window, asked for
// everything but the role, the name and the checked state, which the control's
// description gives.
#include "ui/accessibility.h"

#include <oleacc.h>

#include <atomic>
#include <optional>

#include "platform/win32/wide.h"
#include "ui/com_owners.h"
#include "ui/program_context.h"

namespace vorunda {
namespace {

// A VT_I4 child of CHILDID_SELF asks about the window's client object itself; any other child id
// is passed on unchanged to the standard object.
bool isSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// The standard object with the control's own role, name and state.
class ControlAccessible final : public IAccessible {
 public:
  // Takes over the standard object's reference. The new object starts with one reference, owned by
  // whoever called new.
  ControlAccessible(HWND window, DescribeWindow describe, ComPtr<IAccessible> standard)
      : window_(window), describe_(describe), standard_(std::move(standard)) {}

  // IUnknown. Interfaces beyond IAccessible (IEnumVARIANT, IOleWindow, IServiceProvider)
  // are the standard object's.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
    // IUnknown, IDispatch and IAccessible answer with this wrapper, so a client that asks for any
    // of them reaches the overridden name, role and state. Every other interface comes from the
    // standard object.
    if (!out) return E_POINTER;
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDispatch) ||
        IsEqualIID(id, IID_IAccessible)) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    return standard_->QueryInterface(id, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  // The count is atomic, so increments and decrements from different threads stay exact. The
  // destructor is private, so only the last Release deletes the object.
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // IDispatch, as the standard object answers it.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    return standard_->GetTypeInfoCount(count);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return standard_->GetTypeInfo(index, locale, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override {
    return standard_->GetIDsOfNames(id, names, count, locale, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID id, LCID locale, WORD flags,
                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                   UINT* wrong) override {
    return standard_->Invoke(member, id, locale, flags, params, result, exception, wrong);
  }

  // IAccessible: the control's own answers.
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    // `describe_` is asked afresh on each question, so a renamed control answers with its current
    // name. The explicit length keeps the whole text, and a failed allocation leaves null and
    // reports E_OUTOFMEMORY.
    if (!isSelf(child)) return standard_->get_accName(child, name);
    if (!name) return E_POINTER;
    const std::u16string text = describe_(window_).name;
    *name = SysAllocStringLen(wide(text), UINT(text.size()));
    return *name ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (!isSelf(child)) return standard_->get_accRole(child, role);
    if (!role) return E_POINTER;
    VariantInit(role);
    role->vt = VT_I4;
    role->lVal = standardRole(describe_(window_).role);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    if (!isSelf(child)) return standard_->get_accState(child, state);
    if (!state) return E_POINTER;
    // The standard object's bits (such as invisible or offscreen) are kept. When its call fails or
    // gives a non-VT_I4 value, the bits start from 0.
    VARIANT standard;
    VariantInit(&standard);
    long bits = 0;
    if (SUCCEEDED(standard_->get_accState(child, &standard)) && standard.vt == VT_I4)
      bits = standard.lVal;
    VariantClear(&standard);
    const AccessFacts facts = describe_(window_);
    // Checked, focusable and focused always come from the control, not the standard object.
    // Example: the standard bits say FOCUSABLE|FOCUSED, but facts.focusable is false and the focus
    // is elsewhere, so both bits are cleared. LINKED is only ever added, never cleared.
    bits &= ~long(STATE_SYSTEM_CHECKED | STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED);
    if (facts.checked) bits |= STATE_SYSTEM_CHECKED;
    if (facts.focusable) bits |= STATE_SYSTEM_FOCUSABLE;
    if (GetFocus() == window_) bits |= STATE_SYSTEM_FOCUSED;
    if (facts.role == AccessRole::Link) bits |= STATE_SYSTEM_LINKED;
    VariantInit(state);
    state->vt = VT_I4;
    state->lVal = bits;
    return S_OK;
  }

  // IAccessible: the standard object's answers.
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    return standard_->get_accParent(parent);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    return standard_->get_accChildCount(count);
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
    return standard_->get_accChild(child, object);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    return standard_->get_accValue(child, value);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
    return standard_->get_accDescription(child, text);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* text) override {
    return standard_->get_accHelp(child, text);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
    return standard_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* keys) override {
    return standard_->get_accKeyboardShortcut(child, keys);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
    return standard_->get_accFocus(child);
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
    return standard_->get_accSelection(children);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return standard_->get_accDefaultAction(child, action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    return standard_->accSelect(flags, child);
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                        VARIANT child) override {
    return standard_->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    return standard_->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
    return standard_->accHitTest(x, y, child);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return standard_->accDoDefaultAction(child);
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
    return standard_->put_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return standard_->put_accValue(child, value);
  }

 private:
  // Private, so the object cannot live on the stack or be deleted except by Release.
  ~ControlAccessible() = default;

  HWND window_;
  DescribeWindow describe_;
  ComPtr<IAccessible> standard_;
  // One reference at construction; answerGetObject's ComPtr takes it over without an AddRef.
  std::atomic<ULONG> references_{1};
};

// Handing an object out marshals it, which needs COM on the window's thread: initialised
// there on the first question and kept with the program's context.
bool comReady(HWND window) {
  // The scope is made once per context. If CoInitialize failed, the failed scope stays, and every
  // later question returns false without trying again.
  std::optional<ComScope>& com = contextOf(window).com;
  if (!com) com.emplace();
  return com->initialised();
}

// oleacc.dll's two calls that hand an object out, loaded from the system folder on the
// first question: a program nobody asks (no screen reader running) does not load the
// library, so its modules and start-up stay as they were.
struct OleaccCalls {
  decltype(&CreateStdAccessibleObject) createStandard = nullptr;
  decltype(&LresultFromObject) resultFromObject = nullptr;
};

const OleaccCalls& oleacc() {
  // The static is initialised once, on the first call. If the library or a function is missing,
  // the pointers stay null for the rest of the run. The module is never freed, so the pointers
  // stay valid.
  static const OleaccCalls calls = [] {
    OleaccCalls loaded;
    // LOAD_LIBRARY_SEARCH_SYSTEM32 looks only in the system folder, not in the program's folder or
    // the current folder.
    if (HMODULE module = LoadLibraryExW(L"oleacc.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
      loaded.createStandard = reinterpret_cast<decltype(&CreateStdAccessibleObject)>(
          reinterpret_cast<void*>(GetProcAddress(module, "CreateStdAccessibleObject")));
      loaded.resultFromObject = reinterpret_cast<decltype(&LresultFromObject)>(
          reinterpret_cast<void*>(GetProcAddress(module, "LresultFromObject")));
    }
    return loaded;
  }();
  return calls;
}

// A null window is ignored, so a control that has no window yet can be announced without checks.
void announce(DWORD event, HWND window) {
  if (window) NotifyWinEvent(event, window, OBJID_CLIENT, CHILDID_SELF);
}

}  // namespace

long standardRole(AccessRole role) {
  switch (role) {
    case AccessRole::StaticText: return ROLE_SYSTEM_STATICTEXT;
    case AccessRole::PushButton: return ROLE_SYSTEM_PUSHBUTTON;
    case AccessRole::CheckBox: return ROLE_SYSTEM_CHECKBUTTON;
    case AccessRole::RadioButton: return ROLE_SYSTEM_RADIOBUTTON;
    case AccessRole::Link: return ROLE_SYSTEM_LINK;
    case AccessRole::List: return ROLE_SYSTEM_LIST;
    case AccessRole::ProgressBar: return ROLE_SYSTEM_PROGRESSBAR;
  }
  // A value outside the enumerators falls back to the plain client role.
  return ROLE_SYSTEM_CLIENT;
}

bool answerGetObject(HWND window, WPARAM wParam, LPARAM lParam, DescribeWindow describe,
                     LRESULT& result) {
  // Only the low 32 bits are compared. OBJID_CLIENT is -4 as a LONG, and on 64-bit Windows lParam
  // may arrive as 0xFFFFFFFC or sign-extended to 0xFFFFFFFFFFFFFFFC; both match. A null `describe`
  // leaves the message to default processing.
  if (LONG(lParam) != LONG(OBJID_CLIENT) || !describe) return false;
  const OleaccCalls& calls = oleacc();
  // Any missing piece (library, function or COM) returns false, and the window falls back to the
  // system's default object.
  if (!calls.createStandard || !calls.resultFromObject || !comReady(window)) return false;
  ComPtr<IAccessible> standard;
  // out() releases nothing here, since the pointer is still empty, and gives the creation call the
  // place to write its reference to.
  if (FAILED(calls.createStandard(window, OBJID_CLIENT, IID_IAccessible, standard.out())))
    return false;
  ComPtr<IAccessible> object(new ControlAccessible(window, describe, std::move(standard)));
  // LresultFromObject takes its own reference on the object. The ComPtr's reference is released on
  // return, so the client's reference alone keeps the wrapper alive.
  result = calls.resultFromObject(IID_IAccessible, wParam, object.get());
  // A failure comes back as a negative value, which SUCCEEDED rejects; the caller then uses
  // default processing.
  return SUCCEEDED(HRESULT(result));
}

void announceStateChange(HWND window) { announce(EVENT_OBJECT_STATECHANGE, window); }
void announceNameChange(HWND window) { announce(EVENT_OBJECT_NAMECHANGE, window); }

bool keepSpokenText(HWND window, const std::u16string& text) {
  const int length = GetWindowTextLengthW(window);
  // One extra unit for the terminating NUL. Example: a 7-character title gets an 8-unit buffer,
  // and GetWindowTextW returns 7, so the resize drops the NUL.
  std::u16string current(size_t(length) + 1, u'\0');
  current.resize(size_t(GetWindowTextW(window, wide(current.data()), length + 1)));
  // Equal text sets nothing and announces nothing, so a counter redrawn with the same value stays
  // quiet for screen readers.
  if (current == text) return false;
  SetWindowTextW(window, wide(text));
  // Announced after the text is set, so a reader that asks again on the event gets the new text.
  announceNameChange(window);
  return true;
}

}  // namespace vorunda
