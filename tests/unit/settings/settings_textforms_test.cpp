// Text forms of floats, amounts, dates and times, which follow a locale.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "unit/support/settings_support.h"

namespace pelnora::settings::testing {
namespace {

// Checks the conversions between values and their text in two ways: through whole settings files
// written and read under several locales, and by calling the conversion functions directly with
// the invariant settings. German and the functions after it build the TFormatSettings for the
// locale table, where each set of formats is given to both the writing and the reading
// TXMLIniFile. Text written under one set is only meant to be read under the same set, since
// separators and field order differ.
TFormatSettings German() {
    TFormatSettings f;
    f.DecimalSeparator = L',';
    f.ShortDateFormat = L"dd.MM.yyyy";
    f.LongTimeFormat = L"HH:mm:ss";
    return f;
}

// Hours are written without a leading zero. The morning and afternoon words are set, but this time
// format has no "tt", so they do not appear in the expected texts.
TFormatSettings Japanese() {
    TFormatSettings f;
    f.ShortDateFormat = L"yyyy/MM/dd";
    f.LongTimeFormat = L"H:mm:ss";
    f.TimeAMString = L"\x5348\x524D";
    f.TimePMString = L"\x5348\x5F8C";
    return f;
}

TFormatSettings American() {
    TFormatSettings f;
    f.ShortDateFormat = L"M/d/yyyy";
    f.LongTimeFormat = L"h:mm:ss tt";
    return f;
}

// Month names, a quoted literal and a time separator other than ":".
TFormatSettings Finnish() {
    TFormatSettings f;
    f.DecimalSeparator = L',';
    f.ShortDateFormat = L"d'. 'MMM yyyy";
    f.LongTimeFormat = L"H.mm.ss";
    f.ShortMonthNames = {L"tammi",      L"helmi", L"maalis", L"huhti", L"touko",  L"kes\x00E4",
                         L"hein\x00E4", L"elo",   L"syys",   L"loka",  L"marras", L"joulu"};
    return f;
}

// One set of formats with the text each value must produce under it. The comments beside the
// fields give the value written.
struct LocaleCase {
    const char* name;
    TFormatSettings formats;
    const wchar_t* floatText;     // 1234.5
    const wchar_t* currencyText;  // 1234.5678
    const wchar_t* dateText;      // 29 February 2024
    const wchar_t* dateTimeText;  // 29 February 2024 13:05:09
    const wchar_t* timeText;      // 13:05:09
};

TEST_F(SettingsFileTest, ValuesRoundTripUnderEachLocale) {
    const LocaleCase cases[] = {
        {"invariant", InvariantFormatSettings(), L"1234.5", L"1234.5678", L"02/29/2024",
         L"02/29/2024 13:05:09", L"13:05:09"},
        {"German", German(), L"1234,5", L"1234,5678", L"29.02.2024", L"29.02.2024 13:05:09",
         L"13:05:09"},
        {"Japanese", Japanese(), L"1234.5", L"1234.5678", L"2024/02/29", L"2024/02/29 13:05:09",
         L"13:05:09"},
        {"American", American(), L"1234.5", L"1234.5678", L"2/29/2024", L"2/29/2024 1:05:09 PM",
         L"1:05:09 PM"},
        {"Finnish", Finnish(), L"1234,5", L"1234,5678", L"29. helmi 2024",
         L"29. helmi 2024 13.05.09", L"13.05.09"},
    };
    const TDateTime date = EncodeDateTime(2024, 2, 29);
    const TDateTime dateTime = EncodeDateTime(2024, 2, 29, 13, 5, 9);
    // Day zero is 30 December 1899, so a time alone is stored as that date and its value is only
    // the fraction of a day. ReadTime has to give exactly this.
    const TDateTime time = EncodeDateTime(1899, 12, 30, 13, 5, 9);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The writer has its own scope and is gone before a second object loads the file, so
            // the reads below depend on what was saved and not on nodes in memory.
            TXMLIniFile ini(FileName(), c.formats);
            ini.WriteFloat(L"Float", 1234.5);
            // Currency counts ten-thousandths, so 12345678 stands for 1234.5678.
            ini.WriteCurrency(L"Amount", Currency{12345678});
            ini.WriteDate(L"Date", dateTime);  // the time of day is not written
            ini.WriteDateTime(L"DateTime", dateTime);
            // A date-time at midnight is written without its time, which is why the expected text
            // is the plain date text; reading it back must still give midnight.
            ini.WriteDateTime(L"Midnight", date);
            ini.WriteTime(L"Time", dateTime);  // nor is the day
            EXPECT_EQ(ini.ChildNodeByName(L"Float").Text(), c.floatText);
            EXPECT_EQ(ini.ChildNodeByName(L"Amount").Text(), c.currencyText);
            EXPECT_EQ(ini.ChildNodeByName(L"Date").Text(), c.dateText);
            EXPECT_EQ(ini.ChildNodeByName(L"DateTime").Text(), c.dateTimeText);
            EXPECT_EQ(ini.ChildNodeByName(L"Midnight").Text(), c.dateText);
            EXPECT_EQ(ini.ChildNodeByName(L"Time").Text(), c.timeText);
            ini.UpdateFile();
        }
        TXMLIniFile ini(FileName(), c.formats);
        EXPECT_EQ(ini.ReadFloat(L"Float", 0), 1234.5);
        EXPECT_EQ(ini.ReadCurrency(L"Amount", {}), Currency{12345678});
        EXPECT_EQ(ini.ReadDate(L"Date", 0), date);
        EXPECT_EQ(ini.ReadDateTime(L"DateTime", 0), dateTime);
        EXPECT_EQ(ini.ReadDateTime(L"Midnight", 0), date);
        EXPECT_EQ(ini.ReadTime(L"Time", 0), time);
        // The types are taken from the reloaded file, which shows that the Type attributes were
        // saved along with the texts.
        const int types[] = {ini.GetNodeType(L"Float"), ini.GetNodeType(L"Amount"),
                             ini.GetNodeType(L"Date"), ini.GetNodeType(L"DateTime"),
                             ini.GetNodeType(L"Time")};
        EXPECT_EQ(std::vector<int>(std::begin(types), std::end(types)),
                  (std::vector<int>{xdtFloat, xdtCurrency, xdtDate, xdtDateTime, xdtTime}));
        // The next locale starts from a missing file, so it cannot meet text written with another
        // locale's separators.
        std::filesystem::remove(file_);
    }
}

