// Replacing a report file whole: natively with rename, under Wine with MoveFileExW.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/file_writer.h"
#include "utils/text.h"

namespace vorunda {
namespace {

namespace fs = std::filesystem;

class ReplaceWholeFile : public testing::Test {
 protected:
  void SetUp() override {
    // The random seed and the test name keep the folder apart from other runs and tests;
    // remove_all clears anything left by an earlier crash.
    folder = fs::temp_directory_path() /
             ("vorunda-replace-" + std::to_string(testing::UnitTest::GetInstance()->random_seed()) +
              "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  // replaceWholeFile takes a UTF-16 path, so the path goes through its UTF-8 form.
  static std::u16string pathText(const fs::path& path) { return fromUtf8(path.u8string()); }

  static std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Binary mode keeps line endings as written, so the comparison sees the exact bytes.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Lists only the entries directly in the folder, which shows whether a temporary file was left
  // beside the report.
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder)) out.insert(entry.path().filename().u8string());
    return out;
  }

  fs::path folder;
};

TEST_F(ReplaceWholeFile, TakesThePlaceOfAnEarlierFileAndLeavesNothingBeside) {
  const fs::path report = folder / "report.json";
  std::u16string reason;
  ASSERT_TRUE(replaceWholeFile(pathText(report), "first, and longer", 17, reason)) << toUtf8(reason);
  EXPECT_EQ(contents(report), "first, and longer");
  // The shorter second text checks that no tail of the longer first one survives.
  ASSERT_TRUE(replaceWholeFile(pathText(report), "second", 6, reason)) << toUtf8(reason);
  EXPECT_EQ(contents(report), "second");
  // An empty text of size 0 must still produce an empty file, not a failure.
  ASSERT_TRUE(replaceWholeFile(pathText(report), "", 0, reason)) << toUtf8(reason);
  EXPECT_EQ(contents(report), "");
  EXPECT_EQ(names(), std::set<std::string>{"report.json"});
}

TEST_F(ReplaceWholeFile, FailureLeavesWhatWasThereAndNoTemporaryFile) {
  std::u16string reason;
  // A parent folder that does not exist makes the write fail, and the failure must come with a
  // reason.
  EXPECT_FALSE(replaceWholeFile(pathText(folder / "missing" / "report.json"), "x", 1, reason));
  EXPECT_FALSE(reason.empty());
  // A folder where the file should go cannot be replaced by a file.
  fs::create_directory(folder / "report.json");
  reason.clear();
  EXPECT_FALSE(replaceWholeFile(pathText(folder / "report.json"), "x", 1, reason));
  EXPECT_FALSE(reason.empty());
  // The folder must survive the failed attempt, and no temporary file may sit next to it.
  EXPECT_TRUE(fs::is_directory(folder / "report.json"));
  EXPECT_EQ(names(), std::set<std::string>{"report.json"});
}

}  // namespace
}  // namespace vorunda
