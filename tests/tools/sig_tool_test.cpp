// The signature tool, run as a program on files made by the test: its sections equal the
// scan's signature text for the same files, its TSV lines carry the same digests, and
// unreadable files give clear errors and a non-zero exit code.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/file_reader.h"
#include "utils/text.h"
#include "scan/file_signatures.h"
#include "tests/scan/pe_fixture.h"
#include "tests/support/sanitizers.h"
#include "tools/sig/file_pieces.h"

namespace vorunda {
namespace {

namespace fs = std::filesystem;

struct ToolRun {
  int exitCode;
  std::string out, err;
};

class SigTool : public testing::Test {
 protected:
  void SetUp() override {
    directory = fs::temp_directory_path() / ("vorunda-sig-test-" + std::to_string(::getpid()));
    fs::create_directories(directory);
    const std::vector<uint8_t> image = PeFixture().bytes();
    std::ofstream(directory / "Image.DLL", std::ios::binary).write(reinterpret_cast<const char*>(image.data()), image.size());
    std::ofstream(directory / "notes.txt", std::ios::binary) << "not an image";
    std::ofstream(directory / "empty", std::ios::binary);
  }
  void TearDown() override { fs::remove_all(directory); }

  std::string path(const char* name) const { return (directory / name).string(); }

  ToolRun run(const std::string& arguments, const std::string& wrapper = "") const {
    const fs::path out = directory / "stdout", err = directory / "stderr";
    const std::string command = wrapper + std::string(VORUNDA_SIG_TOOL) + " " + arguments + " >" + out.string() + " 2>" + err.string();
    const int status = std::system(command.c_str());
    auto slurp = [](const fs::path& p) {
      std::ifstream in(p, std::ios::binary);
      std::stringstream s;
      s << in.rdbuf();
      return s.str();
    };
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
  }

  fs::path directory;
};

TEST_F(SigTool, PrintsTheScansSectionsForTheSameFiles) {
  const std::vector<std::u16string> files = {fromUtf8(path("Image.DLL")), fromUtf8(path("notes.txt")),
                                             fromUtf8(path("empty"))};
  SignatureList list;
  ASSERT_EQ(list.build(files, systemFileReader(), nullptr), 3u);

  ToolRun r = run(path("Image.DLL") + " " + path("notes.txt") + " " + path("empty"));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, toUtf8(list.signatureText()));
  EXPECT_EQ(r.err, "");
  // The image has a region, so its section carries all four signatures.
  EXPECT_EQ(r.out.find("sig1=\r\n"), r.out.find("[2]") + 5);
}

TEST_F(SigTool, TsvLinesForTheServersImport) {
  Md5Digest md5;
  Sha1Digest sha1;
  const std::vector<uint8_t> image = PeFixture().bytes();
  const FileSignature s = computeFileSignature(image.data(), image.size(), md5, sha1);
  ASSERT_FALSE(s.sig1.empty());

  ToolRun r = run("--tsv " + path("Image.DLL") + " " + path("empty"));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, toUtf8(s.sig1 + u"\t" + s.sig2 + u"\t" + s.sig3 + u"\t" + s.sig8 + u"\t") + path("Image.DLL") +
                       "\n" + "\td41d8cd98f00b204e9800998ecf8427e\t\tda39a3ee5e6b4b0d3255bfef95601890afd80709\t" +
                       path("empty") + "\n");
}

TEST_F(SigTool, ReportsUnreadableFilesAndFailsAfterTheRest) {
  ToolRun r = run(path("missing.dll") + " " + path("notes.txt") + " " + directory.string());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find(path("missing.dll") + ": cannot be opened"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(directory.string() + ": is not a regular file"), std::string::npos) << r.err;
  // The readable file is still printed, numbered 1.
  EXPECT_EQ(r.out.substr(0, 7), "\r\n[1]\r\n");
  EXPECT_NE(r.out.find("path=" + path("notes.txt")), std::string::npos);

  ToolRun usage = run("");
  EXPECT_EQ(usage.exitCode, 2);
  EXPECT_NE(usage.err.find("usage: vorunda-sig"), std::string::npos);
  EXPECT_EQ(run("--bogus " + path("empty")).exitCode, 2);
}

// Files the tool reads in pieces: across the pieces the digests are the scan's digests of
// the whole file; a file that reports size 0 but holds text (/proc) is read to its end; a
// sparse file of 4 GiB - 1 bytes is digested with a bounded buffer; one of 4 GiB, which
// the scan does not read, is refused at once.
TEST_F(SigTool, HostileFilesAreReadInPiecesOrRefused) {
  std::vector<uint8_t> padded = PeFixture().bytes();
  for (size_t i = 0; padded.size() < (size_t(5) << 19) + 123; ++i) padded.push_back(uint8_t(i * 7));
  std::ofstream(directory / "padded.dll", std::ios::binary)
      .write(reinterpret_cast<const char*>(padded.data()), std::streamsize(padded.size()));
  Md5Digest md5;
  Sha1Digest sha1;
  const FileSignature s = computeFileSignature(padded.data(), padded.size(), md5, sha1);
  ASSERT_FALSE(s.sig1.empty());
  ToolRun r = run("--tsv " + path("padded.dll"));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, toUtf8(s.sig1 + u"\t" + s.sig2 + u"\t" + s.sig3 + u"\t" + s.sig8 + u"\t") + path("padded.dll") + "\n");

  r = run("--tsv /proc/self/status");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.find("d41d8cd98f00b204e9800998ecf8427e"), std::string::npos) << "read as empty: " << r.out;
  EXPECT_NE(r.out.find("\t/proc/self/status\n"), std::string::npos) << r.out;

  const struct {
    const char* name;
    uint64_t size;
    int exitCode;
    const char* error;
  } sparse[] = {
      {"sparse-4GiB-less-1", (uint64_t(1) << 32) - 1, 0, ""},
      {"sparse-4GiB", uint64_t(1) << 32, 1, "is 4 GiB or larger"},
  };
  for (const auto& c : sparse) {
    if (kUnderAddressSanitizer) break;  // hashing 4 GiB takes the sanitized tool over ten minutes
    ASSERT_EQ(::truncate((std::ofstream(path(c.name)), path(c.name)).c_str(), off_t(c.size)), 0) << c.name;
    r = run("--tsv " + path(c.name), "/usr/bin/time -f 'peak=%M' timeout 600 ");
    EXPECT_EQ(r.exitCode, c.exitCode) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << c.name << ": " << r.err;
    const size_t at = r.err.rfind("peak=");
    ASSERT_NE(at, std::string::npos) << r.err;
    const long peakKib = std::atol(r.err.c_str() + at + 5);
    std::printf("%s: peak resident memory %ld KiB\n", c.name, peakKib);
    EXPECT_LT(peakKib, 64 * 1024) << c.name;
    fs::remove(path(c.name));
  }
}

