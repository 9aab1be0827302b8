// The fixture of the tests that start pelnora themselves: no pelnora of an
// earlier test left running, no settings file and no decision log, before
// and after each test.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include "support/E2e.h"

namespace pelnora::e2e {

class FreshPelnoraTest : public ::testing::Test {
protected:
    void SetUp() override {
        EndStrayPelnora();
        RemoveSettings();
        DeleteFileW(LogFile().c_str());
    }
    void TearDown() override {
        EndStrayPelnora();
        DeleteFileW(LogFile().c_str());
        RemoveSettings();
    }
};

}  // namespace pelnora::e2e
