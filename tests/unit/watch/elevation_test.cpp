// Whether pelnora can change a process's windows: its integrity level
// against pelnora's own, what cannot be read, and the processes kept open
// with their answers.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <stdexcept>

#include "platform/fake/FakePlatform.h"
#include "watch/Elevation.h"

namespace pelnora::watch {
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
        {
            Elevation elevation(f.system);
            EXPECT_EQ(elevation.ForProcess(kPid).rights, row.expected);
            // What opened stays open, kept.
            const bool opened = row.process && !row.process->limitedRefused;
            EXPECT_EQ(f.system.LiveProcesses(), opened ? 1 : 0);
        }
        EXPECT_EQ(f.system.LiveProcesses(), 0);  // every handle closed with it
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

    // The process ended while its window is still listed: the handle pelnora
    // holds names it still, so the kept answer stands and nothing is asked.
    f.system.RemoveProcess(kPid);
    f.system.ResetCounts();
    EXPECT_EQ(elevation.ForWindow(h).rights, ChangeRights::MayBeRefused);
    EXPECT_EQ(f.system.Counts().openProcessLimited, 0);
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
    // The same process, held open: kept, even though its level is not read
    // again, and asked nothing (no open, no close).
    f.system.ProcessInfo(kPid)->integrityLevel = kIntegrityLow;
    EXPECT_EQ(elevation.ForProcess(kPid).rights, ChangeRights::MayBeRefused);
    EXPECT_EQ(f.system.Counts().openProcessLimited, 0);
    EXPECT_EQ(TokenReads(), 0);
    EXPECT_EQ(f.system.Counts().ownIntegrity, 0);
}

TEST_F(ElevationKept, AnIdUsedAgainByANewProcessIsReadAgain) {
    EXPECT_EQ(elevation.ForProcess(kPid).rights, ChangeRights::MayBeRefused);
    // While pelnora holds it, the id names no other process.
    EXPECT_THROW(f.system.AddProcess(kPid, At(kIntegrityMedium)), std::logic_error);
    // Once pushed out by newer ones, its handle is closed and the id may
    // come again.
    const auto bound = static_cast<std::uint32_t>(Elevation::kKeptProcesses);
    for (std::uint32_t pid = 100; pid < 100 + bound; ++pid) {
        f.system.AddProcess(pid, FakeProcess{});
        elevation.ForProcess(pid);
    }
    f.system.RemoveProcess(kPid);
    f.system.AddProcess(kPid, At(kIntegrityMedium));
    TokenReads();
    EXPECT_EQ(elevation.ForProcess(kPid).rights, ChangeRights::CanChange);
    EXPECT_EQ(TokenReads(), 1);
    EXPECT_EQ(elevation.ForProcess(kPid).rights, ChangeRights::CanChange);
    EXPECT_EQ(TokenReads(), 0);
}

TEST_F(ElevationKept, WhatOpenedIsKeptAndWhatDidNotIsAskedAgain) {
    struct Row {
        const char* name;
        FakeProcess process;
        int tokenReads;  // for two questions
    };
    const Row rows[] = {
        {"exited between open and token", HighWith(&FakeProcess::exited), 1},
        {"process refused", HighWith(&FakeProcess::limitedRefused), 0},
        {"creation time unreadable: not needed", At(kIntegrityHigh), 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::uint32_t pid = 7000 + static_cast<std::uint32_t>(&row - rows);
        Elevation fresh(f.system);
        f.system.AddProcess(pid, row.process);
        f.system.ProcessInfo(pid)->creationTime = 0;
        TokenReads();
        const ChangeRights first = fresh.ForProcess(pid).rights;
        EXPECT_EQ(fresh.ForProcess(pid).rights, first);
        EXPECT_EQ(TokenReads(), row.tokenReads);
    }
}

TEST_F(ElevationKept, TheRulesPathAndTheAnswerShareOneOpen) {
    f.system.ProcessInfo(kPid)->fullImageName = L"C:\\Tools\\admin.exe";
    const auto h = f.desktop.AddWindow({.processId = kPid});
    TokenReads();
    EXPECT_EQ(elevation.ProgramPath(h), L"C:\\Tools\\admin.exe");
    EXPECT_EQ(elevation.ForWindow(h).program, L"C:\\Tools\\admin.exe");
    EXPECT_EQ(f.system.Counts().openProcessLimited, 1);
    EXPECT_EQ(f.system.Counts().fullImageName, 1);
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
}  // namespace pelnora::watch