// The user's locale is read once; on Windows its dates also go through the
// system's own parser first, which must read what the writer produced.
TEST_F(SettingsFileTest, UserLocaleReadsBackItsOwnDatesAndNumbers) {
    const TFormatSettings& user = UserFormatSettings();
    // The addresses are compared: both calls must give the same object, not two equal ones.
    EXPECT_EQ(&user, &UserFormatSettings());
    const TDateTime dateTime = EncodeDateTime(2024, 2, 29, 13, 5, 9);
    {
        TXMLIniFile ini(FileName());
        ini.WriteDateTime(L"DateTime", dateTime);
        ini.WriteDate(L"Date", dateTime);
        ini.WriteTime(L"Time", dateTime);
        // -0.125 is an exact binary fraction with few decimal digits, so the text form loses
        // nothing and the check below can ask for equality.
        ini.WriteFloat(L"Float", -0.125);
        ini.UpdateFile();
    }
    TXMLIniFile ini(FileName());
    // Times are fractions of a day and are mostly not exact in binary, so a difference of a few
    // last bits is allowed.
    EXPECT_DOUBLE_EQ(ini.ReadDateTime(L"DateTime", 0), dateTime);
    EXPECT_DOUBLE_EQ(ini.ReadDate(L"Date", 0), EncodeDateTime(2024, 2, 29));
    EXPECT_DOUBLE_EQ(ini.ReadTime(L"Time", 0), EncodeDateTime(1899, 12, 30, 13, 5, 9));
    EXPECT_EQ(ini.ReadFloat(L"Float", 0), -0.125);
}

TEST(SettingsTextForms, FloatsUseTheShortestGeneralForm) {
    const TFormatSettings f = InvariantFormatSettings();
    // At most fifteen significant digits are written, and the exponent form takes over at both
    // ends: 123456789012345 still fits in plain digits while 1e15 needs sixteen and becomes 1E15;
    // 0.0001 stays plain while 0.00001 becomes 1E-5.
    const struct {
        double value;
        const wchar_t* text;
    } cases[] = {{0, L"0"},
                 {-2.5, L"-2.5"},
                 {0.0001, L"0.0001"},
                 {0.00001, L"1E-5"},
                 {123456789012345.0, L"123456789012345"},
                 {1e15, L"1E15"},
                 {1.5e300, L"1.5E300"},
                 {1.0 / 3, L"0.333333333333333"},
                 {std::numeric_limits<double>::infinity(), L"INF"},
                 {std::nan(""), L"NAN"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FloatToText(c.value, f), c.text);
        // Fifteen digits: a value that needs more comes back close, not equal.
        const double back = TextToFloat(c.text, f);
        // NaN is unequal even to itself, and the tolerance for an infinity would itself be
        // infinite, so these two are checked apart from the finite values.
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(back));
        } else if (std::isfinite(c.value)) {
            // The tolerance grows with the value and is zero for zero, which therefore has to come
            // back exactly.
            EXPECT_NEAR(back, c.value, std::fabs(c.value) * 1e-15);
        } else {
            EXPECT_EQ(back, c.value);
        }
    }
    EXPECT_EQ(TextToFloat(L" 1e3 ", f), 1000);
    EXPECT_EQ(TextToFloat(L".5", f), 0.5);
    // A comma is not the invariant separator, an exponent needs digits both before and after its
    // letter, and 1e999 is beyond the range of a double.
    for (const wchar_t* bad : {L"", L"1,5", L"1e", L"e5", L"1.5x", L"--1", L"1e999"}) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(bad)));
        EXPECT_THROW(TextToFloat(bad, f), EConvertError);
    }
}

