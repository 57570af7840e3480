// Both exchanges against scripted servers on loopback: the bytes on the wire, the reply
// read into detections and progress, and the faults a server can cause.
#include <gtest/gtest.h>

#include "lookup/http_exchange.h"
#include "lookup/lookup_request.h"
#include "lookup/scan_lookup_listener.h"
#include "lookup/version_query.h"
#include "utils/text.h"
#include "scan/detection_list.h"
#include "script_server.h"
#include "scan/recording_observer.h"
#include "support/recording_output.h"

namespace vorunda {
namespace {

// Turns each hit into one UTF-8 string, "name @ path", and counts the completions. A case can then
// compare what the listener received against a plain list of strings.
class RecordingListener final : public LookupListener {
 public:
  void fileHit(const std::u16string& name, const std::u16string& path) override {
    hits.push_back(toUtf8(name) + " @ " + toUtf8(path));
  }
  // A case expects 1 only when the reader finished a whole reply and 0 otherwise. A second call
  // for the same reply would show up here as 2.
  void replyComplete() override { ++completions; }
  std::vector<std::string> hits;
  int completions = 0;
};

// Starts the socket library before every test and stops it after. Because the ASSERT in SetUp is
// fatal, the test body is skipped when the library cannot start.
class Exchange : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(startSocketLibrary()); }
  void TearDown() override { stopSocketLibrary(); }

  // Parses a configured "host" or "host:port" text. A parse failure is recorded as a non-fatal
  // test failure, and the address is still returned as the parser left it.
  static UpdateServerAddress at(const std::string& configured) {
    UpdateServerAddress address;
    EXPECT_TRUE(parseUpdateServer(configured, address));
    return address;
  }

  // Short limits so that a silent server ends a test quickly.
  static constexpr SocketTimeouts kShort{2000, 400};
  RecordingOutput output;  // the exchanges' lines for the program's output
};

// Wraps a body in a 200 head whose Content-Length is the body's byte count. For example, a 5-byte
// body gives "Content-Length: 5".
std::string withLength(std::string_view body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
         std::string(body);
}

// The expectations below show that reply section [1] selects the first of these paths and section
// [2] the second.
const std::vector<std::u16string> kPaths = {u"c:\\one.dll", u"c:\\two.exe"};

