// The text forms of the settings file's value types and their conversions.
// Readers raise EConvertError quoting the text they could not convert.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "settings/Locale.h"

namespace pelnora::settings {

// OLE Automation date: days since 30 December 1899, the time of day as the
// fraction (for days before that date the fraction counts forward too).
using TDateTime = double;

// An amount as a signed count of ten-thousandths.
struct Currency {
    std::int64_t tenThousandths = 0;
    friend bool operator==(const Currency&, const Currency&) = default;
};

std::wstring BoolToText(bool value);
// A number under the locale (not zero: true), else "True" or "False" in any case.
bool TextToBool(const std::wstring& text, const TFormatSettings& formats);

std::wstring IntToText(std::int64_t value);
// Leading blanks and a sign, then decimal digits or hexadecimal digits
// behind "$", "x" or "0x". Hexadecimal fills the width as two's complement.
std::int32_t TextToInt32(const std::wstring& text);
std::int64_t TextToInt64(const std::wstring& text);

// The shortest general form with up to 15 significant digits.
std::wstring FloatToText(double value, const TFormatSettings& formats);
double TextToFloat(const std::wstring& text, const TFormatSettings& formats);

std::wstring CurrencyToText(Currency value, const TFormatSettings& formats);
Currency TextToCurrency(const std::wstring& text, const TFormatSettings& formats);

// EConvertError for a value outside the years 1 to 9999 or not finite.
std::wstring DateToText(TDateTime value, const TFormatSettings& formats);
std::wstring TimeToText(TDateTime value, const TFormatSettings& formats);
// Date, a blank and the time; the time is left out at exactly midnight.
std::wstring DateTimeToText(TDateTime value, const TFormatSettings& formats);
// The system's parser (when the locale allows it), then the short date and
// long time formats, then a number of days.
TDateTime TextToDateTime(const std::wstring& text, const TFormatSettings& formats);

TDateTime EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                         int millisecond = 0);

// Markup characters as entities; the reverse ignores case.
std::wstring EscapeString(const std::wstring& text);
std::wstring UnescapeString(const std::wstring& text);

// Two upper-case hexadecimal digits a byte, "," between, a line break after
// every 16th ",".
std::wstring BytesToText(const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> TextToBytes(const std::wstring& text);

}  // namespace pelnora::settings