// A file that changes while it is read: the digests are those of the file as it was when
// opened, or the file is reported as not read whole; shrinking it under the reader (to
// nothing, into the headers, into the section table, into the region, halfway through the
// whole-file pass) never brings the tool down. The reader runs in this process, so a
// signal such as SIGBUS from a mapping past the file's new end would end the test.
TEST(SigToolFilePieces, AFileThatShrinksWhileReadIsReportedNotFatal) {
  PeFixture pe;
  pe.sections = {{0x20000, 0x1000}};
  pe.fileSize = size_t(3) << 20;
  std::vector<uint8_t> image = pe.bytes();
  for (size_t i = 0x1000; i < image.size(); ++i) image[i] = uint8_t(i * 13 + (i >> 12));
  Md5Digest md5;
  Sha1Digest sha1;
  const FileSignature whole = computeFileSignature(image.data(), image.size(), md5, sha1);
  ASSERT_FALSE(whole.sig1.empty());
  const fs::path file = fs::temp_directory_path() / ("vorunda-sig-shrink-" + std::to_string(::getpid()));

  const struct {
    const char* what;
    int64_t cutTo;  // -1: left as it is
    FileReadStatus status;
  } cases[] = {
      {"unchanged", -1, FileReadStatus::Ok},
      {"emptied", 0, FileReadStatus::ShortRead},
      {"cut inside the DOS header", 40, FileReadStatus::ShortRead},
      {"cut inside the PE headers", 0x90, FileReadStatus::ShortRead},
      {"cut inside the section table", 0x80 + 24 + 0xE0 + 20, FileReadStatus::ShortRead},
      {"cut inside the region", 0x1800, FileReadStatus::ShortRead},
      {"cut halfway", int64_t(image.size() / 2), FileReadStatus::ShortRead},
      {"cut by one byte", int64_t(image.size() - 1), FileReadStatus::ShortRead},
  };
  for (const auto& c : cases) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    FileSignature got;
    const FileReadStatus status = signatureOfFileInPieces(fromUtf8(file.string()), md5, sha1, got, [&] {
      if (c.cutTo >= 0) {
        ASSERT_EQ(::truncate(file.c_str(), off_t(c.cutTo)), 0) << c.what;
      }
    });
    EXPECT_EQ(int(status), int(c.status)) << c.what;
    if (c.status == FileReadStatus::Ok) {
      EXPECT_EQ(got.sig1, whole.sig1) << c.what;
      EXPECT_EQ(got.sig2, whole.sig2) << c.what;
      EXPECT_EQ(got.sig3, whole.sig3) << c.what;
      EXPECT_EQ(got.sig8, whole.sig8) << c.what;
    }
  }
  fs::remove(file);
}

// A FIFO without a writer and an endless device are refused at once (the run is limited to
// 20 s, so a wait or an endless read fails the test), and the readable file is still done.
TEST_F(SigTool, RefusesFifosAndDevicesWithoutWaiting) {
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  for (const char* option : {"", "--tsv "}) {
    SCOPED_TRACE(option);
    ToolRun r = run(std::string(option) + path("fifo") + " /dev/zero " + path("empty"),
                    "timeout 20 ");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find(path("fifo") + ": is not a regular file"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("/dev/zero: is not a regular file"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find(path("empty")), std::string::npos) << r.out;
  }
}

// Every line of either output stays one line: a path with a line break or tab is refused
// in both forms, and named on the error stream with those characters escaped.
TEST_F(SigTool, PathsWithControlCharactersAreRefusedAndShownEscaped) {
  std::ofstream(directory / "two\nlines.dll", std::ios::binary) << "x";
  std::ofstream(directory / "tab\there.dll", std::ios::binary) << "y";
  for (const char* option : {"", "--tsv "}) {
    SCOPED_TRACE(option);
    ToolRun r = run(option + std::string("'") + path("two\nlines.dll") + "' '" +
                    path("tab\there.dll") + "' " + path("notes.txt"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(path("two") + "\\x0Alines.dll: a path with a tab, line break"),
              std::string::npos) << r.err;
    EXPECT_NE(r.err.find(path("tab") + "\\x09here.dll: a path with a tab, line break"),
              std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("two\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("lines.dll"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("here.dll"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(path("notes.txt")), std::string::npos) << r.out;
  }
}

}  // namespace
}  // namespace vorunda