TEST_F(Exchange, LookupRequestOnTheWireAndItsReplyInTheDetections) {
  // Two signature sections whose path lines match kPaths. The reply's [1] and [2] therefore name
  // c:\one.dll and c:\two.exe.
  const std::u16string signatures =
      u"\r\n[1]\r\nsig1=\r\nsig2=aa\r\nsig3=\r\nsig8=bb\r\npath=c:\\one.dll\r\n"
      u"\r\n[2]\r\nsig1=cc\r\nsig2=dd\r\nsig3=ee\r\nsig8=ff\r\npath=c:\\two.exe\r\n";
  struct Case {
    const char* what;
    LookupFacts facts;
    std::vector<TraceSection> traces;
    std::u16string signatures;
  };
  // The last two facts are num and traces: 2 and 1, 2 and 0, then 0 and 0. The third case sends no
  // signature text at all, which also exercises a document with no sections.
  const Case cases[] = {
      {"trace and signature sections", {0, 4000, 6, 1, u"en-US", u"partner", 2, 1},
       {{u"Adware.Z", u"c:\\z.exe"}}, signatures},
      {"empty refer", {0, 0, 5, 1, u"de-DE", u"", 2, 0}, {}, signatures},
      {"num and traces both 0", {0, 0, 10, 0, u"fr-FR", u"x", 0, 0}, {}, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string document = LookupRequest::compose(c.facts, c.traces, c.signatures);
    const std::string reply = withLength("[2]\r\nfound=Trojan.Gen\r\n[1]\r\nfound=riskware.tool\r\n");
    ScriptServer server({{{ScriptStep::readRequest, ""}, {ScriptStep::send, reply}}});

    ScanProgress progress;
    RecordingObserver observer;
    progress.setObserver(&observer);
    // Set below 100 so that the check after the exchange shows a complete reply lifting the
    // indicator to 100.
    progress.counters.progressPercent = 93;
    DetectionList detections(progress);
    ScanLookupListener listener(detections, progress);
    HttpExchange exchange(at(server.address()), output, kShort);
    // Without signatures no section paths are handed in. The reply's [2] and [1] then select
    // nothing and add no detection, while the reply itself still completes.
    const std::vector<std::u16string> paths =
        c.signatures.empty() ? std::vector<std::u16string>{} : kPaths;

    // The fixture's output is shared across loop iterations, so it is cleared here to compare only
    // this case's lines.
    output.lines.clear();
    testing::internal::CaptureStdout();
    // postLookup returns 1 here because a connection was made; LookupRepliesAsServersSendThem
    // shows it still returns 1 when the reply is faulty.
    EXPECT_EQ(exchange.postLookup(document, paths, listener), 1);
    // "Results:" goes to the output handed in, and nothing to the process's own stdout.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(output.lines, std::vector<std::string>{"narrow: Results:"});
    server.finish();

    // The 148 bytes are the fixed parts around the document: a 126-byte part head, the 2-byte byte
    // order mark "\xff\xfe" and a 20-byte closing boundary. PiecesOfThePost measures these same
    // pieces.
    const std::string expected =
        "POST /nimora/lookup/ HTTP/1.1\r\n"
        "Host: " + server.address() + "\r\n"
        "User-Agent: Quorvex\r\n"
        "Content-Type: multipart/form-data; boundary=123123123123\r\n"
        "Content-Length: " + std::to_string(document.size() + 148) + "\r\n\r\n"
        "--123123123123\r\n"
        "Content-Disposition: form-data; name=\"SignaturesFile\"; filename=\"Signatures.txt\"\r\n"
        "Content-Type: text/plain\r\n\r\n"
        "\xff\xfe" + document + "\r\n--123123123123--\r\n";
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0], expected);

    // A complete reply moves the indicator from 93 to 100. The last observer call must name the
    // indicator view.
    EXPECT_EQ(progress.counters.progressPercent.load(), 100u);
    ASSERT_FALSE(observer.calls.empty());
    EXPECT_EQ(observer.calls.back(), uint32_t(kIndicatorView));
    // Without paths there is nothing to attach a name to. The case stops after the checks that
    // hold for every complete reply.
    if (paths.empty()) {
      EXPECT_EQ(detections.size(), 0u);
      continue;
    }
    // Detections follow reply order. Trojan.Gen, read under [2], takes c:\two.exe; riskware.tool,
    // read under [1], takes c:\one.dll. Each found line counts as one file hit.
    ASSERT_EQ(detections.size(), 2u);
    const Detection* first = detections.first();
    EXPECT_EQ(first->name(), u"Trojan.Gen");
    EXPECT_EQ(first->firstLocation()->text(), u"c:\\two.exe");
    EXPECT_EQ(first->source(), DetectionSource::File);
    EXPECT_EQ(first->next()->name(), u"riskware.tool");
    EXPECT_EQ(first->next()->firstLocation()->text(), u"c:\\one.dll");
    EXPECT_EQ(first->next()->risk(), RiskLevel::Medium);
    EXPECT_EQ(progress.counters.fileHitCount.load(), 2u);
  }
}

// Fails to open c:\locked.dll. Every other path is served as a single byte, its path length, so
// the signature builder makes a section for each of the other two files.
class LockedFileReader final : public FileReader {
 public:
  FileReadStatus readWholeFile(const std::u16string& path, FileBytes& bytes) override {
    if (path == u"c:\\locked.dll") return FileReadStatus::CannotOpen;
    bytes.size = 1;
    bytes.data.reset(new uint8_t[1]{uint8_t(path.size())});
    return FileReadStatus::Ok;
  }
};

TEST_F(Exchange, ReplySectionNamesTheFileThatSectionCarried) {
  LockedFileReader files;
  SignatureList signatures;
  // Three files with the second unreadable give two sections: [1] for c:\a.dll and [2] for
  // c:\third.exe. The reply's [2] must therefore name the third path passed to build, which
  // sectionPathsOf supplies in section order.
  const uint32_t sections = signatures.build(
      {u"c:\\a.dll", u"c:\\locked.dll", u"c:\\third.exe"}, files, [](std::u16string_view) {});
  ASSERT_EQ(sections, 2u);
  LookupFacts facts;
  facts.sectionCount = sections;
  const std::string document = LookupRequest::compose(facts, {}, signatures.signatureText());
  ScriptServer server({{{ScriptStep::readRequest, ""},
                        {ScriptStep::send, withLength("[2]\r\nfound=Backdoor.Q\r\n")}}});
  ScanProgress progress;
  DetectionList detections(progress);
  ScanLookupListener listener(detections, progress);
  HttpExchange exchange(at(server.address()), output, kShort);
  EXPECT_EQ(exchange.postLookup(document, sectionPathsOf(signatures), listener), 1);
  ASSERT_EQ(detections.size(), 1u);
  EXPECT_EQ(detections.first()->firstLocation()->text(), u"c:\\third.exe");
  EXPECT_EQ(progress.counters.progressPercent.load(), 100u);
}

