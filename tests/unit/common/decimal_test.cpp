// The one decimal reading and the one keyword comparison of hand-written
// values: every digit count is safe, and only ASCII stands for a keyword.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "common/Ascii.h"
#include "common/Decimal.h"

namespace pelnora {
namespace {

TEST(ParseDecimal, DigitsOnlyUpToTheBoundWhateverTheirNumber) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    struct Row {
        const wchar_t* text;
        std::uint64_t most;
        std::optional<std::uint64_t> value;
    };
    const Row rows[] = {
        {L"0", 10, 0},
        {L"007", 10, 7},
        {L"10", 10, 10},
        {L"11", 10, std::nullopt},
        {L"", 10, std::nullopt},
        {L"+1", 10, std::nullopt},
        {L"-1", 10, std::nullopt},
        {L" 1", 10, std::nullopt},
        {L"1a", 10, std::nullopt},
        {L"\uff11", 10, std::nullopt},  // a full-width digit
        {L"18446744073709551615", kMax, kMax},
        {L"18446744073709551616", kMax, std::nullopt},
        {L"11111111111111111111", 600'000, std::nullopt},
        {L"000000000000000000000000000042", 600'000, 42},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.most);
        EXPECT_EQ(ParseDecimal(row.text, row.most), row.value);
    }
    EXPECT_EQ(LeadingDigits(L"123.tmp"), 3u);
    EXPECT_EQ(LeadingDigits(L".tmp"), 0u);
}

TEST(IsKeyword, CaseOfAToZAndBlanksAroundOnly) {
    EXPECT_TRUE(IsKeyword(L" maximize\r\n", L"Maximize"));
    EXPECT_TRUE(IsKeyword(L"CURSOR", L"Cursor"));
    EXPECT_FALSE(IsKeyword(L"Max imize", L"Maximize"));
    EXPECT_FALSE(IsKeyword(L"Cur\u017for", L"Cursor"));  // a long s folds to s elsewhere
    EXPECT_FALSE(IsKeyword(L"", L"Cursor"));
}

}  // namespace
}  // namespace pelnora
