// Whether pelnora can change a process's windows: its integrity level
// against pelnora's own, what cannot be read, and the answers kept per
// process id and creation time.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "platform/fake/FakePlatform.h"
#include "wintools/Elevation.h"

namespace pelnora::wintools {
namespace {

using platform::kIntegrityHigh;
using platform::kIntegrityLow;
using platform::kIntegrityMedium;
using platform::kIntegritySystem;
using platform::fake::FakePlatform;
using platform::fake::FakeProcess;

constexpr std::uint32_t kPid = 40;

// A process whose token carries the level (designated initializers that
// leave out the image path warn under GCC 12).
FakeProcess At(std::uint32_t level) {
    FakeProcess p;
    p.integrityLevel = level;
    return p;
}
// A process of high level with one of its flags set.
FakeProcess HighWith(bool FakeProcess::*flag) {
    FakeProcess p = At(kIntegrityHigh);
    p.*flag = true;
    return p;
}

TEST(Elevation, AHigherLevelOrAnUnreadableTokenMayBeRefused) {
    struct Row {
        const char* name;
        std::optional<std::uint32_t> own;    // nothing: pelnora's level unreadable
        std::optional<FakeProcess> process;  // nothing: gone before it was opened
        ChangeRights expected;
    };
    const FakeProcess medium = At(kIntegrityMedium);
    const Row rows[] = {
        {"lower", kIntegrityMedium, At(kIntegrityLow), ChangeRights::CanChange},
        {"equal", kIntegrityMedium, medium, ChangeRights::CanChange},
        {"higher: run as administrator", kIntegrityMedium, At(kIntegrityHigh),
         ChangeRights::MayBeRefused},
        {"system", kIntegrityMedium, At(kIntegritySystem), ChangeRights::MayBeRefused},
        {"token cannot be opened", kIntegrityMedium, HighWith(&FakeProcess::tokenRefused),
         ChangeRights::MayBeRefused},
        {"process cannot even be opened", kIntegrityMedium, HighWith(&FakeProcess::limitedRefused),
         ChangeRights::MayBeRefused},
        {"exited between open and token", kIntegrityMedium, HighWith(&FakeProcess::exited),
         ChangeRights::CanChange},
        {"gone before the open", kIntegrityMedium, std::nullopt, ChangeRights::CanChange},
        {"pelnora elevated, administrator's program", kIntegrityHigh, At(kIntegrityHigh),
         ChangeRights::CanChange},
        {"pelnora elevated, system", kIntegrityHigh, At(kIntegritySystem),
         ChangeRights::MayBeRefused},
        {"own level unreadable counts as medium: equal", std::nullopt, medium,
         ChangeRights::CanChange},
        {"own level unreadable counts as medium: higher", std::nullopt, At(kIntegrityHigh),
         ChangeRights::MayBeRefused},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakePlatform f;
        f.system.SetOwnIntegrityLevel(row.own);
        if (row.process) f.system.AddProcess(kPid, *row.process);
        Elevation elevation(f.system);
        EXPECT_EQ(elevation.ForProcess(kPid).rights, row.expected);
        EXPECT_EQ(f.system.LiveProcesses(), 0);  // every handle closed
    }
}

TEST(Elevation, AWindowIsAskedByItsProcessAndAGoneWindowCanBeChanged) {
    FakePlatform f;
    f.system.AddProcess(kPid, At(kIntegrityHigh));
    const auto h = f.desktop.AddWindow({.processId = kPid});
    Elevation elevation(f.system);
    EXPECT_EQ(elevation.ForWindow(h).rights, ChangeRights::MayBeRefused);

    f.system.ResetCounts();
    EXPECT_EQ(elevation.ForWindow(0xDEAD0).rights, ChangeRights::CanChange);
    EXPECT_EQ(f.system.Counts().openProcessLimited, 0);

    // The process ended while its window is still listed: the kept answer
    // is not given for a process that no longer opens.
    f.system.RemoveProcess(kPid);
    EXPECT_EQ(elevation.ForWindow(h).rights, ChangeRights::CanChange);
}

TEST(Elevation, AProgramThatMayRefuseIsNamedByItsFullPath) {
    constexpr wchar_t kPath[] = L"C:\\Windows\\regedit.exe";
    struct Row {
        const char* name;
        FakeProcess process;
        std::wstring program;
        int pathReads;
    };
    const auto named = [&](FakeProcess p) {
        p.fullImageName = kPath;
        return p;
    };
    const Row rows[] = {
        {"higher", named(At(kIntegrityHigh)), kPath, 1},
        {"token refused", named(HighWith(&FakeProcess::tokenRefused)), kPath, 1},
        {"higher, path unreadable", At(kIntegrityHigh), L"", 1},
        {"equal: not read", named(At(kIntegrityMedium)), L"", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakePlatform f;
        f.system.AddProcess(kPid, row.process);
        Elevation elevation(f.system);
        EXPECT_EQ(elevation.ForProcess(kPid).program, row.program);
        EXPECT_EQ(elevation.ForProcess(kPid).program, row.program);  // kept with the answer
        EXPECT_EQ(f.system.Counts().fullImageName, row.pathReads);
    }
}

class ElevationKept : public ::testing::Test {
protected:
    ElevationKept() { f.system.AddProcess(kPid, At(kIntegrityHigh)); }
    // How often the token was read since the last call.
    int TokenReads() {
        const int reads = f.system.Counts().tokenIntegrity;
        f.system.ResetCounts();
        return reads;
    }

    FakePlatform f;
    Elevation elevation{f.system};
};

TEST_F(ElevationKept, TheTokenIsReadOncePerProcessAndOwnLevelOnce) {
    EXPECT_EQ(elevation.ForProcess(kPid).rights, ChangeRights::MayBeRefused);
    EXPECT_EQ(TokenReads(), 1);
    // The same process (same id, same creation time): kept, even though
    // its level is not read again.
    f.system.ProcessInfo(kPid)->integrityLevel = kIntegrityLow;
    EXPECT_EQ(elevation.ForProcess(kPid).rights, ChangeRights::MayBeRefused);
    EXPECT_EQ(f.system.Counts().openProcessLimited, 1);
    EXPECT_EQ(f.system.Counts().creationTime, 1);
    EXPECT_EQ(TokenReads(), 0);
    EXPECT_EQ(f.system.Counts().ownIntegrity, 0);
}

TEST_F(ElevationKept, AnIdUsedAgainByANewProcessIsReadAgain) {
    EXPECT_EQ(elevation.ForProcess(kPid).rights, ChangeRights::MayBeRefused);
    f.system.AddProcess(kPid, At(kIntegrityMedium));  // new creation time
    EXPECT_EQ(elevation.ForProcess(kPid).rights, ChangeRights::CanChange);
    EXPECT_EQ(TokenReads(), 2);
    EXPECT_EQ(elevation.ForProcess(kPid).rights, ChangeRights::CanChange);
    EXPECT_EQ(TokenReads(), 0);
}

TEST_F(ElevationKept, WhatWasNotReadIsNotKept) {
    struct Row {
        const char* name;
        FakeProcess process;
        bool creationTimeUnreadable;
        int tokenReads;  // for two questions
    };
    const Row rows[] = {
        {"exited between open and token", HighWith(&FakeProcess::exited), false, 2},
        {"process refused", HighWith(&FakeProcess::limitedRefused), false, 0},
        {"creation time unreadable", At(kIntegrityHigh), true, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Elevation fresh(f.system);
        f.system.AddProcess(kPid, row.process);
        if (row.creationTimeUnreadable) f.system.ProcessInfo(kPid)->creationTime = 0;
        TokenReads();
        const ChangeRights first = fresh.ForProcess(kPid).rights;
        EXPECT_EQ(fresh.ForProcess(kPid).rights, first);
        EXPECT_EQ(TokenReads(), row.tokenReads);
    }
}

TEST_F(ElevationKept, AtMostTheBoundIsKeptAndTheOldestGoesFirst) {
    const auto bound = static_cast<std::uint32_t>(Elevation::kKeptProcesses);
    for (std::uint32_t pid = 100; pid <= 100 + bound; ++pid) {
        f.system.AddProcess(pid, FakeProcess{});
        elevation.ForProcess(pid);
    }
    EXPECT_EQ(TokenReads(), static_cast<int>(bound) + 1);
    elevation.ForProcess(100 + bound);  // the newest is kept
    EXPECT_EQ(TokenReads(), 0);
    elevation.ForProcess(100);  // the oldest made room for it
    EXPECT_EQ(TokenReads(), 1);
}

}  // namespace
}  // namespace pelnora::wintools
