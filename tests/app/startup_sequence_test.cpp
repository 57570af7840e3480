// The start-up sequence with doubles for the system, the version query and the windows:
// the order of its steps, the connection and update prompts, and the exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/startup_sequence.h"

namespace vorunda {
namespace {

UpdateStamp stamp(uint8_t y, uint8_t mo, uint8_t d, uint8_t h, uint8_t mi, uint8_t s) {
  UpdateStamp t;
  t.year = y, t.month = mo, t.day = d, t.hour = h, t.minute = mi, t.second = s;
  return t;
}

// Records each step by name; answers come from the fields set by the test.
class RecordingStartup final : public StartupSteps {
 public:
  std::vector<std::string> steps;
  bool socketsStart = true;
  int failedQueries = 0;                // the first N version queries find no server
  std::vector<bool> retryAnswers;       // answers to the connection prompt, in order
  UpdateStamp serverStamp = stamp(10, 3, 19, 23, 16, 44);
  bool serverAnswersStamp = true;       // false: the reply has no readable stamp
  UpdateStamp lastUpdate = stamp(10, 3, 19, 23, 16, 44);
  bool classRegisters = true, windowCreates = true, downloadAnswer = false;
  int32_t desktopWidth = 1024, desktopHeight = 768;
  int32_t windowX = -1, windowY = -1;
  bool updateAvailable = false;
  int loopResult = 0;

