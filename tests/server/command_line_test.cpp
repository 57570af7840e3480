// The vorunda-server command: help, usage errors and exit codes, the store commands on a
// real file, and serve on a port picked by the system.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <thread>

#include "server_process.h"
#include "server_test_support.h"

namespace vorunda::server {
namespace {

using testing::TempDir;

// Result of one run of the server binary. exitCode stays -1 when popen fails or the process did
// not exit normally.
struct CommandRun {
  int exitCode = -1;
  std::string output;  // standard output and standard error
};

CommandRun run(const std::string& arguments) {
  CommandRun r;
  // 2>&1 sends standard error into the same pipe, so usage errors can be matched against output.
  FILE* p = ::popen((std::string(VORUNDA_SERVER_BINARY) + " " + arguments + " 2>&1").c_str(), "r");
  if (p == nullptr) return r;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) r.output.append(buffer, n);
  // pclose waits for the child to finish and returns its wait status.
  const int status = ::pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Truncates the file and writes raw bytes; the temporary stream flushes and closes when the
// statement ends.
void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(ServerCommandLine, HelpAndUsageErrors) {
  TempDir dir;
  const std::string db = "--db " + dir.file("s.db");
  const std::string md5 = testing::fakeDigest(1, 32);
  write(dir.file("bad.tsv"), md5 + "\t" + md5 + "\t" + md5 + "\t" + testing::fakeDigest(2, 40) + "\tc:\\a.exe\n" + md5 +
                                 "\t" + md5 + "\t" + md5 + "\t" + md5 + "\tc:\\b.exe\n");
  // Exit code 0 is for help, 2 for usage errors, and 1 for failures while carrying out a valid
  // command.
  struct Case {
    std::string arguments;
    int exitCode;
    const char* output;
  } cases[] = {
      {"--help", 0, "commands:"},
      {"", 2, "no command given"},
      {"frobnicate", 2, "unknown command \"frobnicate\""},
      {"serve --help", 0, "usage: vorunda-server serve"},
      {"import --help", 0, "usage: vorunda-server import"},
      {"add --help", 0, "usage: vorunda-server add"},
      {"remove --help", 0, "usage: vorunda-server remove"},
      {"list --help", 0, "usage: vorunda-server list"},
      {"stats --help", 0, "usage: vorunda-server stats"},
      {"serve", 2, "--db FILE is required"},
      {"serve " + db + " --bogus", 2, "unknown option --bogus"},
      {"serve " + db + " --port", 2, "--port needs a value"},
      {"serve " + db + " --port 70000", 2, "--port must be 0 to 65535"},
      {"serve " + db + " --stamp 100319-2316", 2, "--stamp must be"},
      {"serve " + db + " --stamp 101319-231644", 2, "--stamp must be"},
      {"serve " + db + " --page nohelp=http://x", 2, "unknown page kind"},
      {"serve " + db + " --threads 0", 2, "--threads must be a number from 1"},
      {"serve --db " + dir.file("no/such/dir/s.db") + " --port 0", 1, "cannot open"},
      {"serve --db 'postgresql://vorunda@127.0.0.1:1/none?connect_timeout=2' --port 0", 1,
       "cannot connect to the PostgreSQL database"},
      {"serve " + db + " --max-body 268435457", 2, "--max-body must be a number from 1024 to 268435456"},
      {"add " + db + " --name N sig2=ABC", 1, "is not 32 lower-case"},
      {"add " + db + " --name N sig9=" + md5, 2, "is not KIND=DIGEST"},
      {"add " + db + " sig2=" + md5, 2, "--name NAME is required"},
      {"import " + db + " --name N " + dir.file("missing.tsv"), 1, "cannot read"},
      {"import " + db + " --name N " + dir.file("bad.tsv"), 1, "bad.tsv:2: sig8"},
      {"remove " + db + " --name Nobody", 1, "no malware named \"Nobody\""},
      {"list " + db + " extra", 2, "unexpected argument extra"},
  };
  for (const Case& c : cases) {
    const CommandRun r = run(c.arguments);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.arguments << "\n" << r.output;
    EXPECT_NE(r.output.find(c.output), std::string::npos) << c.arguments << "\n" << r.output;
  }
  // The bad import stored nothing.
  EXPECT_EQ(run("list " + db + " --name N").output, "");
}

TEST(ServerCommandLine, ImportAddListRemoveAndStats) {
  TempDir dir;
  const std::string db = "--db " + dir.file("s.db");
  const std::string a1 = testing::fakeDigest(1, 32), a2 = testing::fakeDigest(2, 32), a3 = testing::fakeDigest(3, 32);
  const std::string a8 = testing::fakeDigest(8, 40), b2 = testing::fakeDigest(12, 32), b8 = testing::fakeDigest(18, 40);
  // The signature tool's lines; the second file has no first section.
  write(dir.file("sigs.tsv"), a1 + "\t" + a2 + "\t" + a3 + "\t" + a8 + "\tc:\\harmless.exe\r\n\t" + b2 + "\t\t" + b8 +
                                  "\tc:\\data.bin\r\n");
  CommandRun r = run("import " + db + " --name Test.Harmless " + dir.file("sigs.tsv"));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output, "imported 6 signatures under Test.Harmless\n");
  // Adds a second sig1 digest, b2, beside a1.
  r = run("add " + db + " --name Test.Harmless --description 'made here' sig1=" + b2);
  ASSERT_EQ(r.exitCode, 0) << r.output;

