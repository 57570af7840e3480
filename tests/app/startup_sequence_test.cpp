// The start-up sequence with doubles for the system, the version query and the windows:
// the order of its steps, the single-instance check, the start-up window and its Cancel,
// the connection and update prompts, and the exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/startup_sequence.h"

namespace vorunda {
namespace {

// Builds an UpdateStamp from six fields in order from year to second.
UpdateStamp stamp(uint8_t y, uint8_t mo, uint8_t d, uint8_t h, uint8_t mi, uint8_t s) {
  UpdateStamp t;
  t.year = y, t.month = mo, t.day = d, t.hour = h, t.minute = mi, t.second = s;
  return t;
}

// Records each step by name; answers come from the fields set by the test. It also keeps
// whether the start-up window is on screen and notes every step that meets it in the
// wrong state: the query must run with it shown, a prompt, error box or main window must
// never appear beside it.
class RecordingStartup final : public StartupSteps {
 public:
  std::vector<std::string> steps;
  std::vector<std::string> startupWindowFaults;
  bool startupWindowShown = false;
  bool anotherCopyRuns = false;
  bool socketsStart = true;
  int failedQueries = 0;                // the first N version queries find no server
  // Checked before failedQueries, so a cancel in this query wins even while failures remain.
  int cancelledQuery = 0;               // the user cancels during this query (1 = first)
  std::vector<bool> retryAnswers;       // answers to the connection prompt, in order
  UpdateStamp serverStamp = stamp(10, 3, 19, 23, 16, 44);
  bool serverAnswersStamp = true;       // false: the reply has no readable stamp
  UpdateStamp lastUpdate = stamp(10, 3, 19, 23, 16, 44);
  bool classRegisters = true, windowCreates = true, downloadAnswer = false;
  int32_t desktopWidth = 1024, desktopHeight = 768;
  int32_t windowX = -1, windowY = -1;
  bool updateAvailable = false;
  int loopResult = 0;