  void loadStrings() override { steps.push_back("strings"); }
  bool startSockets() override {
    steps.push_back("sockets");
    return socketsStart;
  }
  void reportSocketFailure() override { steps.push_back("failed"); }
  bool queryVersion(UpdateStamp& s) override {
    steps.push_back("version");
    if (failedQueries > 0) {
      --failedQueries;
      return false;
    }
    if (serverAnswersStamp) s = serverStamp;
    return true;
  }
  bool askRetryConnection() override {
    steps.push_back("connection prompt");
    const size_t asked = size_t(std::count(steps.begin(), steps.end(), "connection prompt"));
    return asked <= retryAnswers.size() && retryAnswers[asked - 1];
  }
  UpdateStamp loadSkin() override {
    steps.push_back("skin");
    return lastUpdate;
  }
  void setUpdateAvailable(bool available) override { updateAvailable = available; }
  void createFonts() override { steps.push_back("fonts"); }
  void desktopSize(int32_t& w, int32_t& h) override {
    steps.push_back("desktop");
    w = desktopWidth;
    h = desktopHeight;
  }
  bool registerMainWindowClass() override {
    steps.push_back("class");
    return classRegisters;
  }
  void loadPictures() override { steps.push_back("pictures"); }
  void createBrushes() override { steps.push_back("brushes"); }
  bool createMainWindow(int32_t x, int32_t y) override {
    steps.push_back("window");
    windowX = x;
    windowY = y;
    return windowCreates;
  }
  void showError(const char16_t* text) override {
    std::string t;
    for (; *text; ++text) t += char(*text);
    steps.push_back("error " + t);
  }
  void showMainWindow() override { steps.push_back("show"); }
  bool askDownloadUpdate() override {
    steps.push_back("update prompt");
    return downloadAnswer;
  }
  void openDownloadLink() override { steps.push_back("download link"); }
  void closeMainWindow() override { steps.push_back("close"); }
  int runMessageLoop() override {
    steps.push_back("loop");
    return loopResult;
  }
  void releaseDetections() override { steps.push_back("release detections"); }
  void stopSockets() override { steps.push_back("cleanup sockets"); }
};

using Steps = std::vector<std::string>;
const Steps kWindowSteps = {"skin", "fonts", "desktop", "class", "pictures", "brushes",
                            "window", "show"};
const Steps kEnd = {"loop", "release detections", "cleanup sockets"};

Steps join(std::initializer_list<Steps> parts) {
  Steps all;
  for (const Steps& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(StartupSequence, NormalStartInItsOrder) {
  RecordingStartup s;
  EXPECT_EQ(runStartup(s), 0);
  EXPECT_EQ(s.steps, join({{"strings", "sockets", "version"}, kWindowSteps, kEnd}));
  EXPECT_FALSE(s.updateAvailable);
}

TEST(StartupSequence, MainWindowIsCentred) {
  struct Case {
    int32_t width, height, x, y;
  } cases[] = {{1024, 768, 112, 96}, {800, 575, 0, 0}, {1921, 1081, 560, 253},
               {640, 480, -80, -47}};
  for (const Case& c : cases) {
    RecordingStartup s;
    s.desktopWidth = c.width;
    s.desktopHeight = c.height;
    runStartup(s);
    EXPECT_EQ(s.windowX, c.x) << c.width;
    EXPECT_EQ(s.windowY, c.y) << c.height;
    const WindowOrigin origin = centredWindowOrigin(c.width, c.height);
    EXPECT_EQ(origin.x, c.x);
    EXPECT_EQ(origin.y, c.y);
  }
}

TEST(StartupSequence, DecliningTheConnectionPromptExitsWithoutAWindow) {
  RecordingStartup s;
  s.failedQueries = 100;
  s.retryAnswers = {true, true, false};
  EXPECT_EQ(runStartup(s), 0);
  const Steps expected = {"strings", "sockets", "version", "connection prompt", "version",
                          "connection prompt", "version", "connection prompt",
                          "cleanup sockets"};
  EXPECT_EQ(s.steps, expected);
}

TEST(StartupSequence, AServerReachedAfterOneRetryLetsStartUpGoOn) {
  RecordingStartup s;
  s.failedQueries = 1;
  s.retryAnswers = {true};
  EXPECT_EQ(runStartup(s), 0);
  EXPECT_EQ(s.steps, join({{"strings", "sockets", "version", "connection prompt", "version"},
                           kWindowSteps, kEnd}));
}

TEST(StartupSequence, SocketFailureIsWrittenAndStartUpGoesOn) {
  RecordingStartup s;
  s.socketsStart = false;
  EXPECT_EQ(runStartup(s), 0);
  EXPECT_EQ(s.steps, join({{"strings", "sockets", "failed", "version"}, kWindowSteps, kEnd}));
}

TEST(StartupSequence, UpdateDecisionByTheStamps) {
  const UpdateStamp last = stamp(10, 3, 19, 23, 16, 44);
  struct Case {
    const char* what;
    UpdateStamp server;
    bool serverAnswers;
    UpdateStamp lastUpdate;
    bool offered;
  } cases[] = {
      {"equal stamps", last, true, last, false},
      {"one second later", stamp(10, 3, 19, 23, 16, 45), true, last, true},
      {"one second earlier", stamp(10, 3, 19, 23, 16, 43), true, last, false},
      {"next year", stamp(11, 1, 1, 0, 0, 0), true, last, true},
      {"no readable server stamp", UpdateStamp{}, false, last, false},
      {"LastUpdate missing", stamp(10, 3, 19, 23, 16, 44), true, UpdateStamp{}, true},
      {"LastUpdate invalid (month 13)", stamp(10, 3, 19, 23, 16, 44), true,
       stamp(10, 13, 1, 0, 0, 0), true},
      {"both unreadable", UpdateStamp{}, false, UpdateStamp{}, false},
  };
  for (const Case& c : cases) {
    RecordingStartup s;
    s.serverStamp = c.server;
    s.serverAnswersStamp = c.serverAnswers;
    s.lastUpdate = c.lastUpdate;
    EXPECT_EQ(runStartup(s), 0) << c.what;
    EXPECT_EQ(s.updateAvailable, c.offered) << c.what;
    const bool prompted =
        std::find(s.steps.begin(), s.steps.end(), "update prompt") != s.steps.end();
    EXPECT_EQ(prompted, c.offered) << c.what;
  }
}

TEST(StartupSequence, UpdatePromptYesOpensTheDownloadAndCloses) {
  RecordingStartup s;
  s.serverStamp = stamp(26, 1, 1, 12, 0, 0);
  s.downloadAnswer = true;
  EXPECT_EQ(runStartup(s), 0);
  EXPECT_EQ(s.steps, join({{"strings", "sockets", "version"}, kWindowSteps,
                           {"update prompt", "download link", "close"}, kEnd}));

  RecordingStartup no;
  no.serverStamp = stamp(26, 1, 1, 12, 0, 0);
  no.downloadAnswer = false;
  EXPECT_EQ(runStartup(no), 0);
  EXPECT_EQ(no.steps, join({{"strings", "sockets", "version"}, kWindowSteps, {"update prompt"},
                            kEnd}));
}

TEST(StartupSequence, WindowFailuresExitWithOne) {
  RecordingStartup noClass;
  noClass.classRegisters = false;
  EXPECT_EQ(runStartup(noClass), 1);
  EXPECT_EQ(noClass.steps,
            (Steps{"strings", "sockets", "version", "skin", "fonts", "desktop", "class",
                   "error RegisterClassEx failed!", "cleanup sockets"}));

  RecordingStartup noWindow;
  noWindow.windowCreates = false;
  EXPECT_EQ(runStartup(noWindow), 1);
  EXPECT_EQ(noWindow.steps,
            (Steps{"strings", "sockets", "version", "skin", "fonts", "desktop", "class",
                   "pictures", "brushes", "window", "error CreateWindow() failed!",
                   "cleanup sockets"}));
}

TEST(StartupSequence, ExitCodeIsTheQuitMessagesValue) {
  RecordingStartup s;
  s.loopResult = 7;
  EXPECT_EQ(runStartup(s), 7);
}

}  // namespace
}  // namespace vorunda