TEST(SettingsTextForms, AmountsAreExactTenThousandths) {
    const TFormatSettings f = InvariantFormatSettings();
    // Trailing zeros are dropped, so 10000 gives "1". INT64_MIN is included because its positive
    // counterpart does not fit in 64 bits: neither direction can go through the absolute value in
    // a signed integer.
    const struct {
        std::int64_t value;
        const wchar_t* text;
    } written[] = {{0, L"0"},
                   {10000, L"1"},
                   {-5000, L"-0.5"},
                   {12345, L"1.2345"},
                   {INT64_MIN, L"-922337203685477.5808"},
                   {INT64_MAX, L"922337203685477.5807"}};
    for (const auto& c : written) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(CurrencyToText(Currency{c.value}, f), c.text);
        EXPECT_EQ(TextToCurrency(c.text, f), Currency{c.value});
    }
    // Digits past the fourth decimal are rounded, with ties going to the even neighbour: 0.00005
    // is half a unit and gives 0, 0.00015 is one and a half and gives 2, -0.00025 gives -2. A
    // hugely negative exponent ends in 0 and is no error.
    const struct {
        const wchar_t* text;
        std::int64_t value;
    } read[] = {{L"1.23456", 12346}, {L"0.00005", 0},    {L"0.00015", 2},  {L"-0.00025", -2},
                {L"1e2", 1000000},   {L"250E-2", 25000}, {L" +7 ", 70000}, {L"0.1e-9999999", 0}};
    for (const auto& c : read) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.text)));
        EXPECT_EQ(TextToCurrency(c.text, f), Currency{c.value});
    }
    // The fourth text is one ten-thousandth above the largest amount, and the last two overflow
    // through their exponents, so they must raise instead of wrapping.
    for (const wchar_t* bad :
         {L"", L"$1", L"1,5", L"922337203685477.5808", L"1e16", L"1e99999999"}) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(bad)));
        EXPECT_THROW(TextToCurrency(bad, f), EConvertError);
    }
}

// The date-time parser: the short date format (with a time or without),
// a time alone, then a number of days.
TEST(SettingsTextForms, DateTimeParserChain) {
    const TFormatSettings f = InvariantFormatSettings();
    // "12/25/24" shows a two-digit year landing in 2024, and "12:00:00.5 AM" is half a second
    // after midnight. "1.5" is neither date nor time and falls through to the number of days.
    const struct {
        const wchar_t* text;
        TDateTime value;
    } cases[] = {
        {L"12/25/2024", EncodeDateTime(2024, 12, 25)},
        {L"1/2/2024", EncodeDateTime(2024, 1, 2)},
        {L"12/25/24", EncodeDateTime(2024, 12, 25)},
        {L"12/25/2024 13:05:09", EncodeDateTime(2024, 12, 25, 13, 5, 9)},
        {L"12/25/2024 1:05 pm", EncodeDateTime(2024, 12, 25, 13, 5)},
        {L"13:05", EncodeDateTime(1899, 12, 30, 13, 5)},
        {L"12:00:00.5 AM", EncodeDateTime(1899, 12, 30, 0, 0, 0, 500)},
        {L"12/29/1899 06:00:00", -1.25},
        {L"1.5", 1.5},
        {L"-700000", -700000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.text)));
        EXPECT_DOUBLE_EQ(TextToDateTime(c.text, f), c.value);
    }
    // Text that looks like a date or time but has a field out of range, or something left over at
    // its end, is refused by every step of the chain.
    for (const wchar_t* bad :
         {L"", L"yes", L"02/30/2024", L"12/25/2024 25:00", L"13:05:61", L"12/25/2024x"}) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(bad)));
        EXPECT_THROW(TextToDateTime(bad, f), EConvertError);
    }
}

TEST(SettingsTextForms, DatesBeforeTheEpochKeepTheirTimeOfDay) {
    const TFormatSettings f = InvariantFormatSettings();
    // The day part counts down from zero but the time still adds to the size of the number: 29
    // December is day -1, and 06:00 is a quarter of a day, giving -1.25 and not -0.75.
    EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0), -1.25);
    EXPECT_EQ(DateTimeToText(-1.25, f), L"12/29/1899 06:00:00");
    EXPECT_EQ(DateTimeToText(EncodeDateTime(1, 1, 1), f), L"01/01/0001");
    EXPECT_EQ(DateTimeToText(EncodeDateTime(9999, 12, 31, 23, 59, 59), f), L"12/31/9999 23:59:59");
    // The two finite values lie one day outside the range that can be written, 1 January 0001
    // (-693593) to 31 December 9999 (2958465).
    for (const double bad : {-693594.0, 2958466.0, std::nan(""), HUGE_VAL}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(DateToText(bad, f), EConvertError);
    }
}

}  // namespace
}  // namespace pelnora::settings::testing
