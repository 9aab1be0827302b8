// The entry point of the end-to-end test executables: the windows build links
// with -municode, which wants wmain (GoogleTest's gtest_main has main).
#include <gtest/gtest.h>

int wmain(int argc, wchar_t** argv) {
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
