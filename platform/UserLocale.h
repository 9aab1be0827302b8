// The user's number, date and time formats as the system gives them, and
// the system's own date parser (one implementation per platform).
#pragma once

#include <array>
#include <string>

namespace pelnora::platform {

struct TFormatSettings {
    wchar_t DecimalSeparator = L'.';
    // Date and time pictures in the operating system's syntax: d dd ddd
    // dddd, M MM MMM MMMM, y yy yyyy, g gg; h hh H HH, m mm, s ss, t tt;
    // text in single quotes and every other character stand for themselves.
    std::wstring ShortDateFormat = L"MM/dd/yyyy";
    std::wstring LongTimeFormat = L"HH:mm:ss";
    std::wstring TimeAMString = L"AM";
    std::wstring TimePMString = L"PM";
    std::array<std::wstring, 12> ShortMonthNames{L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                                 L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
    std::array<std::wstring, 12> LongMonthNames{
        L"January", L"February", L"March",     L"April",   L"May",      L"June",
        L"July",    L"August",   L"September", L"October", L"November", L"December"};
    // Sunday first.
    std::array<std::wstring, 7> ShortDayNames{L"Sun", L"Mon", L"Tue", L"Wed",
                                              L"Thu", L"Fri", L"Sat"};
    std::array<std::wstring, 7> LongDayNames{L"Sunday",   L"Monday", L"Tuesday", L"Wednesday",
                                             L"Thursday", L"Friday", L"Saturday"};
    // Whether date texts go to the operating system's own date parser under
    // the user's locale first. Only the user's locale read from the system
    // sets it: the system parser knows nothing of any other object.
    bool UseSystemDateParser = false;
};

// Reads the user's locale from the system (one implementation per platform).
TFormatSettings ReadUserFormatSettings();

enum class SystemDateParse { Parsed, NotADate, Failed };
// The operating system's date parser under the user's locale. NotADate when
// it finds the text to be no date at all, or on a system without one.
SystemDateParse ParseDateWithSystem(const std::wstring& text, double& value);

}  // namespace pelnora::platform
