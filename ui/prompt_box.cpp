// The yes/no prompts with their buttons captioned in the interface language.
#include "ui/prompt_box.h"

#include "platform/win32/wide.h"

namespace vorunda {

namespace {

// What the hook of one thread renames; a prompt shown while another is open on the same
// thread (never in this program) keeps the outer one's state aside.
struct PromptHook {
  HHOOK hook = nullptr;
  const PromptButtons* buttons = nullptr;
  bool renamed = false;
};
thread_local PromptHook* currentPrompt = nullptr;

bool isMessageBox(HWND window) {
  wchar_t className[16] = {};
  GetClassNameW(window, className, 16);
  return lstrcmpW(className, L"#32770") == 0 && GetDlgItem(window, IDYES) &&
         GetDlgItem(window, IDNO);
}

void renameButton(HWND box, int id, const std::u16string& label) {
  if (label.empty()) return;
  SetDlgItemTextW(box, id, wide(buttonCaption(label)));
}

// Activation comes after the box has laid itself out and before it is painted: the
// buttons are renamed once, on the first activation of the box.
LRESULT CALLBACK promptHookProc(int code, WPARAM wParam, LPARAM lParam) {
  PromptHook* prompt = currentPrompt;
  if (!prompt) return CallNextHookEx(nullptr, code, wParam, lParam);
  if (code == HCBT_ACTIVATE && !prompt->renamed) {
    HWND box = reinterpret_cast<HWND>(wParam);
    if (isMessageBox(box)) {
      prompt->renamed = true;
      renameButton(box, IDYES, prompt->buttons->yes);
      renameButton(box, IDNO, prompt->buttons->no);
    }
  }
  return CallNextHookEx(prompt->hook, code, wParam, lParam);
}

}  // namespace

std::u16string buttonCaption(const std::u16string& label) {
  if (label.empty() || label.find(u'&') != std::u16string::npos) return label;
  return u"&" + label;
}

int askYesNo(HWND owner, const std::u16string& text, const std::u16string& caption, UINT icon,
             const PromptButtons& buttons) {
  PromptHook prompt;
  prompt.buttons = &buttons;
  prompt.hook = SetWindowsHookExW(WH_CBT, promptHookProc, nullptr, GetCurrentThreadId());
  PromptHook* outer = currentPrompt;
  if (prompt.hook) currentPrompt = &prompt;
  const int answer = MessageBoxW(owner, wide(text), wide(caption), MB_YESNO | icon);
  currentPrompt = outer;
  if (prompt.hook) UnhookWindowsHookEx(prompt.hook);
  return answer;
}

}  // namespace vorunda
