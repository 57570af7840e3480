// The connection and update prompts under Wine, in the three languages of the tables
// embedded in this test: a helper thread reads the box's buttons, message and icon from its
// child windows, then answers by a click or by a button's letter.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/module_resources.h"
#include "resources/ui_strings.h"
#include "ui/prompt_box.h"
#include "utils/text.h"

namespace vorunda {
namespace {

const wchar_t* w(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }
std::u16string u(const wchar_t* text) { return reinterpret_cast<const char16_t*>(text); }

constexpr int kMessageText = 0xFFFF;  // a message box's text
constexpr int kIcon = 0x0440;         // a message box's icon

void pauseForScreenshot() {
  wchar_t value[16] = {};
  if (GetEnvironmentVariableW(L"VORUNDA_SCREENSHOT_PAUSE", value, 16)) Sleep(_wtoi(value));
}

// The visible message box with this caption, waited for up to ten seconds. A message sent
// to it returns once its thread runs the box's loop, after the box was activated.
HWND waitForBox(const std::u16string& caption) {
  for (int i = 0; i < 1000; ++i) {
    HWND box = FindWindowW(L"#32770", w(caption));
    if (box && IsWindowVisible(box)) {
      SendMessageW(box, WM_NULL, 0, 0);
      return box;
    }
    Sleep(10);
  }
  return nullptr;
}

struct ButtonSeen {
  int id;
  std::u16string caption;
  bool fits;  // the caption's width fits inside the button
};

// What the helper read from the box.
struct BoxSeen {
  bool shown = false;
  std::vector<ButtonSeen> buttons;  // the visible buttons in child order
  std::u16string message;
  bool icon = false;
};

bool captionFits(HWND button, const std::u16string& caption) {
  std::u16string plain;
  for (char16_t c : caption)
    if (c != u'&') plain += c;
  HDC dc = GetDC(button);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, w(plain), int(plain.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(button, dc);
  RECT client{};
  GetClientRect(button, &client);
  return size.cx + 4 <= client.right - client.left;
}

BOOL CALLBACK collectButton(HWND child, LPARAM seenPointer) {
  auto* seen = reinterpret_cast<BoxSeen*>(seenPointer);
  wchar_t className[32] = {};
  GetClassNameW(child, className, 32);
  if (lstrcmpiW(className, L"Button") != 0 || !IsWindowVisible(child)) return TRUE;
  wchar_t caption[64] = {};
  GetWindowTextW(child, caption, 64);
  seen->buttons.push_back({GetDlgCtrlID(child), u(caption), captionFits(child, u(caption))});
  return TRUE;
}

enum class Prompt { connection, update };
enum class Answer { clickYes, clickNo, letterOfYes, letterOfNo };

// Shows the prompt as the program does for `strings` while the helper reads it and answers.
int runPrompt(const UiStrings& strings, Prompt prompt, Answer answer, BoxSeen& seen) {
  const std::u16string caption =
      prompt == Prompt::connection ? strings.connection.title : strings.update.title;
  const std::u16string text =
      prompt == Prompt::connection ? promptText(strings.connection) : promptText(strings.update);
  const UINT icon = prompt == Prompt::connection ? 0 : MB_ICONWARNING;
  std::thread helper([&] {
    HWND box = waitForBox(caption);
    if (!box) return;
    seen.shown = true;
    pauseForScreenshot();
    EnumChildWindows(box, collectButton, reinterpret_cast<LPARAM>(&seen));
    wchar_t message[2048] = {};
    GetDlgItemTextW(box, kMessageText, message, 2048);
    seen.message = u(message);
    HWND iconWindow = GetDlgItem(box, kIcon);
    seen.icon = iconWindow && IsWindowVisible(iconWindow) &&
                SendMessageW(iconWindow, STM_GETICON, 0, 0) != 0;
    const bool yes = answer == Answer::clickYes || answer == Answer::letterOfYes;
    HWND button = GetDlgItem(box, yes ? IDYES : IDNO);
    if (answer == Answer::clickYes || answer == Answer::clickNo) {
      PostMessageW(box, WM_COMMAND, MAKEWPARAM(yes ? IDYES : IDNO, BN_CLICKED),
                   reinterpret_cast<LPARAM>(button));
    } else {
      // The letter after the "&" of the button's caption, typed into the box.
      wchar_t caption[64] = {};
      GetWindowTextW(button, caption, 64);
      const wchar_t* mark = wcschr(caption, L'&');
      if (mark && mark[1]) PostMessageW(GetDlgItem(box, IDYES), WM_CHAR, towlower(mark[1]), 0);
    }
    // A box the answer did not close is ended with a value no case expects, so the case
    // fails instead of waiting for ever.
    for (int i = 0; i < 300 && IsWindow(box); ++i) Sleep(10);
    if (IsWindow(box)) EndDialog(box, 0x7FFF);
  });
  const int result = askYesNo(nullptr, text, caption, icon,
                              {strings.update.yes, strings.update.no});
  helper.join();
  return result;
}

UiStrings stringsFor(uint16_t langId) {
  UiStrings strings;
  loadUiStrings(ownModuleResources(), langId, strings);
  return strings;
}

TEST(PromptBoxWin32, ButtonsSpeakTheInterfaceLanguage) {
  const struct {
    const char* name;
    uint16_t langId;
    Prompt prompt;
    Answer answer;
    const char* yes;  // the buttons' captions as read from the box
    const char* no;
    int result;
  } cases[] = {
      {"english_connection_click_yes", 0x0409, Prompt::connection, Answer::clickYes, "&Yes", "&No", IDYES},
      {"english_update_letter_n", 0x0409, Prompt::update, Answer::letterOfNo, "&Yes", "&No", IDNO},
      {"german_connection_click_nein", 0x0407, Prompt::connection, Answer::clickNo, "&Ja", "&Nein", IDNO},
      {"german_connection_letter_j", 0x0407, Prompt::connection, Answer::letterOfYes, "&Ja", "&Nein", IDYES},
      {"german_update_click_ja", 0x0407, Prompt::update, Answer::clickYes, "&Ja", "&Nein", IDYES},
      {"german_update_letter_n", 0x0407, Prompt::update, Answer::letterOfNo, "&Ja", "&Nein", IDNO},
      {"french_connection_letter_n", 0x040C, Prompt::connection, Answer::letterOfNo, "&Oui", "&Non", IDNO},
      {"french_update_letter_o", 0x040C, Prompt::update, Answer::letterOfYes, "&Oui", "&Non", IDYES},
      {"french_update_click_non", 0x040C, Prompt::update, Answer::clickNo, "&Oui", "&Non", IDNO},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const UiStrings strings = stringsFor(c.langId);
    BoxSeen seen;
    const int result = runPrompt(strings, c.prompt, c.answer, seen);
    ASSERT_TRUE(seen.shown) << "no prompt appeared";
    ASSERT_EQ(seen.buttons.size(), 2u);
    EXPECT_EQ(seen.buttons[0].id, IDYES);
    EXPECT_EQ(toUtf8(seen.buttons[0].caption), c.yes);
    EXPECT_EQ(seen.buttons[1].id, IDNO);
    EXPECT_EQ(toUtf8(seen.buttons[1].caption), c.no);
    for (const auto& button : seen.buttons)
      EXPECT_TRUE(button.fits) << toUtf8(button.caption) << " is cut off";
    EXPECT_EQ(result, c.result);
    // The update prompt warns; the connection prompt has no icon and tells the user which
    // of its two buttons tries again, in the buttons' own words.
    EXPECT_EQ(seen.icon, c.prompt == Prompt::update);
    if (c.prompt == Prompt::connection) {
      EXPECT_NE(seen.message.find(strings.update.yes), std::u16string::npos) << toUtf8(seen.message);
      EXPECT_NE(seen.message.find(strings.update.no), std::u16string::npos) << toUtf8(seen.message);
      EXPECT_EQ(seen.message.find(u"OK"), std::u16string::npos) << toUtf8(seen.message);
    }
  }
}

// Outside the prompt the thread's windows are left alone: a message box shown after a
// prompt keeps the system's captions.
TEST(PromptBoxWin32, LaterBoxesKeepTheSystemCaptions) {
  const UiStrings german = stringsFor(0x0407);
  BoxSeen prompt;
  ASSERT_EQ(runPrompt(german, Prompt::update, Answer::clickNo, prompt), IDNO);
  ASSERT_EQ(prompt.buttons.size(), 2u);
  EXPECT_EQ(toUtf8(prompt.buttons[0].caption), "&Ja");

  const std::u16string caption = u"Vorunda plain box";
  BoxSeen plain;
  std::thread helper([&] {
    HWND box = waitForBox(caption);
    if (!box) return;
    EnumChildWindows(box, collectButton, reinterpret_cast<LPARAM>(&plain));
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
  });
  EXPECT_EQ(MessageBoxW(nullptr, L"plain", w(caption), MB_YESNO), IDNO);
  helper.join();
  ASSERT_EQ(plain.buttons.size(), 2u);
  EXPECT_NE(toUtf8(plain.buttons[0].caption), "&Ja");
  EXPECT_NE(toUtf8(plain.buttons[1].caption), "&Nein");
}

}  // namespace
}  // namespace vorunda
