/*
 * Converts settings values to text and back: booleans, integers, floats, currency, dates, byte
 * lists and escaped strings. The integer, float and date scanners in the unnamed namespace report
 * malformed text as an empty optional, and the public functions near the end raise EConvertError
 * once no reading is left to try. A date is written by decoding it into calendar parts and filling
 * in a tokenized picture. Reading runs the same pictures over the text to collect fields, checks
 * their ranges and then combines them into one number. The caller's TFormatSettings supplies the
 * separator, pictures and names, and no state is kept between calls.
 */
#include "settings/TextForms.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "settings/Errors.h"
#include "common/Ascii.h"
#include "common/MessageText.h"
#include "common/Utf8.h"

namespace pelnora::settings {

namespace {

// Being noreturn lets callers such as TextToBool end on this call without a return value. The noun
// in `what` follows the article "a" in the message, so it has to fit it.
[[noreturn]] void ThrowConvertError(std::wstring_view text, const char* what) {
    throw EConvertError("'" + CutForMessage(text) + "' is not a valid " + what);
}

// Strips the space character alone; tabs and no-break spaces stay and make the scanners refuse the
// text. The result is a view into the caller's text, so it must not outlive it.
std::wstring_view TrimBlanks(std::wstring_view text) {
    while (!text.empty() && text.front() == L' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == L' ') text.remove_suffix(1);
    return text;
}

// ---- integers ----

// Val-like scan at the given width; nothing on any malformed text.
std::optional<std::uint64_t> ScanInteger(std::wstring_view text, unsigned bits) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == L' ') ++i;
    bool negative = false;
    // The sign is read before the base prefix, so "-$10" is -16 while "$-10" is refused.
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    bool hex = false;
    if (i < text.size() && (text[i] == L'$' || text[i] == L'x' || text[i] == L'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == L'0' &&
               (text[i + 1] == L'x' || text[i + 1] == L'X')) {
        hex = true;
        i += 2;
    }
    // Nothing is left after the blanks, sign and prefix: this refuses an empty text, a lone "-"
    // and a bare "0x".
    if (i == text.size()) return std::nullopt;
    // A shift by 64 is undefined in C++, so the 64-bit mask is spelled out instead of being
    // computed like the narrower ones.
    const std::uint64_t widthMask = bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
    // Decimal must fit the signed range; hexadecimal the unsigned one.
    const std::uint64_t limit =
        hex ? widthMask : (std::uint64_t{1} << (bits - 1)) - (negative ? 0 : 1);
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const wchar_t c = text[i];
        unsigned digit;
        if (IsAsciiDigit(c)) {
            digit = static_cast<unsigned>(c - L'0');
        } else if (hex && AsciiLower(c) >= L'a' && AsciiLower(c) <= L'f') {
            digit = static_cast<unsigned>(AsciiLower(c) - L'a' + 10);
        } else {
            return std::nullopt;
        }
        const unsigned base = hex ? 16 : 10;
        // Tests before multiplying, so the value cannot wrap. At 32 bits the limit is 2147483647:
        // for "2147483648" the value before the last digit is 214748364, above (2147483647 - 8) /
        // 10 = 214748363, so it is refused. With a minus sign the limit is one higher and the same
        // digits pass.
        if (value > (limit - digit) / base) return std::nullopt;
        value = value * base + digit;
    }
    // Two's complement negation in unsigned arithmetic, cut to the width: 2147483648 at 32 bits
    // stays 0x80000000, which TextToInt32 turns into the lowest int32. A negated hexadecimal
    // number wraps the same way, so "-$FFFFFFFF" gives 1.
    if (negative) value = (~value + 1) & widthMask;
    return value;
}

// ---- floats ----

std::optional<double> ScanFloat(std::wstring_view text, wchar_t separator, bool allowSpecial) {
    text = TrimBlanks(text);
    // Callers that need a plain number, for a boolean or a count of days, pass false, so "nan" and
    // "inf" fall through to the digit scan and are refused there.
    if (allowSpecial) {
        if (EqualsIgnoringAsciiCase(text, L"nan")) return std::nan("");
        if (EqualsIgnoringAsciiCase(text, L"inf") || EqualsIgnoringAsciiCase(text, L"+inf"))
            return HUGE_VAL;
        if (EqualsIgnoringAsciiCase(text, L"-inf")) return -HUGE_VAL;
    }
    // A copy of the number is built with '.' as its point, whatever separator the settings use,
    // and it takes in nothing but checked characters.
    std::string ascii;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        if (text[i] == L'-') ascii.push_back('-');
        ++i;
    }
    std::size_t mantissaDigits = 0;
    for (; i < text.size() && IsAsciiDigit(text[i]); ++i, ++mantissaDigits)
        ascii.push_back(static_cast<char>(text[i]));
    if (i < text.size() && text[i] == separator) {
        ascii.push_back('.');
        for (++i; i < text.size() && IsAsciiDigit(text[i]); ++i, ++mantissaDigits)
            ascii.push_back(static_cast<char>(text[i]));
    }
    // Digits on both sides of the separator share one count, so "5." and ".5" are accepted but a
    // lone separator is not.
    if (mantissaDigits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == L'e' || text[i] == L'E')) {
        ascii.push_back('e');
        ++i;
        if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
            ascii.push_back(static_cast<char>(text[i++]));
        std::size_t exponentDigits = 0;
        for (; i < text.size() && IsAsciiDigit(text[i]); ++i, ++exponentDigits)
            ascii.push_back(static_cast<char>(text[i]));
        if (exponentDigits == 0) return std::nullopt;
    }
    // Anything left over, such as a second separator or a unit, makes the whole text invalid; no
    // number is taken from the front of a longer text.
    if (i != text.size()) return std::nullopt;
    // strtod, not std::from_chars: the C library's correctly rounded
    // conversion is linked anyway, libstdc++'s double from_chars adds 33 KB
    // to the image. The text is already checked, so strtod reads all of it;
    // a value too small to hold comes back as zero (or a denormal), as it
    // should, and one too large as infinity, which has no value here.
    const double value = std::strtod(ascii.c_str(), nullptr);
    if (std::isinf(value)) return std::nullopt;
    return value;
}