// An address configured without a port produces a Host line without one. The check is made on the
// request piece, since no server can listen on port 80 here.
TEST_F(Exchange, HostHeaderOmitsPort80) {
  // Port 80 itself cannot be served here; what is sent to a named host shows in the piece.
  EXPECT_EQ(lookupRequestPieces(at("updates.example").hostHeader, "")[1],
            "Host: updates.example\r\n");
}

// Nothing listens on closedPort, so the connect is refused. postLookup returns 0 with outcome
// NoConnection, no reply reader is created, no output line is written and no completion arrives.
TEST_F(Exchange, RefusedConnectionSendsNothingAndReturns0) {
  RecordingListener listener;
  HttpExchange exchange(at("127.0.0.1:" + std::to_string(ScriptServer::closedPort())), output,
                        kShort);
  EXPECT_EQ(exchange.postLookup("x", kPaths, listener), 0);
  EXPECT_EQ(exchange.outcome(), LookupOutcome::NoConnection);
  EXPECT_EQ(exchange.reader(), nullptr);
  EXPECT_TRUE(output.lines.empty());  // a refused connection is no socket error
  EXPECT_EQ(listener.completions, 0);
}

// Connections to the unanswered port never finish, so both calls end on the short limits. The
// lookup returns 0, the version query returns false, and the stamp keeps the 7s it started with.
TEST_F(Exchange, ConnectTimeOutEndsBothExchanges) {
  ScriptServer::Unanswered unanswered;
  const UpdateServerAddress server = at("127.0.0.1:" + std::to_string(unanswered.port()));
  const SocketTimeouts shortConnect{300, 300};
  RecordingListener listener;
  HttpExchange exchange(server, output, shortConnect);
  EXPECT_EQ(exchange.postLookup("x", kPaths, listener), 0);
  UpdateStamp stamp{7, 7, 7, 7, 7, 7};
  EXPECT_FALSE(queryServerVersion(server, stamp, output, shortConnect));
  EXPECT_EQ(stamp.year, 7);
}

