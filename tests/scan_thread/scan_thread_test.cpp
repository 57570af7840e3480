// The scan thread's whole pass, natively: doubles for the machine, a scripted update
// server on loopback.
#include <gtest/gtest.h>
#include <unistd.h>  // getpid

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>

#include "app/console_report.h"
#include "scan_thread/scan_thread.h"
#include "lookup/script_server.h"
#include "platform/file_reader.h"
#include "platform/module_resources.h"
#include "utils/text.h"
#include "scan/fake_processes.h"
#include "scan/fake_registry.h"
#include "scan/trace_check_doubles.h"
#include "scan/trace_container.h"
#include "tools/traces/trace_container_writer.h"
#include "support/recording_output.h"

namespace vorunda {
namespace {

// Hands out the trace container only for the one resource type and name pair checked here. Any
// other request gets empty bytes, and name and language enumeration report nothing, so the scan
// sees exactly one resource.
class ContainerResources final : public ModuleResources {
 public:
  // SetUp fills it through buildTraceContainer. Clearing it makes find return zero bytes, and
  // flipping its last byte makes the digest check fail.
  std::vector<uint8_t> container;
  ResourceBytes find(const std::u16string& type, const std::u16string& name) override {
    if (type != u"TRACE_SIGNATURES" || name != u"IDR_TRACE_SIGNATURES") return {};
    return {container.data(), container.size()};
  }
  void enumerateNames(const std::u16string&, const std::function<bool(const std::u16string&)>&) override {}
  void enumerateLanguages(const std::u16string&, const std::u16string&,
                          const std::function<bool(uint16_t)>&) override {}
};

// An in-memory file reader. A path that is not among the keys fails to open, which is how a module
// such as gone.dll becomes unscannable.
class MemoryFiles final : public FileReader {
 public:
  // Searched by exact key, so each key must be spelled as the scan asks for it. The SetUp keys are
  // lower-case, and the detection location comes back in that form.
  std::map<std::u16string, std::string> files;
  FileReadStatus readWholeFile(const std::u16string& path, FileBytes& bytes) override {
    // Cleared first, so a failed read leaves no bytes behind from an earlier call.
    bytes = FileBytes();
    auto found = files.find(path);
    if (found == files.end()) return FileReadStatus::CannotOpen;
    // One spare byte is allocated past the contents, but size counts only the contents.
    bytes.data.reset(new uint8_t[found->second.size() + 1]);
    std::copy(found->second.begin(), found->second.end(), bytes.data.get());
    bytes.size = found->second.size();
    return FileReadStatus::Ok;
  }
};

// A clock whose ticks advance 2.5 s per reading, so the elapsed whole seconds are known.
class SteppingClock final : public Clock {
 public:
  uint32_t ticks = 0xFFFFF000u;  // wraps during the scan: the difference still counts
  int readings = 0;
  // Returns the value from before the step, so the first reading is the starting value and each
  // later reading is 2500 higher. Two readings are 2500 ticks apart, which the tests expect to see
  // as 2 elapsed whole seconds.
  uint32_t tickCount() override {
    ++readings;
    uint32_t now = ticks;
    ticks += 2500;
    return now;
  }
  // A fixed local time, so nothing in the run depends on the machine's clock.
  LocalTime localTime() override { return LocalTime{2026, 12, 0, 13, 10, 11, 12, 0}; }
};

// Host double that records the scan's calls to it instead of showing anything.
class CountingHost final : public ScanHost {
 public:
  int answersYes = 0;
  int prompts = 0;
  bool closed = false;
  bool started = false;
  std::u16string title, message;
  void viewsChanged(uint32_t) override {}
  void scanStarting() override { started = true; }
  // Answers yes to the first answersYes prompts and no after that. With answersYes 2, prompts 1
  // and 2 return true and prompt 3 returns false, so the scan asks three times. The default of 0
  // gives up at the first prompt.
  bool retryConnection(const std::u16string& t, const std::u16string& m) override {
    ++prompts;
    title = t;
    message = m;
    return prompts <= answersYes;
  }
  void closeMainWindow() override { closed = true; }
};

// Reads the whole file as raw bytes; a missing file gives an empty string.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Fixture that builds one machine: four trace lines of which three match, and one process with
// three modules of which two can be read. The options point at a per-test dump folder, and each
// test points options.server at its own server before running.
class ScanThread : public testing::Test {
 protected:
  void SetUp() override {
    // Two file traces and two registry traces. Only the planted file and both registry entries
    // exist below, so three of the four lines hit.
    const std::string lines =
        "6|Trojan.Planted|temp+\\planted.exe\r\n"
        "6|Trojan.Absent|temp+\\absent.exe\r\n"
        "7|Adware.Opt|HKEY_CURRENT_USER|\\Software\\Vendor\\Options|Enabled\r\n"
        "7|Adware.Opt|HKEY_CURRENT_USER|\\Software\\Vendor\\Other|\r\n";
    resources.container = buildTraceContainer(lines, 4);
    environment.temp = u"C:\\Temp\\";
    // Only planted.exe is readable, so Trojan.Absent finds nothing.
    fileProbe.readable.insert(u"C:\\Temp\\planted.exe");
    registry.addValue(RegistryHive::CurrentUser, u"Software\\Vendor\\Options",
                      {RegistryView::Default}, {u"Enabled", kRegSz, u"1"});
    // A key with no value, to match the fourth line's empty value name.
    registry.addKey(RegistryHive::CurrentUser, u"Software\\Vendor\\Other", {RegistryView::Default});
    // Maps the device path used by the process image to drive C:, so device-form paths can be
    // turned into drive paths.
    volumes.volumes.push_back({u"\\\\?\\Volume{1}\\", u"\\Device\\HarddiskVolume1", u"C:\\"});
    // a.exe and b.dll have contents in files below but gone.dll does not. gone.dll therefore lands
    // in the unscannable list, and two sections are scanned.
    processes.add(4, u"\\Device\\HarddiskVolume1\\Apps\\a.exe",
                  {u"C:\\Apps\\a.exe", u"C:\\Apps\\b.dll", u"C:\\Apps\\gone.dll"});
    files.files[u"c:\\apps\\a.exe"] = "MZ plain bytes of a";
    files.files[u"c:\\apps\\b.dll"] = "MZ plain bytes of b";

    // A folder of this process and test alone: ctest runs the cases as parallel processes,
    // and other builds on the machine run the same cases.
    dumpFolder = std::filesystem::temp_directory_path() /
                 ("vorunda-scan-thread-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dumpFolder);
    options.osMajor = 6;
    options.osMinor = 1;
    options.localeTag = u"de";
    options.refer = u"";
    // The trailing slash lets the scan append file names directly to the folder.
    options.dumpFolder = fromUtf8(dumpFolder.string() + "/");
    options.connection.title = u"Connection";
    options.connection.line1 = u"No connection.";
    options.connection.retry = u"Try again?";
    // Short timeouts keep the no-connection and silent-server cases quick.
    options.timeouts.connectMilliseconds = 2000;
    options.timeouts.receiveMilliseconds = 2000;
  }
  // Removes the folder along with anything the scan dumped into it.
  void TearDown() override { std::filesystem::remove_all(dumpFolder); }

  // Binds the fixture's doubles by reference on each call, so whatever a test changes in them
  // before runScan is what the scan sees.
  ScanSystem system() {
    return ScanSystem{resources, registry, environment, fileProbe, MachineView{}, processes,
                      volumes,   files,    clock,       diagnostics, output};
  }
  // Parses host and port into options.server, which runScan connects to.
  void useServer(const std::string& address) { ASSERT_TRUE(parseUpdateServer(address, options.server)); }

  ContainerResources resources;
  FakeRegistry registry;
  FakeEnvironment environment;
  FakeFileProbe fileProbe;
  FakeProcesses processes;
  FakeVolumes volumes;
  MemoryFiles files;
  SteppingClock clock;
  std::ostringstream diagnostics;
  RecordingOutput output;
  ScanOptions options;
  std::filesystem::path dumpFolder;
  CountingHost host;
  ScanResults results;
};

// The body is exactly the 32 bytes counted: "[2]" with its line end (5), the found line with its
// line end (25) and a blank line (2). It names section 2, which is b.dll, the second readable
// module.
const std::string kReplyNamingSectionTwo =
    "HTTP/1.1 200 OK\r\nContent-Length: 32\r\n\r\n[2]\r\nfound=Trojan.Win32.Demo\r\n\r\n";

TEST_F(ScanThread, WholePassPostsTheDocumentItDumpsAndReadsTheReply) {
  // One connection: read the request, send the reply, then wait for the client to close.
  ScriptServer server({{{ScriptStep::readRequest, ""}, {ScriptStep::send, kReplyNamingSectionTwo},
                        {ScriptStep::waitForClose, ""}}});
  useServer(server.address());
  options.debugDump = true;

  // With debugDump set, request.txt and unscannable files.txt are written into the dump folder.
  ASSERT_EQ(runScan(system(), options, host, results), ScanOutcome::Completed);
  server.finish();

  // With the connection working, the scan reports its start to the host and never asks whether to
  // retry.
  EXPECT_TRUE(host.started);
  EXPECT_EQ(host.prompts, 0);
  const ScanCounters& c = results.progress.counters;
  EXPECT_EQ(c.tracesTotal.load(), 4u);
  EXPECT_EQ(c.tracesScanned.load(), 4u);
  EXPECT_EQ(c.progressPercent.load(), 100u);
  EXPECT_EQ(results.traceHits.load(), 3u);   // one file, one value, one key
  EXPECT_EQ(results.sectionCount.load(), 2u);  // gone.dll cannot be read
  EXPECT_EQ(results.processCount.load(), 1u);
  EXPECT_TRUE(results.lookupDone.load());
  // The program's output lines go where the caller said.
  EXPECT_EQ(output.lines, std::vector<std::string>{"narrow: Results:"});

  // Trace detections first, in list order, then the file the server named.
  const Detection* first = results.detections.first();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->name(), u"Trojan.Planted");
  const Detection* second = first->next();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->name(), u"Adware.Opt");
  // Both Adware.Opt lines hit, and they fold into one detection with two locations rather than two
  // detections.
  EXPECT_EQ(second->locationCount(), 2u);
  const Detection* third = second->next();
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->name(), u"Trojan.Win32.Demo");
  // The server's detection is tied to a scanned file rather than to a trace.
  EXPECT_EQ(third->source(), DetectionSource::File);
  EXPECT_EQ(third->firstLocation()->text(), u"c:\\apps\\b.dll");

