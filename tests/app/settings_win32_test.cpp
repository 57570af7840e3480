// The settings phase against the real system under Wine.
#include <windows.h>

#include <gtest/gtest.h>

#include "app/settings_phase.h"
#include "platform/system_info.h"
#include "utils/file_time.h"
#include "utils/text.h"
#include "utils/update_stamp.h"
#include "platform/win32/wide.h"

namespace vorunda {
namespace {

std::u16string windowsPath(const char* unixPath) {
  std::u16string path = u"Z:" + fromUtf8(unixPath);
  for (auto& c : path)
    if (c == u'/') c = u'\\';
  return path;
}

TEST(SettingsWin32, VersionResourceOfTheBuiltProgram) {
  uint32_t ms = 0, ls = 0;
  ASSERT_TRUE(systemInfo().fileVersion(windowsPath(VORUNDA_EXE), ms, ls));
  EXPECT_EQ(formatFileVersion(ms, ls), fromUtf8(VORUNDA_VERSION));  // project(VERSION)
}

TEST(SettingsWin32, RealSystem) {
  AppSettings settings;
  runSettingsPhase(settings, systemInfo(), "-d");
  EXPECT_FALSE(systemInfo().modulePath().empty());
  EXPECT_GE(settings.osMajor, 5u);
  EXPECT_EQ(settings.langId, GetUserDefaultLangID());
  EXPECT_TRUE(settings.debugDump);
  // The test program itself carries no version resource.
  EXPECT_EQ(settings.versionText, u"0.0.0.0");
}

// 29 February of a common year is left out: Wine accepts it, Windows does not (the
// portable conversion follows Windows; the native tests pin that).
TEST(SettingsWin32, PortableFileTimeMatchesSystemTimeToFileTime) {
  const WORD cases[][6] = {
      {2010, 3, 19, 23, 16, 44}, {2000, 1, 1, 0, 0, 0},  {2012, 2, 29, 12, 0, 0},
      {2010, 6, 31, 0, 0, 0},    {2010, 4, 31, 0, 0, 0}, {2010, 0, 1, 0, 0, 0},
      {2010, 13, 1, 0, 0, 0},    {2010, 1, 0, 0, 0, 0},  {2010, 1, 1, 24, 0, 0},
      {2010, 1, 1, 0, 60, 0},    {2010, 1, 1, 0, 0, 60}, {2255, 12, 31, 23, 59, 59},
  };
  for (const auto& c : cases) {
    SYSTEMTIME st = {};
    st.wYear = c[0];
    st.wMonth = c[1];
    st.wDay = c[2];
    st.wHour = c[3];
    st.wMinute = c[4];
    st.wSecond = c[5];
    FILETIME ft = {};
    bool expected = SystemTimeToFileTime(&st, &ft) != 0;
    uint64_t mine = 0;
    bool got = fileTimeFromSystemTime(c[0], c[1], c[2], c[3], c[4], c[5], 0, mine);
    SCOPED_TRACE(testing::Message() << c[0] << "-" << c[1] << "-" << c[2] << " " << c[3]);
    EXPECT_EQ(got, expected);
    if (expected && got) {
      EXPECT_EQ(mine, (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
    }
  }
}

}  // namespace
}  // namespace vorunda
