// The scope guard runs its action once on every way out of its scope.
#include <gtest/gtest.h>

#include <stdexcept>

#include "common/ScopeExit.h"

namespace pelnora {
namespace {

// Checks through captured references that a ScopeExit action waits until its guard is destroyed,
// then runs once, whether the scope ends normally, returns or throws.
int RunsOnReturn(int& runs, bool early) {
    const ScopeExit count([&] { ++runs; });
    if (early) return 1;
    return 2;
}

TEST(ScopeExit, RunsOnceAtTheEndOfTheScopeAndOnEachReturn) {
    int runs = 0;
    {
        const ScopeExit count([&] { ++runs; });
        EXPECT_EQ(runs, 0);
    }
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(RunsOnReturn(runs, true), 1);
    EXPECT_EQ(RunsOnReturn(runs, false), 2);
    // One run from the block and one from each return.
    EXPECT_EQ(runs, 3);
}

TEST(ScopeExit, RunsWhenAnExceptionLeavesTheScope) {
    bool flag = false;
    try {
        flag = true;
        // Unwinding destroys the guard before the handler's body starts.
        const ScopeExit restore([&] { flag = false; });
        throw std::runtime_error("handler failed");
    } catch (const std::runtime_error&) {
        EXPECT_FALSE(flag);
        return;
    }
    ADD_FAILURE() << "the exception did not arrive";
}

}  // namespace
}  // namespace pelnora