  bool claimSingleInstance() override {
    steps.push_back("instance");
    return !anotherCopyRuns;
  }
  void bringRunningCopyForward() override { steps.push_back("bring forward"); }
  void loadStrings() override { steps.push_back("strings"); }
  void showStartupWindow() override {
    steps.push_back("startup window");
    startupWindowShown = true;
  }
  void hideStartupWindow() override {
    steps.push_back("hide startup window");
    startupWindowShown = false;
  }
  bool startSockets() override {
    steps.push_back("sockets");
    return socketsStart;
  }
  void reportSocketFailure() override { steps.push_back("failed"); }
  // An answered query writes the stamp only when serverAnswersStamp is set; otherwise the caller's
  // stamp is left untouched.
  VersionCheck queryVersion(UpdateStamp& s) override {
    steps.push_back("version");
    expectStartupWindow(true, "version query");
    ++queries;
    if (queries == cancelledQuery) return VersionCheck::cancelled;
    if (failedQueries > 0) {
      --failedQueries;
      return VersionCheck::noConnection;
    }
    if (serverAnswersStamp) s = serverStamp;
    return VersionCheck::answered;
  }
  bool askRetryConnection() override {
    steps.push_back("connection prompt");
    expectStartupWindow(false, "connection prompt");
    // The count of prompts so far, this one included, picks the answer. Once retryAnswers runs out
    // the answer is no, and the && keeps the index inside the vector.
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
    expectStartupWindow(false, "error box");
    std::string t;
    // The text is narrowed one character at a time, which keeps ASCII messages as written.
    for (; *text; ++text) t += char(*text);
    steps.push_back("error " + t);
  }
  void showMainWindow() override {
    steps.push_back("show");
    expectStartupWindow(false, "main window");
  }
  bool askDownloadUpdate() override {
    steps.push_back("update prompt");
    expectStartupWindow(false, "update prompt");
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

 private:
  // Counts version queries from 1, so cancelledQuery = 1 hits the first.
  int queries = 0;
  // Records a fault when the start-up window's state differs from what the step needs, as "version
  // query without the start-up window" or "error box beside the start-up window".
  void expectStartupWindow(bool shown, const char* step) {
    if (startupWindowShown != shown)
      startupWindowFaults.push_back(std::string(step) + (shown ? " without" : " beside") +
                                    " the start-up window");
  }
};

using Steps = std::vector<std::string>;
// The steps up to the first version query: the instance check comes first, strings load before
// sockets, and the start-up window shows only after sockets have started.
const Steps kQuery = {"instance", "strings", "sockets", "startup window", "version"};
// The main window is created while the start-up window still shows; the start-up window is hidden
// only just before the main one appears.
const Steps kWindowSteps = {"skin",    "fonts",  "desktop", "class", "pictures",
                            "brushes", "window", "hide startup window", "show"};
// The message loop, then the release of detections, then socket cleanup.
const Steps kEnd = {"loop", "release detections", "cleanup sockets"};

Steps join(std::initializer_list<Steps> parts) {
  Steps all;
  for (const Steps& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// A normal start with equal stamps runs the three blocks in order and offers no update.
TEST(StartupSequence, NormalStartInItsOrder) {
  RecordingStartup s;
  EXPECT_EQ(runStartup(s), 0);
  EXPECT_EQ(s.steps, join({kQuery, kWindowSteps, kEnd}));
  EXPECT_FALSE(s.updateAvailable);
}

// The expected origins fit (width − 800)/2 and (height − 575)/2 in integer division that truncates
// toward zero, e.g. (1081 − 575)/2 = 253 and (480 − 575)/2 = −47. A desktop smaller than the
// window gives a negative origin rather than a clamped one.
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
    // centredWindowOrigin must give the same origin that runStartup passes to createMainWindow.
    const WindowOrigin origin = centredWindowOrigin(c.width, c.height);
    EXPECT_EQ(origin.x, c.x);
    EXPECT_EQ(origin.y, c.y);
  }
}

// Every query fails. Each yes hides the start-up window for the prompt and shows it again for the
// next query. The no ends start-up at once with socket cleanup and exit code 0: no skin, window,
// loop or release of detections.
TEST(StartupSequence, DecliningTheConnectionPromptExitsWithoutAWindow) {
  RecordingStartup s;
  s.failedQueries = 100;
  s.retryAnswers = {true, true, false};
  EXPECT_EQ(runStartup(s), 0);
  const Steps round = {"hide startup window", "connection prompt", "startup window", "version"};
  EXPECT_EQ(s.steps, join({kQuery, round, round,
                           {"hide startup window", "connection prompt", "cleanup sockets"}}));
}

// One failure and one yes: the second query is answered and start-up goes on as normal.
TEST(StartupSequence, AServerReachedAfterOneRetryLetsStartUpGoOn) {
  RecordingStartup s;
  s.failedQueries = 1;
  s.retryAnswers = {true};
  EXPECT_EQ(runStartup(s), 0);
  EXPECT_EQ(s.steps, join({kQuery,
                           {"hide startup window", "connection prompt", "startup window",
                            "version"},
                           kWindowSteps, kEnd}));
}

// A failed socket start is reported, and the version query still runs.
TEST(StartupSequence, SocketFailureIsWrittenAndStartUpGoesOn) {
  RecordingStartup s;
  s.socketsStart = false;
  EXPECT_EQ(runStartup(s), 0);
  EXPECT_EQ(s.steps, join({{"instance", "strings", "sockets", "failed", "startup window",
                            "version"},
                           kWindowSteps, kEnd}));
}

// An update is offered only when the server's stamp is readable and later than LastUpdate,
// compared from the year down. A missing or invalid LastUpdate counts as older than any readable
// server stamp.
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
    // Whether the prompt appears must match the flag passed to setUpdateAvailable.
    const bool prompted =
        std::find(s.steps.begin(), s.steps.end(), "update prompt") != s.steps.end();
    EXPECT_EQ(prompted, c.offered) << c.what;
  }
}

// Yes opens the download link and closes the main window before the message loop; no goes straight
// to the loop.
TEST(StartupSequence, UpdatePromptYesOpensTheDownloadAndCloses) {
  RecordingStartup s;
  s.serverStamp = stamp(26, 1, 1, 12, 0, 0);
  s.downloadAnswer = true;
  EXPECT_EQ(runStartup(s), 0);
  EXPECT_EQ(s.steps,
            join({kQuery, kWindowSteps, {"update prompt", "download link", "close"}, kEnd}));

  RecordingStartup no;
  no.serverStamp = stamp(26, 1, 1, 12, 0, 0);
  no.downloadAnswer = false;
  EXPECT_EQ(runStartup(no), 0);
  EXPECT_EQ(no.steps, join({kQuery, kWindowSteps, {"update prompt"}, kEnd}));
}

// A failed class registration skips pictures, brushes and window. Either failure hides the
// start-up window before its error box and exits with 1 after socket cleanup, skipping the loop
// and the release of detections.
TEST(StartupSequence, WindowFailuresExitWithOne) {
  RecordingStartup noClass;
  noClass.classRegisters = false;
  EXPECT_EQ(runStartup(noClass), 1);
  EXPECT_EQ(noClass.steps,
            join({kQuery, {"skin", "fonts", "desktop", "class", "hide startup window",
                           "error RegisterClassEx failed!", "cleanup sockets"}}));

  RecordingStartup noWindow;
  noWindow.windowCreates = false;
  EXPECT_EQ(runStartup(noWindow), 1);
  EXPECT_EQ(noWindow.steps,
            join({kQuery, {"skin", "fonts", "desktop", "class", "pictures", "brushes", "window",
                           "hide startup window", "error CreateWindow() failed!",
                           "cleanup sockets"}}));
}

TEST(StartupSequence, ASecondCopyBringsTheFirstForwardAndTouchesNoNetwork) {
  RecordingStartup s;
  s.anotherCopyRuns = true;
  EXPECT_EQ(runStartup(s), 0);
  // Nothing else: no sockets, no version query, no window of its own.
  EXPECT_EQ(s.steps, (Steps{"instance", "bring forward"}));
}

// A cancel hides the start-up window and ends with socket cleanup and exit code 0, whether it
// comes in the first query or in the retry after a yes.
TEST(StartupSequence, CancelOnTheStartupWindowExitsWithoutAMainWindow) {
  struct Case {
    const char* what;
    int failedQueries;
    std::vector<bool> retryAnswers;
    int cancelledQuery;
    Steps expected;
  } cases[] = {
      {"cancel during the first query", 0, {}, 1,
       join({kQuery, {"hide startup window", "cleanup sockets"}})},
      {"cancel during the retry after the connection prompt", 100, {true}, 2,
       join({kQuery,
             {"hide startup window", "connection prompt", "startup window", "version",
              "hide startup window", "cleanup sockets"}})},
  };
  for (const Case& c : cases) {
    RecordingStartup s;
    s.failedQueries = c.failedQueries;
    s.retryAnswers = c.retryAnswers;
    s.cancelledQuery = c.cancelledQuery;
    EXPECT_EQ(runStartup(s), 0) << c.what;
    EXPECT_EQ(s.steps, c.expected) << c.what;
  }
}

// Whatever path start-up takes, the query runs with the start-up window on screen, and no
// prompt, error box or main window ever appears beside it; it is off the screen at the end.
TEST(StartupSequence, StartupWindowShowsOnlyWhileTheQueryRuns) {
  struct Case {
    const char* what;
    // Captureless lambdas convert to this function pointer, and each one sets up one path.
    void (*set)(RecordingStartup&);
  } cases[] = {
      {"normal start", [](RecordingStartup&) {}},
      {"retry, then the server answers",
       [](RecordingStartup& s) { s.failedQueries = 2, s.retryAnswers = {true, true}; }},
      {"connection declined", [](RecordingStartup& s) { s.failedQueries = 1; }},
      {"cancelled", [](RecordingStartup& s) { s.cancelledQuery = 1; }},
      {"update offered and taken",
       [](RecordingStartup& s) { s.serverStamp = stamp(26, 1, 1, 0, 0, 0), s.downloadAnswer = true; }},
      {"no window class", [](RecordingStartup& s) { s.classRegisters = false; }},
      {"no main window", [](RecordingStartup& s) { s.windowCreates = false; }},
  };
  for (const Case& c : cases) {
    RecordingStartup s;
    c.set(s);
    runStartup(s);
    // The fault's text is streamed only when the check fails.
    EXPECT_TRUE(s.startupWindowFaults.empty()) << c.what << ": " << s.startupWindowFaults.front();
    // Every path must end with the start-up window hidden, and each must have shown it at least
    // once.
    EXPECT_FALSE(s.startupWindowShown) << c.what;
    EXPECT_NE(std::find(s.steps.begin(), s.steps.end(), "startup window"), s.steps.end())
        << c.what;
  }
}

TEST(StartupSequence, ExitCodeIsTheQuitMessagesValue) {
  RecordingStartup s;
  s.loopResult = 7;
  // runStartup returns what runMessageLoop gives, which the recorder sets to 7.
  EXPECT_EQ(runStartup(s), 7);
}

}  // namespace
}  // namespace vorunda
