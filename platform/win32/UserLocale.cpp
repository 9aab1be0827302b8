// The user's locale for the settings' text forms, and the system's own date
// parser under it.
#include <windows.h>
#include <oleauto.h>

#include "platform/UserLocale.h"

namespace pelnora::platform {

namespace {

// One locale text; the fallback when the system has none.
std::wstring LocaleText(LCTYPE type, const std::wstring& fallback) {
    wchar_t buffer[128] = {};
    const int length = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, buffer, 128);
    if (length <= 1) return fallback;
    return std::wstring(buffer, static_cast<std::size_t>(length - 1));
}

}  // namespace

TFormatSettings ReadUserFormatSettings() {
    TFormatSettings f;  // the invariant formats, then what the system gives
    f.DecimalSeparator = LocaleText(LOCALE_SDECIMAL, L".").front();
    f.ShortDateFormat = LocaleText(LOCALE_SSHORTDATE, f.ShortDateFormat);
    f.LongTimeFormat = LocaleText(LOCALE_STIMEFORMAT, f.LongTimeFormat);
    f.TimeAMString = LocaleText(LOCALE_S1159, f.TimeAMString);
    f.TimePMString = LocaleText(LOCALE_S2359, f.TimePMString);
    for (int i = 0; i < 12; ++i) {
        const auto index = static_cast<std::size_t>(i);
        f.ShortMonthNames[index] =
            LocaleText(LOCALE_SABBREVMONTHNAME1 + i, f.ShortMonthNames[index]);
        f.LongMonthNames[index] = LocaleText(LOCALE_SMONTHNAME1 + i, f.LongMonthNames[index]);
    }
    // The system counts the days from Monday; the settings from Sunday.
    for (int i = 0; i < 7; ++i) {
        const auto index = static_cast<std::size_t>((i + 1) % 7);
        f.ShortDayNames[index] = LocaleText(LOCALE_SABBREVDAYNAME1 + i, f.ShortDayNames[index]);
        f.LongDayNames[index] = LocaleText(LOCALE_SDAYNAME1 + i, f.LongDayNames[index]);
    }
    f.UseSystemDateParser = true;
    return f;
}

SystemDateParse ParseDateWithSystem(const std::wstring& text, double& value) {
    DATE date = 0;
    std::wstring buffer = text;  // the API takes a non-const string
    const HRESULT result = ::VarDateFromStr(buffer.data(), LOCALE_USER_DEFAULT, 0, &date);
    if (SUCCEEDED(result)) {
        value = date;
        return SystemDateParse::Parsed;
    }
    return result == DISP_E_TYPEMISMATCH ? SystemDateParse::NotADate : SystemDateParse::Failed;
}

}  // namespace pelnora::platform
