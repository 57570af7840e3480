// The program's yes/no prompts: the system's message box with its Yes and No buttons
// captioned in the interface language instead of the system's.
#pragma once

#include <windows.h>

#include <string>

namespace vorunda {

// The captions of the two buttons, as the string tables hold them ("Ja", "Nein").
struct PromptButtons {
  std::u16string yes, no;
};

// The caption a button gets for `label`: the label with its first letter marked as the
// keyboard mnemonic ("&Ja"), so the letter presses the button as "&Yes" and "&No" do in
// the system's box. A label that already has a mnemonic (an "&") is kept as it is.
std::u16string buttonCaption(const std::u16string& label);

// MessageBoxW with MB_YESNO | `icon`: owner `owner` (may be null), caption `caption`,
// message `text`; the Yes and No buttons are captioned from `buttons` while the box is
// shown (a CBT hook of the calling thread renames them when the box is activated). An
// empty label leaves the system's caption. Returns what MessageBoxW returns: IDYES, IDNO,
// or 0 when the box could not be shown.
int askYesNo(HWND owner, const std::u16string& text, const std::u16string& caption, UINT icon,
             const PromptButtons& buttons);

}  // namespace vorunda
