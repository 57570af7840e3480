// DataFolderResources: reading the resource script's plain resource lines, Windows'
// enumeration order, and the shipped script.
#include "support/data_folder_resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "utils/text.h"

namespace vorunda {
namespace {

namespace fs = std::filesystem;

// Gives each test its own empty folder under the system temporary directory, named after the
// running test, and deletes it with every file in it when the test ends.
class ScriptFolder {
 public:
  ScriptFolder() {
    path_ = fs::temp_directory_path() /
            (std::string("vorunda_rc_") +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(path_);
  }
  ~ScriptFolder() { fs::remove_all(path_); }
  void write(const std::string& name, const std::string& content) {
    // Binary mode writes the content byte for byte, so the "\r\n" and lone "\n" line ends in the
    // scripts reach the reader unchanged on Windows too.
    std::ofstream(path_ / name, std::ios::binary) << content;
  }
  // The script is always test.rc in this folder, so a test must write a file of that name before
  // reading it.
  std::string script() const { return (path_ / "test.rc").string(); }

 private:
  fs::path path_;
};

// Lists each name of `type` in enumeration order as "NAME: lang lang", for example "ALPHA: 1031
// 2057"; both callbacks return true so that enumeration never stops early.
std::vector<std::string> names(ModuleResources& resources, const std::u16string& type) {
  std::vector<std::string> found;
  resources.enumerateNames(type, [&](const std::u16string& name) {
    std::string entry = toUtf8(name) + ":";
    resources.enumerateLanguages(type, name, [&](uint16_t language) {
      entry += " " + std::to_string(language);
      return true;
    });
    found.push_back(entry);
    return true;
  });
  return found;
}

std::string bytesText(const ResourceBytes& bytes) {
  // A null pointer prints "(none)", which tells a missing resource apart from an empty one, whose
  // bytes print as "".
  return bytes.data ? std::string(reinterpret_cast<const char*>(bytes.data), bytes.size) : "(none)";
}

TEST(DataFolderResources, ReadsPlainResourceLines) {
  ScriptFolder folder;
  folder.write("a.bin", "alpha");
  folder.write("b.bin", "beta");
  folder.write("c.bin", "gamma");
  folder.write("empty.bin", "");
  // LANGUAGE 0x07, 0x01 gives 0x07 | 0x01 << 10 = 1031, and LANGUAGE 9, 2 gives 9 | 2 << 10 = 2057
  // for every later line; zeta, before any LANGUAGE line, expects 1033. The lines inside BEGIN and
  // END are not read as resources.
  folder.write("test.rc",
               "// a comment line\n"
               "#include <winver.h>\n"
               "1 VERSIONINFO\n"
               "BEGIN\n"
               "  BLOCK \"StringFileInfo\"\n"
               "  BEGIN\n"
               "    VALUE \"CompanyName\", \"x\"\n"
               "    NOT_A RESOURCE \"a.bin\"\n"
               "  END\n"
               "END\n"
               "zeta DATA \"a.bin\"   // named in lower case\n"
               "LANGUAGE 0x07, 0x01\n"
               "Alpha DATA \"b.bin\"\n"
               "LANGUAGE 9, 2\r\n"
               "Alpha DATA \"c.bin\"\r\n"
               "12 DATA \"c.bin\"\n"
               "3 DATA \"a.bin\"\n"
               "EMPTY DATA \"empty.bin\"\n"
               "GONE DATA \"missing.bin\"\n"
               "OTHER OTHERTYPE \"a.bin\"\n");
  DataFolderResources resources(folder.script());
  ASSERT_TRUE(resources.scriptRead());

  // Named resources in ascending upper-case order, then numbers; languages ascending.
  EXPECT_EQ(names(resources, u"DATA"),
            (std::vector<std::string>{"ALPHA: 1031 2057", "EMPTY: 2057", "GONE: 2057", "ZETA: 1033",
                                      "#3: 2057", "#12: 2057"}));
  // Type names match regardless of ASCII case: "othertype" finds the OTHERTYPE line.
  EXPECT_EQ(names(resources, u"othertype"), (std::vector<std::string>{"OTHER: 2057"}));
  EXPECT_TRUE(names(resources, u"NOT_A").empty());
  EXPECT_TRUE(names(resources, u"VALUE").empty());

  // Type and name match in any case, and "#12" names the resource with the number 12.
  EXPECT_EQ(bytesText(resources.find(u"data", u"zeta")), "alpha");
  EXPECT_EQ(bytesText(resources.find(u"DATA", u"#12")), "gamma");
  // A resource whose file is empty still has data, of size 0.
  EXPECT_EQ(bytesText(resources.find(u"DATA", u"EMPTY")), "");
  // A line whose file is missing is enumerated but has no bytes.
  EXPECT_EQ(bytesText(resources.find(u"DATA", u"GONE")), "(none)");
  EXPECT_EQ(bytesText(resources.find(u"DATA", u"NOPE")), "(none)");
  // A name is only looked up within its own type.
  EXPECT_EQ(bytesText(resources.find(u"OTHERTYPE", u"ZETA")), "(none)");
}

TEST(DataFolderResources, ShippedScript) {
  DataFolderResources resources(VORUNDA_DATA_DIR "/vorunda.rc");
  ASSERT_TRUE(resources.scriptRead());
  EXPECT_EQ(names(resources, u"STRING_DATA"),
            (std::vector<std::string>{"IDR_DE_DE_STRINGS: 1031", "IDR_EN_US_STRINGS: 1033",
                                      "IDR_FR_FR_STRINGS: 1036"}));
  EXPECT_EQ(names(resources, u"CONFIG"), (std::vector<std::string>{"IDR_CONFIG: 1033"}));
  // More than 1000 bytes shows that the file's contents were read, not just its line.
  EXPECT_GT(resources.find(u"CONFIG", u"IDR_CONFIG").size, 1000u);
}

TEST(DataFolderResources, MissingScript) {
  DataFolderResources resources("/nonexistent/vorunda.rc");
  EXPECT_FALSE(resources.scriptRead());
  // Without a script, lookups return no data rather than failing.
  EXPECT_EQ(resources.find(u"CONFIG", u"IDR_CONFIG").data, nullptr);
}

}  // namespace
}  // namespace vorunda
