// File signatures: the region of the first section with raw data, the sig3 length, the
// four digests (checked against OpenSSL) and the signature text.
#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>

#include <fstream>
#include <map>

#include "utils/text.h"
#include "scan/file_signatures.h"
#include "scan/process_inventory.h"
#include "scan/scan_counters.h"
#include "tests/scan/fake_processes.h"
#include "tests/scan/pe_fixture.h"

namespace vorunda {
namespace {

// Lower-case hex of an OpenSSL digest, two characters per byte with the high nibble first, so MD5
// gives 32 characters and SHA-1 gives 40; the expected text for each signature below.
std::u16string reference(const EVP_MD* md, const uint8_t* data, size_t size) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(data, size, digest, &length, md, nullptr);
  static const char hex[] = "0123456789abcdef";
  std::u16string text;
  for (unsigned i = 0; i < length; ++i) {
    text += char16_t(hex[digest[i] >> 4]);
    text += char16_t(hex[digest[i] & 15]);
  }
  return text;
}

// Writes value little-endian at offset: 0x100 at 60 becomes bytes 00 01 00 00 in bytes 60 to 63;
// bytes.at throws if the four bytes pass the end.
std::vector<uint8_t> withU32(std::vector<uint8_t> bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.at(offset + i) = uint8_t(value >> (8 * i));
  return bytes;
}

// Cuts the fixture short, or pads it with zero bytes when size is larger.
std::vector<uint8_t> withSize(std::vector<uint8_t> bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

TEST(FirstSectionRegion, FollowsTheHeadersAndNeverLeavesTheBuffer) {
  const PeFixture pe32;
  PeFixture pe32plus;
  pe32plus.optionalHeaderSize = 0xF0;
  pe32plus.magic = 0x20B;
  // Builds a default fixture, lets the case change one field and returns its bytes.
  auto variant = [](auto change) {
    PeFixture f;
    change(f);
    return f.bytes();
  };
  // e_lfanew 0x80, section table at 0x80 + 24 + 0xE0 = 0x178, one entry ends at 0x1A0.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    RegionStatus status;
    // Both are 0 for every status other than Found, so the search must clear its outputs when it
    // fails.
    size_t start, length;
  } cases[] = {
      {"pe32", pe32.bytes(), RegionStatus::Found, 0x200, 0x100},
      {"pe32_plus", pe32plus.bytes(), RegionStatus::Found, 0x200, 0x100},
      {"zm_signature", variant([](PeFixture& f) { f.first = 'Z'; f.second = 'M'; }), RegionStatus::Found, 0x200, 0x100},
      {"no_dos_signature", variant([](PeFixture& f) { f.first = 'N'; }), RegionStatus::NotPe, 0, 0},
      {"zero_length", {}, RegionStatus::NotPe, 0, 0},
      {"dos_header_only", withSize(pe32.bytes(), 64), RegionStatus::Truncated, 0, 0},
      {"e_lfanew_zero", withU32(pe32.bytes(), 60, 0), RegionStatus::Malformed, 0, 0},
      {"e_lfanew_near_4_gib", variant([](PeFixture& f) { f.newHeaderOffset = 0xFFFFFFFE; }), RegionStatus::Truncated, 0, 0},
      {"e_lfanew_past_end", variant([](PeFixture& f) { f.newHeaderOffset = 0x400; }), RegionStatus::Truncated, 0, 0},
      {"pe_signature_at_end", variant([](PeFixture& f) { f.newHeaderOffset = 0x2FC; }), RegionStatus::Truncated, 0, 0},
      {"no_pe_signature", withU32(pe32.bytes(), 60, 0x100), RegionStatus::NotPe, 0, 0},
      {"headers_end_at_file_end", withSize(pe32.bytes(), 0x80 + 92), RegionStatus::Truncated, 0, 0},
      {"optional_header_too_short", variant([](PeFixture& f) { f.optionalHeaderSize = 20; }), RegionStatus::Malformed, 0, 0},
      {"optional_header_21", variant([](PeFixture& f) { f.optionalHeaderSize = 21; }), RegionStatus::Found, 0x200, 0x100},
      {"no_sections", variant([](PeFixture& f) { f.sections.clear(); }), RegionStatus::NoRawData, 0, 0},
      {"ffff_sections_table_past_end", variant([](PeFixture& f) { f.sectionCountField = 0xFFFF; }), RegionStatus::Truncated, 0, 0},
      {"table_ends_at_file_end", withSize(pe32.bytes(), 0x1A0), RegionStatus::Truncated, 0, 0},
      {"table_ends_before_file_end", withSize(pe32.bytes(), 0x1A1), RegionStatus::NoRawData, 0, 0},
      {"entry_point_zero", variant([](PeFixture& f) { f.entryPoint = 0; }), RegionStatus::NoEntryPoint, 0, 0},
      {"first_pointer_zero", variant([](PeFixture& f) { f.sections = {{0x80, 0}, {0x40, 0x280}}; }), RegionStatus::Found, 0x280, 0x40},
      {"first_size_zero", variant([](PeFixture& f) { f.sections = {{0, 0x200}, {0x40, 0x280}}; }), RegionStatus::Found, 0x280, 0x40},
      {"first_pointer_past_end", variant([](PeFixture& f) { f.sections = {{0x10, 0x300}, {0x40, 0x280}}; }), RegionStatus::Found, 0x280, 0x40},
      {"later_entries_ignored", variant([](PeFixture& f) { f.sections = {{0x10, 0x1F0}, {0x40, 0x280}}; }), RegionStatus::Found, 0x1F0, 0x10},
      {"raw_data_past_end_is_cut", variant([](PeFixture& f) { f.sections = {{0xFFFFFFFF, 0x2F0}}; }), RegionStatus::Found, 0x2F0, 0x10},
      {"no_usable_entry", variant([](PeFixture& f) { f.sections = {{0, 0}, {0x10, 0xFFFFFFFF}}; }), RegionStatus::NoRawData, 0, 0},
  };
  // raw_data_past_end_is_cut expects 0x10 bytes from 0x2F0, so the fixture ends at 0x300; per the
  // cases, a file cut right at the table's end at 0x1A0 is Truncated, while 0x1A1 keeps the whole
  // table but leaves the first section's data at 0x200 outside, giving NoRawData.
  for (const Case& c : cases) {
    // 99 is none of the expected values, so a case expecting 0 shows that the search wrote its
    // outputs instead of leaving them.
    size_t start = 99, length = 99;
    // A copy of exactly the fixture's size, so that a read past its end shows under ASan.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[c.bytes.size() ? c.bytes.size() : 1]);
    std::copy(c.bytes.begin(), c.bytes.end(), exact.get());
    EXPECT_EQ(findFirstSectionRegion(exact.get(), c.bytes.size(), start, length), c.status) << c.name;
    EXPECT_EQ(start, c.start) << c.name;
    EXPECT_EQ(length, c.length) << c.name;
    // firstSectionRegion answers true exactly when the detailed status is Found; every other
    // status gives false.
    EXPECT_EQ(firstSectionRegion(exact.get(), c.bytes.size(), start, length), c.status == RegionStatus::Found) << c.name;
  }
}

// Expected values are length × 0.61 rounded to nearest with halves going up: 150 gives 91.5 → 92,
// 3 gives 1.83 → 2, 2 gives 1.22 → 1, and 0xFFFFFFFF gives 2619930049.95 → 2619930050, so the full
// 32-bit range comes out exact.
TEST(Sig3Length, SixtyOnePercentWithHalvesRoundedUp) {
  const std::pair<size_t, size_t> cases[] = {{0, 0},     {1, 1},    {2, 1},    {3, 2},      {50, 31},
                                             {150, 92},  {250, 153}, {4096, 2499}, {100, 61}, {0xFFFFFFFF, 2619930050}};
  for (auto [length, expected] : cases) EXPECT_EQ(sig3Length(length), expected) << length;
}

// One pair of digest contexts is reused by every call in a test, so each later result also shows
// that a context used before still gives a fresh digest.
struct Contexts {
  Md5Digest md5;
  Sha1Digest sha1;
};

TEST(ComputeFileSignature, FourDigestsOfFileAndRegion) {
  Contexts c;
  // An empty file: the digests of the empty message, no region.
  FileSignature empty = computeFileSignature(nullptr, 0, c.md5, c.sha1);
  EXPECT_EQ(empty.sig2, u"d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(empty.sig8, u"da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_TRUE(empty.sig1.empty());
  EXPECT_TRUE(empty.sig3.empty());

  // Regions whose sig3 part ends inside a block and on a block boundary, and files larger
  // than one slice of the whole-file pass.
  const std::pair<uint32_t, size_t> regions[] = {{150, 0x300}, {0x100, 0x300}, {105, 0x400}, {0x30000, 0x40000}, {1, 0x300}};
  // sig1 is the MD5 of the region, sig2 the MD5 of the whole file, sig3 the MD5 of the region's
  // first sig3Length bytes and sig8 the SHA-1 of the whole file; region 105 gives sig3Length 64,
  // one full MD5 block, and 150 gives 92, inside the second block.
  for (auto [regionLength, fileSize] : regions) {
    PeFixture f;
    // fileSize is chosen so the region lies inside the file, for example 0x200 + 0x30000 within
    // 0x40000.
    f.sections = {{regionLength, 0x200}};
    f.fileSize = fileSize;
    const std::vector<uint8_t> file = f.bytes();
    FileSignature s = computeFileSignature(file.data(), file.size(), c.md5, c.sha1);
    const uint8_t* region = file.data() + 0x200;
    EXPECT_EQ(s.sig1, reference(EVP_md5(), region, regionLength)) << regionLength;
    EXPECT_EQ(s.sig2, reference(EVP_md5(), file.data(), file.size())) << regionLength;
    EXPECT_EQ(s.sig3, reference(EVP_md5(), region, sig3Length(regionLength))) << regionLength;
    EXPECT_EQ(s.sig8, reference(EVP_sha1(), file.data(), file.size())) << regionLength;
  }

  // Not an image: whole-file digests only.
  PeFixture noEntry;
  // A zero entry point gives NoEntryPoint, so the file has no region and sig1 and sig3 stay empty
  // while the whole-file digests are still made.
  noEntry.entryPoint = 0;
  const std::vector<uint8_t> file = noEntry.bytes();
  FileSignature s = computeFileSignature(file.data(), file.size(), c.md5, c.sha1);
  EXPECT_EQ(s.sig2, reference(EVP_md5(), file.data(), file.size()));
  EXPECT_TRUE(s.sig1.empty());
  EXPECT_TRUE(s.sig3.empty());
}

TEST(AppendSignatureSection, LaysOutOneSection) {
  FileSignature s{u"11", u"22", u"33", u"88"};
  std::u16string text = u"before";
  appendSignatureSection(text, 12, s, u"c:\\windows\\system32\\ntdll.dll");
  appendSignatureSection(text, 13, FileSignature{u"", u"a", u"", u"b"}, u"x");
  // Each section starts with a blank line and its number in brackets, then key=value lines for
  // sig1, sig2, sig3, sig8 and path in that order, each ending in \r\n; an empty signature still
  // gets its line.
  EXPECT_EQ(text,
            u"before\r\n[12]\r\nsig1=11\r\nsig2=22\r\nsig3=33\r\nsig8=88\r\npath=c:\\windows\\system32\\ntdll.dll\r\n"
            u"\r\n[13]\r\nsig1=\r\nsig2=a\r\nsig3=\r\nsig8=b\r\npath=x\r\n");
}

// Files by path, each with the status its read ends in.
class FakeFileReader final : public FileReader {
 public:
  std::map<std::u16string, std::pair<FileReadStatus, std::vector<uint8_t>>> files;
  // Clears bytes first so that a failing read leaves size 0; an unknown path is CannotOpen, and a
  // stored non-Ok status is returned without data.
  FileReadStatus readWholeFile(const std::u16string& path, FileBytes& bytes) override {
    bytes = FileBytes();
    auto found = files.find(path);
    if (found == files.end()) return FileReadStatus::CannotOpen;
    if (found->second.first != FileReadStatus::Ok) return found->second.first;
    const auto& content = found->second.second;
    // One extra byte keeps the buffer from being zero-length for an empty file.
    bytes.data.reset(new uint8_t[content.size() + 1]);
    std::copy(content.begin(), content.end(), bytes.data.get());
    bytes.size = content.size();
    return FileReadStatus::Ok;
  }
};

TEST(SignatureList, NumbersReadableFilesAndListsTheOthers) {
  FakeFileReader reader;
  const std::vector<uint8_t> image = PeFixture().bytes();
  const std::vector<uint8_t> text = {'h', 'i'};
  reader.files[u"c:\\a.dll"] = {FileReadStatus::Ok, image};
  reader.files[u"c:\\short.dll"] = {FileReadStatus::ShortRead, {}};
  reader.files[u"c:\\huge.dat"] = {FileReadStatus::TooLarge, {}};
  reader.files[u"c:\\b.txt"] = {FileReadStatus::Ok, text};
  // <unknown> has no entry and so reads as CannotOpen.
  const std::vector<std::u16string> paths = {u"c:\\a.dll", u"<unknown>", u"c:\\short.dll", u"c:\\huge.dat", u"c:\\b.txt"};

  std::vector<std::u16string> reported;
  SignatureList list;
  // build returns the number of sections, one per file read Ok whether or not it is an image; the
  // callback gets every path in input order, unreadable ones included.
  ASSERT_EQ(list.build(paths, reader, [&](std::u16string_view p) { reported.emplace_back(p); }), 2u);
  EXPECT_EQ(reported, paths);
  EXPECT_EQ(list.sectionCount(), 2u);

  Contexts c;
  std::u16string expected;
  // Sections are numbered over readable files only, so c:\b.txt, the fifth path, is section 2.
  appendSignatureSection(expected, 1, computeFileSignature(image.data(), image.size(), c.md5, c.sha1), u"c:\\a.dll");
  appendSignatureSection(expected, 2, computeFileSignature(text.data(), text.size(), c.md5, c.sha1), u"c:\\b.txt");
  EXPECT_EQ(list.signatureText(), expected);
  // Unreadable paths are listed one per line in input order, each line ending in \r\n.
  EXPECT_EQ(list.unscannableText(), u"<unknown>\r\nc:\\short.dll\r\nc:\\huge.dat\r\n");
  ASSERT_NE(list.sectionPath(2), nullptr);
  EXPECT_EQ(*list.sectionPath(2), u"c:\\b.txt");
  // sectionPath numbers from 1; 0 and one past the last section give nullptr.
  EXPECT_EQ(list.sectionPath(0), nullptr);
  EXPECT_EQ(list.sectionPath(3), nullptr);

  // A second build starts from nothing: a new signature text and unscannable list.
  ASSERT_EQ(list.build({u"c:\\b.txt", u"c:\\short.dll"}, reader, nullptr), 1u);
  EXPECT_EQ(list.signatureText().substr(0, 7), u"\r\n[1]\r\n");
  EXPECT_EQ(list.unscannableText(), u"c:\\short.dll\r\n");
}

// The progress feed sees every file, the unreadable ones too, before it is read.
class ProgressWatchingReader final : public FileReader {
 public:
  ProgressWatchingReader(FileReader& inner, ScanProgress& progress) : inner_(inner), progress_(progress) {}
  std::vector<std::pair<uint32_t, std::u16string>> seen;  // percentage and item text at each read
  FileReadStatus readWholeFile(const std::u16string& path, FileBytes& bytes) override {
    // Takes the percentage and item text before passing the read on, so each entry shows what the
    // progress displayed just before that file was read.
    seen.emplace_back(progress_.counters.progressPercent.load(), progress_.scannedItemText.get());
    return inner_.readWholeFile(path, bytes);
  }

 private:
  FileReader& inner_;
  ScanProgress& progress_;
};

TEST(SignatureList, FeedsTheProgressBeforeEachRead) {
  FakeFileReader files;
  files.files[u"c:\\a.dll"] = {FileReadStatus::Ok, {1}};
  files.files[u"c:\\c.dll"] = {FileReadStatus::Ok, {3}};
  ScanProgress progress;
  progress.setOnlineLookupText(u"Online lookup");
  progress.counters.filesTotal = 3;
  ProgressWatchingReader reader(files, progress);
  SignatureList list;
  // The callback is reportScannedFile, so each path is reported before the reader is called for
  // it; c:\b.dll has no entry and fails to open but is still reported and counted in filesScanned.
  ASSERT_EQ(list.build({u"c:\\a.dll", u"c:\\b.dll", u"c:\\c.dll"}, reader,
                       [&](std::u16string_view path) { reportScannedFile(progress, path); }),
            2u);
  // At the reads of the three files the percentage is 50, 70 and 90, and at the last read the item
  // text is the online lookup text instead of the path.
  const std::vector<std::pair<uint32_t, std::u16string>> expected = {
      {50, u"c:\\a.dll"}, {70, u"c:\\b.dll"}, {90, u"Online lookup"}};
  EXPECT_EQ(reader.seen, expected);
  EXPECT_EQ(progress.counters.filesScanned.load(), 3u);
}

TEST(SignatureList, SectionsCarryTheInventorysLowerCasePaths) {
  FakeProcesses processes;
  FakeVolumes volumes;
  volumes.volumes = {{u"\\\\?\\Volume{1}\\", u"\\Device\\HarddiskVolume1", u"C:\\"}};
  processes.add(4, u"\\Device\\HarddiskVolume1\\Windows\\System32\\NTDLL.DLL", {u"x"});
  ProcessInventory inventory(processes, volumes);
  ASSERT_EQ(inventory.build(), 1u);

  FakeFileReader reader;
  // The reader is keyed by the exact lower-case drive path, so build finds the file only if the
  // inventory's path matches it character for character.
  reader.files[u"c:\\windows\\system32\\ntdll.dll"] = {FileReadStatus::Ok, {1, 2, 3}};
  SignatureList list;
  ASSERT_EQ(list.build(inventory.modulePaths(), reader, nullptr), 1u);
  EXPECT_NE(list.signatureText().find(u"\r\npath=c:\\windows\\system32\\ntdll.dll\r\n"), std::u16string::npos);
}

class SystemFileReader : public testing::Test {
 protected:
  void SetUp() override {
    // A fresh directory for each test, named from the run's random seed and the fixture's address,
    // so concurrent runs and tests do not share files; TearDown removes it with everything inside.
    directory = std::filesystem::temp_directory_path() /
                ("vorunda-reader-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(directory);
  }
  void TearDown() override { std::filesystem::remove_all(directory); }
  // Converts the UTF-8 path to the UTF-16 form that readWholeFile takes.
  std::u16string pathOf(const char* name) { return fromUtf8((directory / name).string()); }

  std::filesystem::path directory;
};

TEST_F(SystemFileReader, ReadsWholeFilesAndRefusesTheRest) {
  {
    // Each stream is a temporary, so it writes and closes at the end of its statement; empty.bin
    // and huge.bin are created empty.
    std::ofstream(directory / "three.bin", std::ios::binary) << "abc";
    std::ofstream(directory / "empty.bin", std::ios::binary);
    std::ofstream(directory / "huge.bin", std::ios::binary);
  }
  // Exactly 4 GiB, sparse: refused from its size alone, nothing is read.
  std::filesystem::resize_file(directory / "huge.bin", uint64_t(1) << 32);

  FileBytes bytes;
  ASSERT_EQ(systemFileReader().readWholeFile(pathOf("three.bin"), bytes), FileReadStatus::Ok);
  ASSERT_EQ(bytes.size, 3u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.data.get()), 3), "abc");
  ASSERT_EQ(systemFileReader().readWholeFile(pathOf("empty.bin"), bytes), FileReadStatus::Ok);
  EXPECT_EQ(bytes.size, 0u);
  EXPECT_EQ(systemFileReader().readWholeFile(pathOf("missing.bin"), bytes), FileReadStatus::CannotOpen);
  EXPECT_EQ(systemFileReader().readWholeFile(pathOf("huge.bin"), bytes), FileReadStatus::TooLarge);
  EXPECT_EQ(bytes.size, 0u);
}

// What has no size to read is refused before any read: a FIFO without a writer would
// block the open for ever, and /dev/zero would never end.
TEST_F(SystemFileReader, RefusesWhatIsNotARegularFileWithoutWaiting) {
  // A FIFO that no process writes to; mode 0600 lets only the owner use it.
  ASSERT_EQ(::mkfifo((directory / "fifo").c_str(), 0600), 0);
  // A FIFO, a character device and a directory: none of them is a regular file.
  const std::u16string paths[] = {pathOf("fifo"), u"/dev/zero", fromUtf8(directory.string())};
  for (const std::u16string& path : paths) {
    SCOPED_TRACE(toUtf8(path));
    FileBytes bytes;
    EXPECT_EQ(systemFileReader().readWholeFile(path, bytes), FileReadStatus::NotARegularFile);
    EXPECT_EQ(bytes.size, 0u);
  }
}

TEST_F(SystemFileReader, KeepsItsBufferFromFileToFile) {
  // Files of 5000, 3 and 10000 bytes: the second read must fit in the first buffer and the third
  // must grow it.
  const std::string large(5000, 'L');
  {
    std::ofstream(directory / "large.bin", std::ios::binary) << large;
    std::ofstream(directory / "small.bin", std::ios::binary) << "xyz";
    std::ofstream(directory / "larger.bin", std::ios::binary) << large << large;
  }
  FileBytes bytes;
  ASSERT_EQ(systemFileReader().readWholeFile(pathOf("large.bin"), bytes), FileReadStatus::Ok);
  const uint8_t* buffer = bytes.data.get();
  ASSERT_EQ(systemFileReader().readWholeFile(pathOf("small.bin"), bytes), FileReadStatus::Ok);
  EXPECT_EQ(bytes.data.get(), buffer);  // no new allocation for a smaller file
  ASSERT_EQ(bytes.size, 3u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.data.get()), bytes.size), "xyz");
  // A failed open between reads sets size to 0.
  EXPECT_EQ(systemFileReader().readWholeFile(pathOf("missing.bin"), bytes), FileReadStatus::CannotOpen);
  EXPECT_EQ(bytes.size, 0u);
  ASSERT_EQ(systemFileReader().readWholeFile(pathOf("larger.bin"), bytes), FileReadStatus::Ok);
  ASSERT_EQ(bytes.size, 2 * large.size());
  // The buffer may be larger than the data, since capacity is kept apart from size.
  EXPECT_GE(bytes.capacity, bytes.size);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.data.get()), bytes.size), large + large);
}

}  // namespace
}  // namespace vorunda
