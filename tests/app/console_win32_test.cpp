// The console scanner as a caller runs it, under Wine: vorunda-scan.exe against a scripted
// server (or none), with a report of an earlier run in the way. Exit code, table and report
// must tell the same story, and the earlier report must not survive.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "lookup/script_server.h"
#include "utils/text.h"

namespace vorunda {
namespace {

// windowsPath casts the UTF-16 text from fromUtf8 to wchar_t, which only holds where wchar_t is
// two bytes wide.
static_assert(sizeof(wchar_t) == 2, "Win32 wide text is UTF-16");

// Wine's Z: drive shows the Unix root, so a build path becomes a Windows path by prefixing Z: and
// turning slashes into backslashes.
std::wstring windowsPath(const char* unixPath) {
  std::wstring path = L"Z:" + std::wstring(reinterpret_cast<const wchar_t*>(fromUtf8(unixPath).c_str()));
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return path;
}

// Reads the file as raw bytes, keeping \r\n; a file that cannot be opened gives an empty string.
std::string readAll(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const std::wstring& path, const std::string& bytes) {
  // trunc drops whatever the file held before.
  std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
  out << bytes;
}

struct ScannerRun {
  // 1000 remains when the process could not be started, so such a run fails every exit-code check.
  DWORD exitCode = 1000;
  std::string out;
  std::string err;
};

// Runs the scanner with `arguments`; its standard output and error go to files.
ScannerRun runScanner(const std::wstring& arguments, const std::wstring& folder) {
  // The file handles are inheritable and CreateProcessW is told to inherit them, so the child
  // writes straight into the files. CREATE_ALWAYS empties whatever an earlier run left in them.
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  const std::wstring outPath = folder + L"\\stdout.txt";
  const std::wstring errPath = folder + L"\\stderr.txt";
  HANDLE out = CreateFileW(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  HANDLE err = CreateFileW(errPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  ScannerRun run;
  // The program path is quoted so a space in it cannot split the command line. CreateProcessW may
  // write into the buffer, hence line.data().
  std::wstring line = L"\"" + windowsPath(VORUNDA_SCAN_EXE) + L"\" " + arguments;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = out;
  startup.hStdError = err;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION info = {};
  if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(),
                     &startup, &info)) {
    // The wait is 240000 ms; a scanner still running after that is ended with exit code 1002.
    if (WaitForSingleObject(info.hProcess, 240000) != WAIT_OBJECT_0) TerminateProcess(info.hProcess, 1002);
    GetExitCodeProcess(info.hProcess, &run.exitCode);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
  }
  // The test's own handles are closed before the files are read back.
  CloseHandle(out);
  CloseHandle(err);
  run.out = readAll(outPath);
  run.err = readAll(errPath);
  return run;
}

// The first reply of every scripted server: a fixed version answer whose Content-Length matches
// its 13-byte body.
const std::string kVersionReply = "HTTP/1.1 200 OK\r\nContent-Length: 13\r\n\r\n100101-000000";

// Wraps a body in a 200 reply with its exact Content-Length.
std::string withLength(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST(ConsoleScanner, ExitCodeTableAndReportAgree) {
  const std::string portal = "<html><body>Sign in to continue</body></html>\r\n";
  // A lookup reply whose found= names carry ESC, a window-title sequence ended by BEL, and a NUL,
  // followed by a second plain name.
  const std::string hiding = std::string("[1]\r\nfound=Evil\x1b[2J\x1b]0;owned\x07") +
                             std::string(1, '\0') + "Hidden\r\nfound=Worm.After\r\n";
  struct Case {
    const char* what;
    bool serverAnswers;   // false: nothing listens at the address
    std::string lookupReply;
    DWORD exitCode;
    std::vector<std::string> outHas;
    std::string status;
    std::string errorHas;  // in the report's error
    std::string errHas;    // on standard error
  };
  const Case cases[] = {
      {"no server at start", false, "", 2, {}, "incomplete", "no connection to the update server",
       "No connection to the update server"},
      {"a captive portal's page", true, withLength(portal), 4,
       {"Scan incomplete, no verdict on this PC"}, "incomplete", "not a lookup reply",
       "not a lookup reply"},
      {"names with escape sequences, a bell and a NUL", true, withLength(hiding), 1,
       {"Evil\\x1B[2J\\x1B]0;owned\\x07\\x00Hidden", "Worm.After"}, "complete", "", ""},
  };
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  // The folder name carries the process id, so two test processes do not share files.
  const std::wstring folder = std::wstring(temp) + L"vorunda-console-" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring report = folder + L"\\report.json";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Before each run, a stale report claiming a complete status is written where the new one
    // goes. The later check that "stale" is gone proves the scanner replaced it, even in a run
    // that ended early.
    writeAll(report, "{\"status\": \"complete\", \"stale\": true}\n");
    std::unique_ptr<ScriptServer> server;
    // closedPort gives a port with nothing listening, used as is in the no-server case.
    uint16_t port = ScriptServer::closedPort();
    if (c.serverAnswers) {
      // The server answers two connections in order: the version query, then the lookup with the
      // case's reply.
      server = std::make_unique<ScriptServer>(std::vector<std::vector<ScriptStep>>{
          {{ScriptStep::readRequest, ""}, {ScriptStep::send, kVersionReply}},
          {{ScriptStep::readRequest, ""}, {ScriptStep::send, c.lookupReply}}});
      port = server->port();
    }
    const ScannerRun run = runScanner(L"-u=127.0.0.1:" + std::to_wstring(port) + L" --retries 0 --json \"" +
                                   report + L"\"",
                               folder);
    // finish is called only after the scanner has exited.
    if (server) server->finish();
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    for (const std::string& part : c.outHas) EXPECT_NE(run.out.find(part), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("No malware found."), std::string::npos) << run.out;
    // The console output may hold \r besides \n, but no other control byte and no DEL.
    for (unsigned char byte : run.out)
      ASSERT_TRUE(byte == '\n' || byte == '\r' || (byte >= 0x20 && byte != 0x7F)) << int(byte) << run.out;
    const std::string json = readAll(report);
    EXPECT_EQ(json.find("stale"), std::string::npos) << json;
    EXPECT_NE(json.find("\"status\": \"" + c.status + "\""), std::string::npos) << json;
    if (!c.errorHas.empty()) {
      EXPECT_NE(json.find(c.errorHas), std::string::npos) << json;
    }
    if (!c.errHas.empty()) {
      EXPECT_NE(run.err.find(c.errHas), std::string::npos) << run.err;
    }
  }
  // RemoveDirectoryW needs the folder empty, hence the three files are deleted first.
  DeleteFileW(report.c_str());
  DeleteFileW((folder + L"\\stdout.txt").c_str());
  DeleteFileW((folder + L"\\stderr.txt").c_str());
  RemoveDirectoryW(folder.c_str());
}

}  // namespace
}  // namespace vorunda