  // request.txt is the posted document byte for byte, without the byte-order mark.
  const std::string dumped = readFile(dumpFolder / "request.txt");
  const std::vector<std::string> requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  // The posted body ends with the byte-order mark, the dumped document and the closing multipart
  // boundary. Comparing the tail of the raw request therefore shows the dump matches what was
  // sent.
  const std::string bomAndDocument = "\xFF\xFE" + dumped + "\r\n--123123123123--\r\n";
  // Keeps substr from running past the start of a request shorter than the expected tail.
  ASSERT_GE(requests[0].size(), bomAndDocument.size());
  EXPECT_EQ(requests[0].substr(requests[0].size() - bomAndDocument.size()), bomAndDocument);

  // The document's general block and trace sections, in order.
  const std::string expectedStart = utf16leBytes(
      u"[General]\r\n\r\ntime=2\r\n\r\nos=6.1\r\n\r\nlangid=de\r\n\r\nrefer=\r\n\r\nnum=2\r\n\r\n"
      u"traces=3\r\n\r\n"
      u"[t1]\r\nname=Trojan.Planted\r\npath=C:\\Temp\\planted.exe\r\n\r\n"
      u"[t2]\r\nname=Adware.Opt\r\npath=HKEY_CURRENT_USER\\Software\\Vendor\\OptionsEnabled\r\n\r\n"
      u"[t3]\r\nname=Adware.Opt\r\npath=HKEY_CURRENT_USER\\Software\\Vendor\\Other\r\n\r\n");
  // time=2 is the elapsed seconds from the stepping clock, num=2 the readable sections and
  // traces=3 the hits. The t sections number only traces that hit, so Trojan.Absent gets none.
  EXPECT_EQ(dumped.substr(0, expectedStart.size()), expectedStart);
  // Lists only gone.dll, in UTF-16LE with a CRLF line end.
  EXPECT_EQ(readFile(dumpFolder / "unscannable files.txt"), utf16leBytes(u"c:\\apps\\gone.dll\r\n"));
}