// Each case scripts what the server does after (or instead of) reading the request. postLookup
// returns 1 for all of them because a connection was made; the hits, the completion count, the
// reader's state and the outcome tell what happened.
TEST_F(Exchange, LookupRepliesAsServersSendThem) {
  const std::string body = "[1]\r\nfound=Worm.A\r\n[2]\r\nfound=Worm.B\r\n";
  struct Case {
    const char* what;
    std::vector<ScriptStep> script;
    std::vector<std::string> hits;
    bool complete;
    LookupOutcome outcome;
    SocketTimeouts timeouts = kShort;
  };
  // Every byte comes within the gap allowed, but the whole reply would take about 6 s.
  const SocketTimeouts shortDeadline{2000, 400, 1000};
  // Lines with no lookup form, standing for what a sign-in network returns in place of the
  // server's reply.
  const std::string portal =
      "<html><head><title>Hotel network</title></head>\r\n<body>Please sign in.</body></html>\r\n";
  // Names read before a cut or a fault stand. With Content-Length 900 and a short body, both names
  // arrive and the outcome is ClosedEarly. Two differing Content-Length values surface as
  // NotLookupReply. In the deadline case, 14 bytes sent at once plus 48 dripped make exactly the
  // declared 62, so only the 1000 deadline can end it, after A was read.
  const Case cases[] = {
      {"one piece", {{ScriptStep::readRequest, ""}, {ScriptStep::send, withLength(body)}},
       {"Worm.A @ c:\\one.dll", "Worm.B @ c:\\two.exe"}, true, LookupOutcome::Complete},
      {"a slow drip of one byte at a time",
       {{ScriptStep::readRequest, ""}, {ScriptStep::drip, withLength(body)}},
       {"Worm.A @ c:\\one.dll", "Worm.B @ c:\\two.exe"}, true, LookupOutcome::Complete},
      {"the server closes mid-reply",
       {{ScriptStep::readRequest, ""},
        {ScriptStep::send, "HTTP/1.1 200 OK\r\nContent-Length: 900\r\n\r\n" + body}},
       {"Worm.A @ c:\\one.dll", "Worm.B @ c:\\two.exe"}, false, LookupOutcome::ClosedEarly},
      {"the server closes mid-head",
       {{ScriptStep::readRequest, ""}, {ScriptStep::send, "HTTP/1.1 200 OK\r\nContent-Len"}},
       {}, false, LookupOutcome::ClosedEarly},
      {"no Content-Length: the close ends the reply",
       {{ScriptStep::readRequest, ""},
        {ScriptStep::send, "HTTP/1.1 200 OK\r\n\r\n[2]\r\nfound=Last\r\n"}},
       {"Last @ c:\\two.exe"}, true, LookupOutcome::Complete},
      {"no Content-Length, closed in the middle of a line",
       {{ScriptStep::readRequest, ""},
        {ScriptStep::send, "HTTP/1.1 200 OK\r\n\r\n[1]\r\nfound=A\r\n[2]\r\nfound=La"}},
       {"A @ c:\\one.dll"}, false, LookupOutcome::ClosedEarly},
      // Only a 200 reply is read; the outcome tells the status.
      {"503 with a whole body",
       {{ScriptStep::readRequest, ""},
        {ScriptStep::send, "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 5\r\n\r\nbusy\n"}},
       {}, false, LookupOutcome::HttpStatus},
      {"503 whose body never comes",
       {{ScriptStep::readRequest, ""},
        {ScriptStep::send, "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 5\r\n\r\n"},
        {ScriptStep::waitForClose, ""}},
       {}, false, LookupOutcome::HttpStatus},
      {"a captive portal's page", {{ScriptStep::readRequest, ""}, {ScriptStep::send, withLength(portal)}},
       {}, false, LookupOutcome::NotLookupReply},
      {"a captive portal's page without Content-Length, left open",
       {{ScriptStep::readRequest, ""},
        {ScriptStep::send, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n" + portal},
        {ScriptStep::waitForClose, ""}},
       {}, false, LookupOutcome::NotLookupReply},
      {"two Content-Length values: 0, then the body's",
       {{ScriptStep::readRequest, ""},
        {ScriptStep::send, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nContent-Length: " +
                               std::to_string(body.size()) + "\r\n\r\n" + body}},
       {}, false, LookupOutcome::NotLookupReply},
      {"a reply that drips a byte every 150 ms past its deadline",
       {{ScriptStep::readRequest, ""},
        {ScriptStep::send, "HTTP/1.1 200 OK\r\nContent-Length: 62\r\n\r\n[1]\r\nfound=A\r\n"},
        {ScriptStep::drip, "found=" + std::string(40, 'x') + "\r\n", 150}},
       {"A @ c:\\one.dll"}, false, LookupOutcome::DeadlinePassed, shortDeadline},
      {"a silent server: the receive time-out ends the exchange",
       {{ScriptStep::readRequest, ""},
        {ScriptStep::send, "HTTP/1.1 200 OK\r\nContent-Length: 900\r\n\r\n[1]\r\nfound=A\r\n"},
        {ScriptStep::waitForClose, ""}},
       {"A @ c:\\one.dll"}, false, LookupOutcome::ReceiveFailed},
      {"a server that takes the request and never answers",
       {{ScriptStep::waitForClose, ""}}, {}, false, LookupOutcome::ReceiveFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptServer server({c.script});
    RecordingListener listener;
    HttpExchange exchange(at(server.address()), output, c.timeouts);
    // The document is composed from empty facts, no traces and no signatures. kPaths is still
    // handed in so that the reply's sections [1] and [2] name files.
    EXPECT_EQ(exchange.postLookup(LookupRequest::compose({}, {}, u""), kPaths, listener), 1);
    server.finish();
    EXPECT_EQ(listener.hits, c.hits);
    EXPECT_EQ(listener.completions, c.complete ? 1 : 0);
    // A reader exists whenever a connection was made, even when nothing came back.
    ASSERT_NE(exchange.reader(), nullptr);
    EXPECT_EQ(exchange.reader()->isComplete(), c.complete);
    EXPECT_EQ(exchange.outcome(), c.outcome);
  }
}

// Content-Length says 50, but only "[1]\r\n" (5 bytes) arrives before the close. The reply is
// incomplete, so the indicator must stay at 97.
TEST_F(Exchange, IncompleteReplyLeavesTheIndicatorBelow100) {
  ScriptServer server({{{ScriptStep::readRequest, ""},
                        {ScriptStep::send, "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n[1]\r\n"}}});
  ScanProgress progress;
  progress.counters.progressPercent = 97;
  DetectionList detections(progress);
  ScanLookupListener listener(detections, progress);
  HttpExchange exchange(at(server.address()), output, kShort);
  EXPECT_EQ(exchange.postLookup("doc", kPaths, listener), 1);
  EXPECT_EQ(progress.counters.progressPercent.load(), 97u);
}

// The 13-character body is read as two-digit pairs. "100319-231644" gives year 10, month 3, day
// 19, hour 23, minute 16 and second 44. With a blank in place of the dash, only the date is taken.
// queryServerVersion returns true whenever it connected, even on 404, an early close or silence;
// those cases leave all six fields at 0. The query reads only once, so a body arriving after the
// head is never seen.
TEST_F(Exchange, VersionQuery) {
  const std::string stampReply = "HTTP/1.1 200 OK\r\nContent-Length: 13\r\n\r\n100319-231644";
  struct Case {
    const char* what;
    std::vector<ScriptStep> script;
    std::vector<int> stamp;
  };
  const Case cases[] = {
      {"thirteen characters", {{ScriptStep::readRequest, ""}, {ScriptStep::send, stampReply}},
       {10, 3, 19, 23, 16, 44}},
      {"seventh character a blank",
       {{ScriptStep::readRequest, ""},
        {ScriptStep::send, "HTTP/1.1 200 OK\r\nContent-Length: 13\r\n\r\n100319 231644"}},
       {10, 3, 19, 0, 0, 0}},
      {"status 404",
       {{ScriptStep::readRequest, ""},
        {ScriptStep::send, "HTTP/1.1 404 Not Found\r\nContent-Length: 13\r\n\r\n100319-231644"}},
       {0, 0, 0, 0, 0, 0}},
      {"Content-Length with spaces",
       {{ScriptStep::readRequest, ""},
        {ScriptStep::send, "HTTP/1.1 200 OK\r\nContent-Length:  1 3\r\n\r\n100319-231644"}},
       {10, 3, 19, 23, 16, 44}},
      {"head and body in separate segments: one read only",
       {{ScriptStep::readRequest, ""},
        {ScriptStep::send, "HTTP/1.1 200 OK\r\nContent-Length: 13\r\n\r\n"},
        {ScriptStep::waitForClose, ""},
        {ScriptStep::send, "100319-231644"}},
       {0, 0, 0, 0, 0, 0}},
      {"the server closes without a reply", {{ScriptStep::readRequest, ""}}, {0, 0, 0, 0, 0, 0}},
      {"a silent server", {{ScriptStep::waitForClose, ""}}, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptServer server({c.script});
    UpdateStamp stamp;
    EXPECT_TRUE(queryServerVersion(at(server.address()), stamp, output, kShort));
    server.finish();
    EXPECT_EQ((std::vector<int>{stamp.year, stamp.month, stamp.day, stamp.hour, stamp.minute,
                                stamp.second}),
              c.stamp);
    ASSERT_EQ(server.requests().size(), 1u);
    // The two one-step scripts are excluded from the exact text check: one closes right after
    // reading, the other never reads before its close. A single request must still have been
    // recorded.
    if (c.script.size() > 1) {
      EXPECT_EQ(server.requests()[0],
                "GET /nimora/version/ HTTP/1.1\r\nHost: " + server.address() + "\r\n\r\n");
    }
  }
}

// A refused connection makes the query return false and leaves every field of the stamp as it was.
// A later successful query on the same stamp then fills it: "110102-030405" gives year 11 and
// second 5.
TEST_F(Exchange, VersionQueryRetriedAfterAFailedConnection) {
  UpdateStamp stamp{7, 7, 7, 7, 7, 7};
  EXPECT_FALSE(queryServerVersion(at("127.0.0.1:" + std::to_string(ScriptServer::closedPort())),
                                  stamp, output, kShort));
  EXPECT_EQ(stamp.year, 7);  // a failed query writes nothing
  EXPECT_EQ(stamp.second, 7);

  ScriptServer server({{{ScriptStep::readRequest, ""},
                        {ScriptStep::send,
                         "HTTP/1.1 200 OK\r\nContent-Length: 13\r\n\r\n110102-030405"}}});
  EXPECT_TRUE(queryServerVersion(at(server.address()), stamp, output, kShort));
  EXPECT_EQ(stamp.year, 11);
  EXPECT_EQ(stamp.second, 5);
}

}  // namespace
}  // namespace vorunda