// ---- dates ----

constexpr std::int64_t kMsPerDay = 86'400'000;

// Days from 1970-01-01 to the given Gregorian date, negative before it. Years are counted from
// March, so that a leap day falls at the end of its year and the month lengths follow one formula.
// For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 -
// 719468 = 0.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    y -= m <= 2;
    // Division in C++ rounds toward zero, so negative years are shifted first to get the floor;
    // yoe then stays within 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, through the same 400-year eras of 146097 days and years that begin
// in March. January and February belong to the year before in that count, hence the year is raised
// by one for them at the end.
void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// Day 0 of a TDateTime, -25569 counted from 1970-01-01. It has to stay above the two bounds, which
// are computed from it: constants in one source file are initialized in the order they are
// defined.
const std::int64_t kOleEpoch = DaysFromCivil(1899, 12, 30);
const std::int64_t kMinDay = DaysFromCivil(1, 1, 1) - kOleEpoch;
const std::int64_t kMaxDay = DaysFromCivil(9999, 12, 31) - kOleEpoch;

// The month must already be within 1 to 12, as it indexes the table; DayOf tests it before calling
// here.
int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

struct DateParts {
    int year = 0, month = 0, day = 0, dayOfWeek = 0;  // Sunday = 0
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// Splits a TDateTime into calendar parts, to the nearest millisecond. The whole part is the day
// and the size of the fraction is the time of day, also below zero: -1.25 is 06:00 on 1899-12-29,
// and -0.25 reads the same as 0.25.
DateParts Decode(TDateTime value) {
    // NaN and infinity must go before the cast to an integer, which would be undefined for them.
    // The bounds lie one day outside the valid days because the fraction points away from zero:
    // -693593.5 is noon on 1 January of year 1.
    if (!std::isfinite(value) || value <= static_cast<double>(kMinDay - 1) ||
        value >= static_cast<double>(kMaxDay + 1)) {
        throw EConvertError(WideToUtf8Lossy(FloatToText(value, InvariantFormatSettings())) +
                            " is not a valid date and time value");
    }
    std::int64_t day = static_cast<std::int64_t>(std::trunc(value));
    std::int64_t ms = std::llround(std::fabs(value - static_cast<double>(day)) * kMsPerDay);
    // Rounding can fill up the day: a fraction within half a millisecond of 1 yields 86400000,
    // which would otherwise show as hour 24.
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        day += value < 0 ? -1 : 1;
    }
    // Checked again because the carry above can step past the last valid day, for a value just
    // short of the end of 9999.
    if (day < kMinDay || day > kMaxDay) {
        throw EConvertError(WideToUtf8Lossy(FloatToText(value, InvariantFormatSettings())) +
                            " is not a valid date and time value");
    }
    DateParts parts;
    const std::int64_t civil = day + kOleEpoch;
    CivilFromDays(civil, parts.year, parts.month, parts.day);
    // The remainder is negative for days before 1970, so 7 is added and the remainder taken again.
    // For 1899-12-30, (-25569 + 4) % 7 is -1, which becomes 6, Saturday.
    parts.dayOfWeek = static_cast<int>(((civil + 4) % 7 + 7) % 7);  // 1970-01-01 was a Thursday
    parts.hour = static_cast<int>(ms / 3'600'000);
    parts.minute = static_cast<int>(ms / 60'000 % 60);
    parts.second = static_cast<int>(ms / 1000 % 60);
    parts.millisecond = static_cast<int>(ms % 1000);
    return parts;
}

// Either a field, with its letter and the length of its run, or a literal, with just its text;
// `field` tells which members count.
struct PictureToken {
    bool field = false;
    wchar_t letter = 0;
    std::size_t count = 0;
    std::wstring literal;
};

// Splits a date picture (letters d M y g) or a time picture (h H m s t).
std::vector<PictureToken> Tokenize(const std::wstring& picture, bool date) {
    // Letters are matched by case, which keeps M for months and m for minutes apart. A letter of
    // the other kind of picture is copied as literal text.
    const std::wstring_view letters = date ? L"dMyg" : L"hHmst";
    std::vector<PictureToken> tokens;
    const auto addLiteral = [&](wchar_t c) {
        // Neighbouring literal characters gather in one token, whether they were quoted or not.
        if (tokens.empty() || tokens.back().field) tokens.push_back(PictureToken{});
        tokens.back().literal.push_back(c);
    };
    for (std::size_t i = 0; i < picture.size();) {
        const wchar_t c = picture[i];
        if (c == L'\'') {
            ++i;
            // Two quotes outside a quoted part stand for one apostrophe. Inside a quoted part a
            // doubled quote means the same and does not end it; a part that is not closed runs to
            // the end of the picture.
            if (i < picture.size() && picture[i] == L'\'') {
                addLiteral(L'\'');
                ++i;
                continue;
            }
            while (i < picture.size()) {
                if (picture[i] == L'\'') {
                    if (i + 1 < picture.size() && picture[i + 1] == L'\'') {
                        addLiteral(L'\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                addLiteral(picture[i++]);
            }
        } else if (letters.find(c) != std::wstring_view::npos) {
            std::size_t count = 0;
            while (i < picture.size() && picture[i] == c) ++i, ++count;
            tokens.push_back(PictureToken{true, c, count, {}});
        } else {
            addLiteral(c);
            ++i;
        }
    }
    return tokens;
}

std::wstring Padded(int value, int width) {
    std::wstring text = std::to_wstring(value);
    if (static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<std::size_t>(width) - text.size(), L'0');
    return text;
}

// Writes the parts through a picture. For day and month, one letter gives the bare number, two pad
// it to two digits, three take the short name and more the long one. No letter stands for
// milliseconds, so they do not appear in the text.
std::wstring FormatPicture(const std::wstring& picture, bool date, const DateParts& p,
                           const TFormatSettings& f) {
    std::wstring out;
    for (const auto& token : Tokenize(picture, date)) {
        if (!token.field) {
            out += token.literal;
            continue;
        }
        const int width = token.count >= 2 ? 2 : 1;
        // On a 12-hour clock both midnight and noon are 12: hour 0 gives 12, hour 12 gives 12 and
        // hour 13 gives 1.
        const int hour12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
        const std::wstring& designator = p.hour < 12 ? f.TimeAMString : f.TimePMString;
        switch (token.letter) {
            case L'd':
                out += token.count <= 2   ? Padded(p.day, width)
                       : token.count == 3 ? f.ShortDayNames[static_cast<std::size_t>(p.dayOfWeek)]
                                          : f.LongDayNames[static_cast<std::size_t>(p.dayOfWeek)];
                break;
            case L'M':
                out += token.count <= 2   ? Padded(p.month, width)
                       : token.count == 3 ? f.ShortMonthNames[static_cast<std::size_t>(p.month - 1)]
                                          : f.LongMonthNames[static_cast<std::size_t>(p.month - 1)];
                break;
            case L'y':
                // For 2005, "y" gives 5, "yy" gives 05, and three or more letters give 2005.
                out += token.count <= 2 ? Padded(p.year % 100, width) : Padded(p.year, 4);
                break;
            case L'g':
                break;  // the Gregorian calendar names no era
            case L'h':
                out += Padded(hour12, width);
                break;
            case L'H':
                out += Padded(p.hour, width);
                break;
            case L'm':
                out += Padded(p.minute, width);
                break;
            case L's':
                out += Padded(p.second, width);
                break;
            case L't':
                out += token.count == 1 ? designator.substr(0, 1) : designator;
                break;
            default:
                break;
        }
    }
    return out;
}

// ---- date parsing ----

struct Fields {
    // -1 marks a field the text did not give. DayOf and MillisecondsOf refuse a missing year,
    // month, day or hour, while missing minutes, seconds and milliseconds count as zero.
    int year = -1, month = -1, day = -1;
    int hour = -1, minute = -1, second = -1, millisecond = -1;
    int pm = -1;  // 0 for the morning designator, 1 for the afternoon one
    // Set when the hour was read on a 12-hour clock; a designator has no effect on the hour
    // without it.
    bool hour12 = false;
};

// Beside the space and the tab these are the no-break space and the narrow no-break space, which
// locale formats may put between a time and its designator.
bool IsSpaceChar(wchar_t c) { return c == L' ' || c == L'\t' || c == 0x00A0 || c == 0x202F; }

// Reads up to maxDigits digits and leaves further ones for the caller: "2024" with a maximum of 2
// gives 20 and stops before "24". The callers here ask for at most four digits, so the int cannot
// overflow.
std::optional<int> ReadNumber(std::wstring_view text, std::size_t& pos, std::size_t maxDigits) {
    std::size_t digits = 0;
    int value = 0;
    while (pos < text.size() && digits < maxDigits && IsAsciiDigit(text[pos])) {
        value = value * 10 + (text[pos++] - L'0');
        ++digits;
    }
    if (digits == 0) return std::nullopt;
    return value;
}

// An empty word counts as no match. Otherwise an empty designator in the settings would match at
// once, and MatchDesignator would not get to its fallback.
bool MatchNoCase(std::wstring_view text, std::size_t pos, std::wstring_view word) {
    return !word.empty() && pos + word.size() <= text.size() &&
           EqualsIgnoringAsciiCase(text.substr(pos, word.size()), word);
}

// The longest of the names that the text continues with; its index.
template <std::size_t N>
std::optional<int> MatchName(std::wstring_view text, std::size_t& pos,
                             const std::array<std::wstring, N>& a,
                             const std::array<std::wstring, N>& b) {
    // The longest match wins, so that "March" is not taken as "Mar" with "ch" left unread. Names
    // of equal length go to the lower index, and pos moves only on a match.
    std::size_t best = 0;
    int index = -1;
    for (std::size_t i = 0; i < N; ++i) {
        for (const auto* names : {&a, &b}) {
            const std::wstring& name = (*names)[i];
            if (name.size() > best && MatchNoCase(text, pos, name))
                best = name.size(), index = static_cast<int>(i);
        }
    }
    if (index < 0) return std::nullopt;
    pos += best;
    return index;
}

bool MatchDesignator(std::wstring_view text, std::size_t& pos, const TFormatSettings& f,
                     Fields& fields) {
    for (int pm = 0; pm < 2; ++pm) {
        const std::wstring& full = pm ? f.TimePMString : f.TimeAMString;
        const std::wstring_view fallback = pm ? L"PM" : L"AM";
        // The settings' own word is tried before the plain English one, so "PM" is understood even
        // where the locale has another word or none.
        for (const std::wstring_view word : {std::wstring_view(full), fallback}) {
            if (MatchNoCase(text, pos, word)) {
                pos += word.size();
                fields.pm = pm;
                return true;
            }
        }
    }
    return false;
}

// Places two-digit years within 1930 to 2029: 29 becomes 2029 and 30 becomes 1930.
int TwoDigitYear(int year) { return year < 30 ? 2000 + year : 1900 + year; }

// Reads text by the same tokens that FormatPicture writes. Success means the picture was used up,
// not the text, so callers compare pos with the end themselves. On failure pos and fields may be
// partly changed; callers therefore pass copies or start afresh.
bool ParsePicture(std::wstring_view text, std::size_t& pos, const std::wstring& picture, bool date,
                  const TFormatSettings& f, Fields& fields) {
    for (const auto& token : Tokenize(picture, date)) {
        if (!token.field) {
            for (const wchar_t c : token.literal) {
                // A blank in the picture matches a run of blanks of whatever kind, or none at all,
                // so a typed space fits a picture that holds a no-break space.
                if (IsSpaceChar(c)) {
                    while (pos < text.size() && IsSpaceChar(text[pos])) ++pos;
                } else if (pos < text.size() && AsciiLower(text[pos]) == AsciiLower(c)) {
                    ++pos;
                } else {
                    return false;
                }
            }
            continue;
        }
        switch (token.letter) {
            case L'd':
                if (token.count <= 2) {
                    const auto n = ReadNumber(text, pos, 2);
                    if (!n) return false;
                    fields.day = *n;
                } else if (!MatchName(text, pos, f.ShortDayNames, f.LongDayNames)) {
                    return false;
                }
                break;
            case L'M':
                if (token.count <= 2) {
                    const auto n = ReadNumber(text, pos, 2);
                    if (!n) return false;
                    fields.month = *n;
                } else {
                    const auto m = MatchName(text, pos, f.ShortMonthNames, f.LongMonthNames);
                    if (!m) return false;
                    fields.month = *m + 1;
                }
                break;
            case L'y': {
                const std::size_t start = pos;
                const auto n = ReadNumber(text, pos, token.count <= 2 ? 2 : 4);
                if (!n) return false;
                // The digits actually read decide, not the picture: under "yyyy" the text "24"
                // becomes 2024, while "0024" stays the year 24.
                fields.year = pos - start <= 2 ? TwoDigitYear(*n) : *n;
                break;
            }
            case L'g':
                break;
            case L'h':
            case L'H': {
                const auto n = ReadNumber(text, pos, 2);
                if (!n) return false;
                fields.hour = *n;
                fields.hour12 = token.letter == L'h';
                break;
            }
            case L'm':
            case L's': {
                const auto n = ReadNumber(text, pos, 2);
                if (!n) return false;
                (token.letter == L'm' ? fields.minute : fields.second) = *n;
                break;
            }
            case L't':
                // Where the settings have no designators, FormatPicture writes nothing for this
                // letter, so nothing is required here either.
                if (!f.TimeAMString.empty() || !f.TimePMString.empty()) {
                    if (!MatchDesignator(text, pos, f, fields)) return false;
                }
                break;
            default:
                break;
        }
    }
    return true;
}

// The separator that the long time format puts between its fields.
wchar_t TimeSeparator(const TFormatSettings& f) {
    for (const auto& token : Tokenize(f.LongTimeFormat, false))
        if (!token.field)
            for (const wchar_t c : token.literal)
                if (!IsSpaceChar(c)) return c;
    return L':';
}

// Hours and minutes, seconds and milliseconds optional, then an optional
// designator: the form people type by hand.
bool ParseLooseTime(std::wstring_view text, std::size_t& pos, const TFormatSettings& f,
                    Fields& fields) {
    // A colon is accepted next to the locale's own separator, so "10:15" can be read under a
    // format that writes "10.15".
    const wchar_t separator = TimeSeparator(f);
    const auto isSeparator = [&](std::size_t at) {
        return at < text.size() && (text[at] == separator || text[at] == L':');
    };
    const auto hour = ReadNumber(text, pos, 2);
    if (!hour || !isSeparator(pos)) return false;
    ++pos;
    const auto minute = ReadNumber(text, pos, 2);
    if (!minute) return false;
    fields.hour = *hour;
    fields.minute = *minute;
    if (isSeparator(pos)) {
        ++pos;
        const auto second = ReadNumber(text, pos, 2);
        if (!second) return false;
        fields.second = *second;
        if (pos < text.size() && text[pos] == L'.') {
            ++pos;
            const std::size_t start = pos;
            const auto ms = ReadNumber(text, pos, 3);
            if (!ms) return false;
            // The digits are a decimal fraction of a second, so their count sets the scale: ".5"
            // is 500, ".05" is 50 and ".005" is 5.
            fields.millisecond = *ms * (pos - start == 1 ? 100 : pos - start == 2 ? 10 : 1);
        }
    }
    // Blanks are skipped on a copy of the position, so they count as read only when a designator
    // follows them.
    std::size_t at = pos;
    while (at < text.size() && IsSpaceChar(text[at])) ++at;
    if (MatchDesignator(text, at, f, fields)) {
        // A typed designator makes the hour a 12-hour one, so MillisecondsOf turns "1:00 PM" into
        // 13:00 and refuses "13:00 PM".
        fields.hour12 = true;
        pos = at;
    }
    return true;
}

// The long time format or the loose form, whichever reads further.
bool ParseTime(std::wstring_view text, std::size_t& pos, const TFormatSettings& f, Fields& fields) {
    bool found = false;
    std::size_t best = pos;
    Fields bestFields;
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::size_t at = pos;
        // Each attempt starts from the fields read so far, so the date is kept and a failed
        // attempt leaves no traces.
        Fields trial = fields;
        const bool ok = attempt == 0 ? ParsePicture(text, at, f.LongTimeFormat, false, f, trial)
                                     : ParseLooseTime(text, at, f, trial);
        // With the format "H:mm" and the text "10:15:30", the picture stops after five characters
        // and the loose form reads all eight, so the loose form wins. On a tie the long format
        // keeps its result. The hour test refuses a picture without an hour field, which could
        // succeed without having read a time.
        if (ok && trial.hour >= 0 && (!found || at > best)) {
            found = true;
            best = at;
            bestFields = trial;
        }
    }
    if (found) {
        pos = best;
        fields = bestFields;
    }
    return found;
}

std::optional<std::int64_t> DayOf(const Fields& f) {
    // The order matters: the month is known to be valid by the time DaysInMonth uses it as an
    // index.
    if (f.year < 1 || f.year > 9999 || f.month < 1 || f.month > 12 || f.day < 1 ||
        f.day > DaysInMonth(f.year, f.month)) {
        return std::nullopt;
    }
    return DaysFromCivil(f.year, f.month, f.day) - kOleEpoch;
}

std::optional<std::int64_t> MillisecondsOf(const Fields& f) {
    int hour = f.hour;
    if (f.pm >= 0 && f.hour12) {
        if (hour < 1 || hour > 12) return std::nullopt;
        // Twelve counts as zero on a 12-hour clock: 12 AM gives 0, 12 PM gives 12 and 1 PM gives
        // 13.
        hour = hour % 12 + (f.pm ? 12 : 0);
    }
    const int minute = f.minute < 0 ? 0 : f.minute;
    const int second = f.second < 0 ? 0 : f.second;
    const int ms = f.millisecond < 0 ? 0 : f.millisecond;
    if (hour < 0 || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    return ((hour * 60 + minute) * 60 + second) * 1000LL + ms;
}

// The inverse of the split in Decode: before day 0 the time is subtracted, so day -1 at 06:00
// becomes -1.25 and not -0.75.
TDateTime Combine(std::int64_t day, std::int64_t ms) {
    const double time = static_cast<double>(ms) / kMsPerDay;
    return day < 0 ? static_cast<double>(day) - time : static_cast<double>(day) + time;
}

// Accepts a date, a date followed by a time, or a time alone, and in each case the whole text must
// be used up. A time alone falls on day 0. The caller trims the text first, as trailing blanks
// would not match.
std::optional<TDateTime> ParseWithFormats(std::wstring_view text, const TFormatSettings& f) {
    std::size_t pos = 0;
    Fields fields;
    if (ParsePicture(text, pos, f.ShortDateFormat, true, f, fields)) {
        if (const auto day = DayOf(fields)) {
            if (pos == text.size()) return Combine(*day, 0);
            std::size_t at = pos;
            while (at < text.size() && IsSpaceChar(text[at])) ++at;
            // At least one blank must separate the date from the time, or leftover digits of the
            // date could be read as an hour.
            if (at > pos && ParseTime(text, at, f, fields) && at == text.size()) {
                if (const auto ms = MillisecondsOf(fields)) return Combine(*day, *ms);
            }
        }
    }
    // The time-only attempt starts again at the front with empty fields, since the date attempt
    // may have moved both.
    pos = 0;
    Fields timeOnly;
    if (ParseTime(text, pos, f, timeOnly) && pos == text.size()) {
        if (const auto ms = MillisecondsOf(timeOnly)) return Combine(0, *ms);
    }
    return std::nullopt;
}

// ---- strings ----

std::wstring ReplaceAllNoCase(const std::wstring& text, std::wstring_view from,
                              std::wstring_view to) {
    std::wstring out;
    out.reserve(text.size());
    // A single pass: text that was put in is not searched again, so a replacement cannot become
    // part of another match.
    for (std::size_t i = 0; i < text.size();) {
        if (MatchNoCase(text, i, from)) {
            out += to;
            i += from.size();
        } else {
            out.push_back(text[i++]);
        }
    }
    return out;
}

}  // namespace

// ---- public conversions ----

std::wstring BoolToText(bool value) { return value ? L"-1" : L"0"; }

bool TextToBool(const std::wstring& text, const TFormatSettings& formats) {
    // Numbers are tried first, so -1 as BoolToText writes it, 1 and 0.5 are all true. "nan" and
    // "inf" are not taken as numbers here and end in the error.
    if (const auto number = ScanFloat(text, formats.DecimalSeparator, false)) return *number != 0;
    if (EqualsIgnoringAsciiCase(text, L"true")) return true;
    if (EqualsIgnoringAsciiCase(text, L"false")) return false;
    ThrowConvertError(text, "boolean value");
}

std::wstring IntToText(std::int64_t value) { return std::to_wstring(value); }

std::int32_t TextToInt32(const std::wstring& text) {
    const auto value = ScanInteger(text, 32);
    if (!value) ThrowConvertError(text, "integer value");
    // The cast through the unsigned type keeps the bit pattern, so "$FFFFFFFF" comes out as -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(*value));
}

std::int64_t TextToInt64(const std::wstring& text) {
    const auto value = ScanInteger(text, 64);
    if (!value) ThrowConvertError(text, "integer value");
    return static_cast<std::int64_t>(*value);
}

std::wstring FloatToText(double value, const TFormatSettings& formats) {
    if (std::isnan(value)) return L"NAN";
    if (std::isinf(value)) return value < 0 ? L"-INF" : L"INF";
    // Catches negative zero too, which would otherwise be written without its sign further down as
    // a string of one digit.
    if (value == 0) return L"0";
    // snprintf, not std::to_chars: the same correctly rounded digits, from
    // the C library's formatter that is linked anyway; libstdc++'s double
    // to_chars adds 170 KB of tables to the image.
    char buffer[64];
    // Fifteen significant digits, the sign left off and added later. That is fewer than some
    // doubles need to read back exactly: 0.1 + 0.2 is written as 0.3.
    const int length = std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
    const std::string_view text(buffer, static_cast<std::size_t>(length));
    // text is d.ddddddddddddddde±x
    const std::size_t e = text.find('e');
    std::string digits(1, text[0]);
    // Skips the character at index 1, the point, without looking at what it is; the settings' own
    // separator is put in below.
    digits.append(text.substr(2, e - 2));
    int exponent = std::stoi(std::string(text.substr(e + 1)));
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::wstring out = value < 0 ? L"-" : L"";
    const auto widen = [](std::string_view s) { return std::wstring(s.begin(), s.end()); };
    // Exponents from -4 to 14 are written in plain notation and others with an E and no plus sign:
    // 1e15 becomes 1E15 and 0.00001 becomes 1E-5.
    if (exponent >= 15 || exponent < -4) {
        out += static_cast<wchar_t>(digits[0]);
        if (digits.size() > 1) {
            out += formats.DecimalSeparator;
            out += widen(std::string_view(digits).substr(1));
        }
        out += L"E" + std::to_wstring(exponent);
    } else if (exponent >= 0) {
        const std::size_t integerDigits = static_cast<std::size_t>(exponent) + 1;
        // Pads with zeros when the digits end before the point: 1500 has the digits "15" and
        // exponent 3, so two zeros follow. 1234.5 has "12345" with the same exponent and is split
        // after four digits.
        if (digits.size() <= integerDigits) {
            out += widen(digits) + std::wstring(integerDigits - digits.size(), L'0');
        } else {
            out += widen(std::string_view(digits).substr(0, integerDigits));
            out += formats.DecimalSeparator;
            out += widen(std::string_view(digits).substr(integerDigits));
        }
    } else {
        out += L"0";
        out += formats.DecimalSeparator;
        // For 0.00012 the exponent is -4 and the digits are "12", so three zeros go between the
        // separator and the digits.
        out += std::wstring(static_cast<std::size_t>(-exponent - 1), L'0') + widen(digits);
    }
    return out;
}

double TextToFloat(const std::wstring& text, const TFormatSettings& formats) {
    const auto value = ScanFloat(text, formats.DecimalSeparator, true);
    if (!value) ThrowConvertError(text, "floating point value");
    return *value;
}

std::wstring CurrencyToText(Currency value, const TFormatSettings& formats) {
    const bool negative = value.tenThousandths < 0;
    // Negated as an unsigned number, because the lowest int64 has no positive counterpart and
    // negating it as signed would overflow.
    const std::uint64_t magnitude = negative ? ~static_cast<std::uint64_t>(value.tenThousandths) + 1
                                             : static_cast<std::uint64_t>(value.tenThousandths);
    std::wstring out = negative ? L"-" : L"";
    out += std::to_wstring(magnitude / 10000);
    std::uint64_t fraction = magnitude % 10000;
    if (fraction != 0) {
        std::wstring digits = std::to_wstring(fraction);
        // The fraction needs its leading zeros back before the trailing ones go: for 12.0500 it is
        // 500, padded to "0500" and cut to "05".
        digits.insert(0, 4 - digits.size(), L'0');
        while (digits.back() == L'0') digits.pop_back();
        out += formats.DecimalSeparator;
        out += digits;
    }
    return out;
}

// Works on the decimal digits directly, not through a double, so 19-digit amounts stay exact. The
// text becomes a digit string and the place of its point: "0.0012" gives "12" with point -2, since
// each zero skipped behind the separator moves the point one place left.
Currency TextToCurrency(const std::wstring& text, const TFormatSettings& formats) {
    const std::wstring_view t = TrimBlanks(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == L'+' || t[i] == L'-')) negative = t[i++] == L'-';
    std::string digits;      // the mantissa without its point and leading zeros
    std::int64_t point = 0;  // digits of the mantissa before the point
    std::size_t seen = 0;
    for (; i < t.size() && IsAsciiDigit(t[i]); ++i, ++seen) {
        if (digits.empty() && t[i] == L'0') continue;
        digits.push_back(static_cast<char>(t[i]));
        ++point;
    }
    if (i < t.size() && t[i] == formats.DecimalSeparator) {
        for (++i; i < t.size() && IsAsciiDigit(t[i]); ++i, ++seen) {
            if (digits.empty() && t[i] == L'0') {
                --point;
                continue;
            }
            digits.push_back(static_cast<char>(t[i]));
        }
    }
    if (seen == 0) ThrowConvertError(text, "currency value");
    if (i < t.size() && (t[i] == L'e' || t[i] == L'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < t.size() && (t[i] == L'+' || t[i] == L'-')) negativeExponent = t[i++] == L'-';
        std::int64_t exponent = 0;
        std::size_t exponentDigits = 0;
        for (; i < t.size() && IsAsciiDigit(t[i]); ++i, ++exponentDigits)
            exponent = std::min<std::int64_t>(exponent * 10 + (t[i] - L'0'), 1'000'000);
        if (exponentDigits == 0) ThrowConvertError(text, "currency value");
        point += negativeExponent ? -exponent : exponent;
    }
    if (i != t.size()) ThrowConvertError(text, "currency value");
    // Returned after the syntax checks but before the range check, so "0e50" is zero and not an
    // error.
    if (digits.empty()) return Currency{0};

    // Ten-thousandths: the digits up to four places behind the point, the
    // rest rounded half to even.
    const std::int64_t kept = point + 4;
    // The first digit is not zero, so a number of 20 or more digits exceeds the 64-bit range. The
    // test also bounds the loop below.
    if (kept > 19) ThrowConvertError(text, "currency value");
    std::uint64_t value = 0;
    const std::uint64_t limit = (std::uint64_t{1} << 63) - (negative ? 0 : 1);
    for (std::int64_t k = 0; k < kept; ++k) {
        // Places beyond the given digits count as zeros: "1e6" has one digit and kept is 11,
        // giving 10000000000 ten-thousandths.
        const unsigned digit =
            k < static_cast<std::int64_t>(digits.size())
                ? static_cast<unsigned>(digits[static_cast<std::size_t>(k)] - '0')
                : 0;
        if (value > (limit - digit) / 10) ThrowConvertError(text, "currency value");
        value = value * 10 + digit;
    }
    // With kept below zero the amount is less than a tenth of the smallest unit and stays zero.
    // With kept at zero it can still round up: 0.00006 becomes 0.0001.
    if (kept >= 0 && kept < static_cast<std::int64_t>(digits.size())) {
        const char first = digits[static_cast<std::size_t>(kept)];
        const bool restNonZero =
            digits.find_first_not_of('0', static_cast<std::size_t>(kept) + 1) != std::string::npos;
        // A lone 5 goes to the even neighbour: 12.34565 keeps 123456, while 12.34575 goes from
        // 123457 to 123458. A nonzero digit after the 5 puts it above half, so it rounds up.
        if (first > '5' || (first == '5' && (restNonZero || value % 2 == 1))) {
            // Rounding up from the limit would leave the signed range, so it is refused like other
            // amounts that are too large.
            if (value == limit) ThrowConvertError(text, "currency value");
            ++value;
        }
    }
    const std::int64_t signedValue =
        negative ? static_cast<std::int64_t>(~value + 1) : static_cast<std::int64_t>(value);
    return Currency{signedValue};
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                         int millisecond) {
    Fields f;
    f.year = year, f.month = month, f.day = day;
    f.hour = hour, f.minute = minute, f.second = second, f.millisecond = millisecond;
    const auto d = DayOf(f);
    const auto ms = MillisecondsOf(f);
    // MillisecondsOf has no upper check for milliseconds, as the parser reads at most three
    // digits; values passed in by a caller need this one.
    if (!d || !ms || millisecond > 999) throw EConvertError("invalid date or time");
    return Combine(*d, *ms);
}

std::wstring DateToText(TDateTime value, const TFormatSettings& formats) {
    return FormatPicture(formats.ShortDateFormat, true, Decode(value), formats);
}

std::wstring TimeToText(TDateTime value, const TFormatSettings& formats) {
    return FormatPicture(formats.LongTimeFormat, false, Decode(value), formats);
}

std::wstring DateTimeToText(TDateTime value, const TFormatSettings& formats) {
    const DateParts parts = Decode(value);
    std::wstring text = FormatPicture(formats.ShortDateFormat, true, parts, formats);
    // Midnight is left out, and reading the bare date gives midnight back. Milliseconds alone are
    // enough to make the time appear, though the picture does not show them.
    if (parts.hour != 0 || parts.minute != 0 || parts.second != 0 || parts.millisecond != 0) {
        text += L' ';
        text += FormatPicture(formats.LongTimeFormat, false, parts, formats);
    }
    return text;
}

TDateTime TextToDateTime(const std::wstring& text, const TFormatSettings& formats) {
    if (formats.UseSystemDateParser) {
        double value = 0;
        // A failure reported by the system parser is final, while NotADate passes the text on to
        // the formats and then to the plain number.
        switch (ParseDateWithSystem(text, value)) {
            case SystemDateParse::Parsed:
                return value;
            case SystemDateParse::Failed:
                ThrowConvertError(text, "date and time");
            case SystemDateParse::NotADate:
                break;
        }
    }
    const std::wstring_view trimmed = TrimBlanks(text);
    if (const auto value = ParseWithFormats(trimmed, formats)) return *value;
    // The plain number comes last, so under a time format with dots "12.30" is half past twelve
    // and not 12.3 days. A number such as 45000.5 is taken as a TDateTime as it stands, noon on
    // 2023-03-15; its range is not checked until Decode.
    if (const auto days = ScanFloat(trimmed, formats.DecimalSeparator, false)) return *days;
    ThrowConvertError(text, "date and time");
}

// One pass over the source characters, so the ampersands of the entities it writes are not escaped
// again. The apostrophe is left as it is.
std::wstring EscapeString(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    for (const wchar_t c : text) {
        switch (c) {
            case L'&':
                out += L"&amp;";
                break;
            case L'>':
                out += L"&gt;";
                break;
            case L'<':
                out += L"&lt;";
                break;
            case L'"':
                out += L"&quot;";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

std::wstring UnescapeString(const std::wstring& text) {
    std::wstring out = ReplaceAllNoCase(text, L"&gt;", L">");
    out = ReplaceAllNoCase(out, L"&lt;", L"<");
    out = ReplaceAllNoCase(out, L"&quot;", L"\"");
    // The ampersand must come last. The escaped form of the literal text "&lt;" is "&amp;lt;";
    // undoing the ampersand first would leave "&lt;" for the other steps to turn into "<".
    return ReplaceAllNoCase(out, L"&amp;", L"&");
}

std::wstring BytesToText(const std::vector<std::uint8_t>& bytes) {
    std::wstring out;
    // Two digits and a comma for a byte, and two characters of line break for sixteen bytes, which
    // is one eighth of a character per byte.
    out.reserve(bytes.size() * 3 + bytes.size() / 8);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        AppendHexDigits(out, bytes[i], 2);
        // Separators go between bytes, so the text does not end in a comma; a line break follows
        // the comma after each sixteenth byte if more bytes come.
        if (i + 1 < bytes.size()) {
            out += L',';
            if ((i + 1) % 16 == 0) out += L"\r\n";
        }
    }
    return out;
}

// Reads what BytesToText writes, and looser forms: blanks and CR LF pairs are dropped wherever
// they stand, and empty pieces are skipped, so "01,,02" gives two bytes and an empty text none.
std::vector<std::uint8_t> TextToBytes(const std::wstring& text) {
    std::wstring compact;
    compact.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') {
            ++i;
            continue;
        }
        if (text[i] != L' ') compact.push_back(text[i]);
    }
    std::vector<std::uint8_t> bytes;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = compact.find(L',', start);
        std::wstring_view piece = std::wstring_view(compact).substr(
            start, comma == std::wstring::npos ? std::wstring::npos : comma - start);
        while (!piece.empty() && piece.front() <= L' ') piece.remove_prefix(1);
        while (!piece.empty() && piece.back() <= L' ') piece.remove_suffix(1);
        if (!piece.empty()) {
            bytes.push_back(
                static_cast<std::uint8_t>(TextToInt32(L"0x" + std::wstring(piece)) & 0xFF));
        }
        if (comma == std::wstring::npos) break;
        start = comma + 1;
    }
    return bytes;
}

}  // namespace pelnora::settings