TEST_F(ScanThread, ElapsedSecondsLeaveTheLookupOut) {
  // Readings: start, end of signatures (the clock moves 2.5 s a reading, through a wrap).
  ScriptServer server({{{ScriptStep::readRequest, ""}, {ScriptStep::send, kReplyNamingSectionTwo},
                        {ScriptStep::waitForClose, ""}}});
  useServer(server.address());
  ASSERT_EQ(runScan(system(), options, host, results), ScanOutcome::Completed);
  server.finish();
  // The scan takes only two readings, at the start and at the end of the signatures; a reading
  // around the lookup would raise this count.
  EXPECT_EQ(clock.readings, 2);
  // The 2500 ticks between the readings, truncated to whole seconds.
  EXPECT_EQ(results.elapsedSeconds.load(), 2u);
  // Without the dump flag nothing is written.
  EXPECT_FALSE(std::filesystem::exists(dumpFolder / "request.txt"));
  EXPECT_FALSE(std::filesystem::exists(dumpFolder / "unscannable files.txt"));
}

TEST_F(ScanThread, NoConnectionPromptsUntilTheUserGivesUp) {
  // closedPort gives a loopback port where nothing listens, so every connect attempt fails.
  useServer("127.0.0.1:" + std::to_string(ScriptServer::closedPort()));
  host.answersYes = 2;
  EXPECT_EQ(runScan(system(), options, host, results), ScanOutcome::GaveUp);
  // Two yes answers and then a no make three prompts.
  EXPECT_EQ(host.prompts, 3);
  EXPECT_EQ(host.title, u"Connection");
  // The prompt text is line1, a blank line and the retry question, joined with CRLFs.
  EXPECT_EQ(host.message, u"No connection.\r\n\r\nTry again?");
  EXPECT_TRUE(host.closed);
  EXPECT_FALSE(results.lookupDone.load());
  EXPECT_TRUE(results.ended.load());
  // Giving up stops the scan before its progress reaches the end.
  EXPECT_LT(results.progress.counters.progressPercent.load(), 100u);
}

