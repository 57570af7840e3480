// The main function of the Windows test programs. ctest runs each of them as one entry, so
// a case skipped inside would vanish in a passing entry: when cases were skipped and none
// failed, a last line says so, and the entry's SKIP_REGULAR_EXPRESSION matches it. A run
// with a failure never prints it, so a skip cannot hide a failure.
#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
  if (result == 0 && unit.failed_test_count() == 0 && unit.skipped_test_count() > 0) {
    std::printf("vorunda-test: %d of %d tests skipped, none failed\n", unit.skipped_test_count(),
                unit.test_to_run_count());
    std::fflush(stdout);
  }
  return result;
}
