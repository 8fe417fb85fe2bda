// The window tests' entry: the process-wide locks exist for every test.
#include <gtest/gtest.h>

#include "win/shell/globals.h"

int main(int argc, char** argv) {
  ryx::win::TProcessLocks locks;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
