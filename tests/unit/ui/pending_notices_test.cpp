// Notices told before the tray icon is there: none lost to the next one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/PendingNotices.h"

namespace pelnora::ui {
namespace {

TEST(PendingNotices, AreKeptInOrderUpToTheBound) {
    PendingNotices notices;
    notices.Add(L"first.exe");
    notices.Add(L"second.exe");
    EXPECT_EQ(notices.TakeAll(), (std::vector<std::wstring>{L"first.exe", L"second.exe"}));
    EXPECT_FALSE(notices.Any());

    for (std::size_t i = 0; i < PendingNotices::kMaxPending + 3; ++i) {
        notices.Add(std::to_wstring(i));
    }
    const std::vector<std::wstring> kept = notices.TakeAll();
    ASSERT_EQ(kept.size(), PendingNotices::kMaxPending);
    EXPECT_EQ(kept.front(), L"0");
    EXPECT_EQ(kept.back(), std::to_wstring(PendingNotices::kMaxPending - 1));
}

}  // namespace
}  // namespace pelnora::ui
