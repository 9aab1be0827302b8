// The fixture of the two-monitor group: no settings file before or after a
// test, the two monitors as Windows lists them, and pelnora when started.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/E2e.h"

namespace pelnora::e2e {

class TwoMonitorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RemoveSettings();
        monitors_ = Monitors();
        ASSERT_EQ(monitors_.size(), 2u) << "the monitors2 group has two monitors";
    }
    void TearDown() override {
        pelnora_.reset();
        RemoveSettings();
    }

    void Start() { pelnora_ = std::make_unique<Pelnora>(Pelnora::Start()); }
    HWND Main() const { return pelnora_->MainWindow(); }
    DWORD Pid() const { return pelnora_->ProcessId(); }

    std::vector<Monitor> monitors_;
    std::unique_ptr<Pelnora> pelnora_;
};

}  // namespace pelnora::e2e