// Both programs start their scan with these options: every field the scan reads from the
// settings record and the strings arrives, nothing else is set.
TEST(ScanOptionsFor, CarriesTheSettingsTheStringsAndTheServer) {
  AppSettings settings;
  settings.osMajor = 10;
  settings.osMinor = 2;
  settings.localeTag = u"fr-fr";
  settings.refer = u"partner";
  settings.debugDump = true;
  ASSERT_TRUE(parseUpdateServer("updates.example:81", settings.services.updateServer));
  UiStrings strings;
  strings.connection.title = u"Verbindung";
  strings.connection.line1 = u"Keine Verbindung.";
  strings.connection.retry = u"Nochmals?";
  strings.connection.ok = u"OK";

  // Built only from the settings and the strings. Fields that neither supplies keep their
  // defaults, which the rest of the test checks.
  const ScanOptions options = scanOptionsFor(settings, strings);
  EXPECT_EQ(options.osMajor, 10u);
  EXPECT_EQ(options.osMinor, 2u);
  EXPECT_EQ(options.localeTag, u"fr-fr");
  EXPECT_EQ(options.refer, u"partner");
  EXPECT_TRUE(options.debugDump);
  EXPECT_EQ(options.server.host, "updates.example");
  EXPECT_EQ(options.server.port, "81");
  // The Host header keeps the port as it was written.
  EXPECT_EQ(options.server.hostHeader, "updates.example:81");
  EXPECT_EQ(options.connection.title, u"Verbindung");
  EXPECT_EQ(promptText(options.connection), u"Keine Verbindung.\r\n\r\nNochmals?");
  // No dump folder comes from the settings; the scan tests set one themselves.
  EXPECT_TRUE(options.dumpFolder.empty());
  const SocketTimeouts defaults;
  EXPECT_EQ(options.timeouts.connectMilliseconds, defaults.connectMilliseconds);
  EXPECT_EQ(options.timeouts.receiveMilliseconds, defaults.receiveMilliseconds);
  EXPECT_EQ(options.timeouts.replyMilliseconds, defaults.replyMilliseconds);
}

