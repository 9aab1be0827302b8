// The entry point of the Windows test executables: the windows build links
// with -municode, whose start-up code calls wmain, while GoogleTest's
// gtest_main library has only main.
#include <gtest/gtest.h>

int wmain(int argc, wchar_t** argv) {
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
