// Redirect-service addresses for every kind, language and referrer, the service address
// with and without -u=, and the one retry of a failed open.
#include <gtest/gtest.h>

#include <vector>

#include "platform/shell_open.h"
#include "utils/text.h"
#include "ui/redirect_links.h"

namespace vorunda {
namespace {

constexpr char16_t kBase[] = u"http://www.vorunda.example/redirect?";

struct LinkCase {
  LinkKind kind;
  uint16_t langId;
  const char16_t* refer;
  bool infected;
  const char16_t* query;  // what follows the service address
};

TEST(RedirectLinks, EveryKindLanguageAndReferrer) {
  const LinkCase cases[] = {
      {LinkKind::Help, 0x0409, u"vorunda", false, u"p=rz3mesa&v=1.0&t=help&l=en-us&refer=vorunda"},
      {LinkKind::Home, 0x0407, u"vorunda", false, u"p=rz3mesa&v=1.0&t=home&l=de-de&refer=vorunda"},
      {LinkKind::License, 0x040C, u"vorunda", true,
       u"p=rz3mesa&v=1.0&t=license&l=fr-fr&refer=vorunda"},
      {LinkKind::DownloadRz3mesa, 0x040C, u"vorunda", false,
       u"p=rz3mesa&v=1.0&t=download_rz3mesa&l=fr-fr&refer=vorunda"},
      {LinkKind::DownloadRz3dorn, 0x0409, u"", false,
       u"p=rz3mesa&v=1.0&t=download_rz3dorn&l=en-us"},
      {LinkKind::Order, 0x0409, u"vorunda", true,
       u"p=rz3mesa&v=1.0&l=en-us&t=order_infected&refer=vorunda"},
      {LinkKind::Order, 0x0409, u"vorunda", false,
       u"p=rz3mesa&v=1.0&l=en-us&t=order_clean&refer=vorunda"},
      {LinkKind::Order2, 0x0407, u"", true, u"p=rz3mesa&v=1.0&l=de-de&t=order2_infected"},
      {LinkKind::Order2, 0x0407, u"", false, u"p=rz3mesa&v=1.0&l=de-de&t=order2_clean"},
      {LinkKind::Order3, 0x040C, u"x", true, u"p=rz3mesa&v=1.0&l=fr-fr&t=order3_infected&refer=x"},
      {LinkKind::Order3, 0x040C, u"x", false, u"p=rz3mesa&v=1.0&l=fr-fr&t=order3_clean&refer=x"},
      // Only the primary language counts: Austrian German, Canadian French, Spanish.
      {LinkKind::Help, 0x0C07, u"", false, u"p=rz3mesa&v=1.0&t=help&l=de-de"},
      {LinkKind::Help, 0x0C0C, u"", false, u"p=rz3mesa&v=1.0&t=help&l=fr-fr"},
      {LinkKind::Help, 0x0C0A, u"", false, u"p=rz3mesa&v=1.0&t=help&l=en-us"},
      {LinkKind::Help, 0x0000, u"", false, u"p=rz3mesa&v=1.0&t=help&l=en-us"},
      // The referrer is appended exactly as configured.
      {LinkKind::Home, 0x0409, u"a b&c=d%", false,
       u"p=rz3mesa&v=1.0&t=home&l=en-us&refer=a b&c=d%"},
      // The infected flag means nothing to the kinds that are not order links.
      {LinkKind::Help, 0x0409, u"", true, u"p=rz3mesa&v=1.0&t=help&l=en-us"},
  };
  for (const LinkCase& c : cases) {
    EXPECT_EQ(toUtf8(redirectLinkAddress(kBase, c.kind, c.langId, c.refer, c.infected)),
              toUtf8(std::u16string(kBase) + c.query))
        << toUtf8(c.query);
  }
}

TEST(RedirectLinks, LongReferrerIsNotCut) {
  const std::u16string refer(300, u'r');
  const std::u16string address = redirectLinkAddress(kBase, LinkKind::License, 0x0409, refer, false);
  EXPECT_EQ(address.substr(address.size() - refer.size()), refer);
}

// Records every open and answers from a script of results.
class RecordingShell final : public ShellOpen {
 public:
  explicit RecordingShell(std::vector<bool> answers) : answers_(std::move(answers)) {}
  bool open(const std::u16string& target) override {
    opened.push_back(toUtf8(target));
    const size_t call = opened.size() - 1;
    return call < answers_.size() && answers_[call];
  }
  std::vector<std::string> opened;

 private:
  std::vector<bool> answers_;
};

TEST(RedirectLinks, OneRetryAfterAFailedOpen) {
  struct Case {
    std::vector<bool> answers;
    size_t calls;
    bool result;
  } cases[] = {
      {{true}, 1, true},
      {{false, true}, 2, true},
      {{false, false, true}, 2, false},  // never a third attempt
  };
  for (const Case& c : cases) {
    RecordingShell shell(c.answers);
    EXPECT_EQ(openWithOneRetry(shell, u"http://h/redirect?p=1"), c.result);
    ASSERT_EQ(shell.opened.size(), c.calls);
    for (const std::string& target : shell.opened) EXPECT_EQ(target, "http://h/redirect?p=1");
  }
}

}  // namespace
}  // namespace vorunda