TEST_F(ScanThread, EmptyContainerStillScansFilesAndPosts) {
  // With no bytes, the resource lookup yields zero traces, yet the process modules are still
  // scanned and posted.
  resources.container.clear();
  ScriptServer server({{{ScriptStep::readRequest, ""},
                        {ScriptStep::send, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"},
                        {ScriptStep::waitForClose, ""}}});
  useServer(server.address());
  ASSERT_EQ(runScan(system(), options, host, results), ScanOutcome::Completed);
  server.finish();
  EXPECT_EQ(results.progress.counters.tracesTotal.load(), 0u);
  EXPECT_EQ(results.traceHits.load(), 0u);
  EXPECT_EQ(results.sectionCount.load(), 2u);
  // An empty reply body and no traces leave nothing to report.
  EXPECT_EQ(results.detections.first(), nullptr);
}

// Every way the lookup can end, through the whole scan: what the results record, and what
// the console scanner makes of it (exit code, the line on standard error, the results
// table and the JSON report's status and error). Only a complete reply with status 200,
// after a database that verified, is a verdict.
TEST_F(ScanThread, LookupOutcomesAndWhatTheConsoleMakesOfThem) {
  // 4096 bytes over the reply cap, so the reply has to be cut off.
  const std::string bigBody(ReplyReader::kMaximumReply + 4096, 'x');
  struct Case {
    const char* what;
    std::vector<ScriptStep> script;  // empty: nothing listens
    bool verifiedDatabase;
    LookupOutcome outcome;
    int exitCode;
    const char* cause;  // "" for a verdict
  };
  // Each case gets a fresh result record and a host that answers no at the first prompt, so the
  // no-connection case gives up at once.
  const Case cases[] = {
      {"refused", {}, true, LookupOutcome::NoConnection, kExitNoConnection,
       "no connection to the update server"},
      {"closed mid-head",
       {{ScriptStep::readRequest, ""}, {ScriptStep::send, "HTTP/1.1 200 OK\r\nContent-Le"}},
       true, LookupOutcome::ClosedEarly, kExitIncomplete,
       "the update server closed the connection before its reply was complete"},
      {"closed mid-body",
       {{ScriptStep::readRequest, ""},
        {ScriptStep::send, "HTTP/1.1 200 OK\r\nContent-Length: 900\r\n\r\n[2]\r\nfound=Trojan.Win32.Demo\r\n"}},
       true, LookupOutcome::ClosedEarly, kExitIncomplete,
       "the update server closed the connection before its reply was complete"},
      {"silent after part of the reply",
       {{ScriptStep::readRequest, ""},
        {ScriptStep::send, "HTTP/1.1 200 OK\r\nContent-Length: 900\r\n\r\n"},
        {ScriptStep::waitForClose, ""}},
       true, LookupOutcome::ReceiveFailed, kExitIncomplete,
       "the update server's reply broke off or stopped arriving before it was complete"},
      {"503",
       {{ScriptStep::readRequest, ""},
        {ScriptStep::send, "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 5\r\n\r\nbusy\n"}},
       true, LookupOutcome::HttpStatus, kExitIncomplete,
       "the update server answered with HTTP status 503"},
      {"not HTTP at all",
       {{ScriptStep::readRequest, ""}, {ScriptStep::send, "hello\n\n"}},
       true, LookupOutcome::HttpStatus, kExitIncomplete,
       "the update server's reply is not an HTTP reply"},
      {"cut at the cap",
       {{ScriptStep::readRequest, ""},
        {ScriptStep::send, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(bigBody.size()) +
                               "\r\n\r\n" + bigBody},
        {ScriptStep::waitForClose, ""}},
       true, LookupOutcome::TooLarge, kExitIncomplete,
       "the update server's reply exceeded 16 MiB and was cut off"},
      {"complete with a hit", {{ScriptStep::readRequest, ""}, {ScriptStep::send, kReplyNamingSectionTwo}},
       true, LookupOutcome::Complete, kExitFound, ""},
      {"complete, but the trace database did not verify",
       {{ScriptStep::readRequest, ""}, {ScriptStep::send, kReplyNamingSectionTwo}},
       false, LookupOutcome::Complete, kExitIncomplete, "the trace database did not verify"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScanResults run;
    CountingHost answersNo;
    // Only the last case flips the byte, and it is undone after the run, so the fixture container
    // stays intact for anything that follows.
    if (!c.verifiedDatabase) {
      resources.container[resources.container.size() - 1] ^= 1;  // the digest no longer matches
    }
    std::unique_ptr<ScriptServer> server;
    // An empty script means connecting to a closed port.
    if (c.script.empty()) {
      useServer("127.0.0.1:" + std::to_string(ScriptServer::closedPort()));
    } else {
      server = std::make_unique<ScriptServer>(std::vector<std::vector<ScriptStep>>{c.script});
      useServer(server->address());
    }
    // Bounds the wait in the silent-server case, where the server holds the connection open after
    // a partial reply.
    options.timeouts.receiveMilliseconds = 300;
    // Swallows the scan's standard output so it does not mix into the test log; the captured text
    // is thrown away.
    testing::internal::CaptureStdout();
    const ScanOutcome outcome = runScan(system(), options, answersNo, run);
    testing::internal::GetCapturedStdout();
    // finish is called after runScan returns, while the server object is still alive.
    if (server) server->finish();
    if (!c.verifiedDatabase) resources.container[resources.container.size() - 1] ^= 1;

    EXPECT_EQ(run.lookupOutcome.load(), c.outcome);
    EXPECT_EQ(consoleExitCode(outcome, run), c.exitCode);
    EXPECT_EQ(scanIncompleteCause(run), c.cause);
    const std::string table = resultsTable(run);
    const std::string json = jsonReport(run, {});
    const std::string line = consoleOutcomeLine(outcome, run);
    // Never "No malware found." for a scan that could not find out.
    EXPECT_EQ(table.find("No malware found."), std::string::npos) << table;
    // A non-empty cause means no verdict. The cause must then appear in the outcome line, in the
    // table and as the JSON error.
    if (*c.cause) {
      EXPECT_NE(line.find(c.cause), std::string::npos) << line;
      EXPECT_NE(table.find(std::string("Scan incomplete, no verdict on this PC: ") + c.cause),
                std::string::npos) << table;
      EXPECT_NE(json.find("\"status\": \"incomplete\""), std::string::npos) << json;
      EXPECT_NE(json.find(std::string("\"error\": \"") + c.cause + "\""), std::string::npos) << json;
    } else {
      // A verdict prints no outcome line and gives a JSON error of null.
      EXPECT_EQ(line, "");
      EXPECT_EQ(table.find("Scan incomplete"), std::string::npos) << table;
      EXPECT_NE(json.find("\"status\": \"complete\",\n  \"error\": null"), std::string::npos) << json;
    }
  }
}

// A verdict of nothing found is the only way to "No malware found." and exit code 0.
TEST_F(ScanThread, CompleteCleanScanSaysNoMalwareFound) {
  // No readable traced files and an empty registry, so no trace hits.
  fileProbe.readable.clear();
  registry = FakeRegistry();
  // A 200 reply with an empty body names no file, which completes the lookup with nothing found.
  ScriptServer server({{{ScriptStep::readRequest, ""},
                        {ScriptStep::send, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}}});
  useServer(server.address());
  testing::internal::CaptureStdout();
  const ScanOutcome outcome = runScan(system(), options, host, results);
  testing::internal::GetCapturedStdout();
  server.finish();
  EXPECT_EQ(results.lookupOutcome.load(), LookupOutcome::Complete);
  // Only this path, a complete lookup with no detections, reaches the clean exit code.
  EXPECT_EQ(consoleExitCode(outcome, results), kExitClean);
  EXPECT_NE(resultsTable(results).find("No malware found.\n"), std::string::npos);
  EXPECT_NE(jsonReport(results, {}).find("\"status\": \"complete\""), std::string::npos);
}

}  // namespace
}  // namespace vorunda