  r = run("list " + db + " --name Test.Harmless");
  EXPECT_EQ(r.exitCode, 0);
  // The listing is sorted by kind and then by digest, so the expected order takes the min and max
  // of each pair.
  EXPECT_EQ(r.output, "Test.Harmless\tsig1\t" + std::min(a1, b2) + "\nTest.Harmless\tsig1\t" + std::max(a1, b2) +
                          "\nTest.Harmless\tsig2\t" + std::min(a2, b2) + "\nTest.Harmless\tsig2\t" + std::max(a2, b2) +
                          "\nTest.Harmless\tsig3\t" + a3 + "\nTest.Harmless\tsig8\t" + std::min(a8, b8) +
                          "\nTest.Harmless\tsig8\t" + std::max(a8, b8) + "\n");

  r = run("remove " + db + " --name Test.Harmless sig3=" + a3);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output, "removed 1 signatures\n");
  // Removing the same signature a second time fails with exit code 1.
  r = run("remove " + db + " --name Test.Harmless sig3=" + a3);
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("no such signature"), std::string::npos);

  r = run("stats " + db);
  EXPECT_EQ(r.exitCode, 0);
  // No server ran against this file, so no lookups are recorded.
  EXPECT_NE(r.output.find("lookups\t0\n"), std::string::npos) << r.output;
  r = run("remove " + db + " --name Test.Harmless");
  // Removing by name alone drops everything left: two sig1, two sig2 and two sig8 entries.
  EXPECT_EQ(r.output, "removed 6 signatures\n");
  EXPECT_EQ(run("list " + db + " --name Test.Harmless").output, "");
}

TEST(ServerCommandLine, ServePrintsItsPortAndStopsOnSigterm) {
  TempDir dir;
  // Port 0 lets the system pick a free port, which the process then reports.
  testing::ServerProcess server(VORUNDA_SERVER_BINARY, {"serve", "--db", dir.file("s.db"), "--port", "0",
                                                        "--stamp", "260101-000000"});
  const int port = server.port();
  ASSERT_NE(port, 0) << server.firstLine();
  testing::Client client(port);
  // The version path returns the --stamp value as its body.
  ASSERT_TRUE(client.send("GET /nimora/version/ HTTP/1.1\r\nHost: localhost\r\n\r\n"));
  testing::Reply reply;
  ASSERT_TRUE(client.receive(reply));
  EXPECT_EQ(reply.body, "260101-000000");

  EXPECT_EQ(server.stop(), 0);  // exited normally, with code 0
}

// A server killed outright loses at most the lookups of its last batch window: what it
// answered before that window is in the file, and the file opens as before.
TEST(ServerCommandLine, ServeKilledKeepsTheStatisticsOlderThanItsBatchWindow) {
  TempDir dir;
  const std::string dbPath = dir.file("s.db");
  // No --stamp here, because only the lookup statistics matter in this test.
  testing::ServerProcess server(VORUNDA_SERVER_BINARY, {"serve", "--db", dbPath, "--port", "0"});
  const int port = server.port();
  ASSERT_NE(port, 0) << server.firstLine();

  const std::string request = testing::lookupRequest(testing::lookupBody(testing::lookupDocument({})));
  // Sends count lookups over one connection, each of which must succeed with status 200.
  auto lookups = [&](int count) {
    testing::Client client(port);
    for (int i = 0; i < count; ++i) {
      testing::Reply reply;
      ASSERT_TRUE(client.send(request) && client.receive(reply));
      ASSERT_EQ(reply.status, 200);
    }
  };
  lookups(200);
  // Their batch window (100 ms) passes and the stats command finds them in the file.
  auto recordedNow = [&] {
    // Yields 0 when the command fails or its output cannot be parsed, so the wait below keeps
    // polling.
    const CommandRun r = run("stats --db " + dbPath);
    const size_t at = r.output.find("lookups\t");
    unsigned n = 0;
    return r.exitCode == 0 && at != std::string::npos && std::sscanf(r.output.c_str() + at, "lookups\t%u", &n) == 1
               ? n
               : 0u;
  };
  // Polls until the first 200 lookups are in the file before the next batch starts.
  ASSERT_TRUE(testing::waitUntil([&] { return recordedNow() >= 200; })) << recordedNow() << " recorded";
  lookups(50);  // the kill comes within their window
  // Killed outright, so the 50 later lookups may or may not have reached the file.
  server.kill();

  const CommandRun r = run("stats --db " + dbPath);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  unsigned recorded = 0;
  // The file must still open after the kill and report a count.
  ASSERT_EQ(std::sscanf(r.output.c_str() + r.output.find("lookups\t"), "lookups\t%u", &recorded), 1) << r.output;
  // The count must include all of the first 200 and can be at most the full 250.
  EXPECT_GE(recorded, 200u);
  EXPECT_LE(recorded, 250u);
}

}  // namespace
}  // namespace vorunda::server
