/*
 * Builds the name of a save's temporary file and takes such a name apart again, with the same two
 * marker texts in both directions.
 */
#include "platform/TemporaryFiles.h"

#include <limits>

#include "common/Ascii.h"
#include "common/Decimal.h"

namespace pelnora::platform {

namespace {

constexpr std::wstring_view kBefore = L".~";
constexpr std::wstring_view kAfter = L".tmp";

// The decimal number at the start of text, and the rest after it; nothing
// without a digit or beyond 32 bits.
std::optional<std::uint32_t> TakeNumber(std::wstring_view& text) {
    // The text is shortened only on success; a failed call leaves it as it was.
    const std::size_t digits = LeadingDigits(text);
    const auto value =
        ParseDecimal(text.substr(0, digits), std::numeric_limits<std::uint32_t>::max());
    if (!value) return std::nullopt;
    text.remove_prefix(digits);
    return static_cast<std::uint32_t>(*value);
}

}  // namespace

std::wstring TemporaryFileName(const std::wstring& path, std::uint32_t processId, unsigned count) {
    return path + std::wstring(kBefore) + std::to_wstring(processId) + L"-" +
           std::to_wstring(count) + std::wstring(kAfter);
}

std::optional<std::uint32_t> TemporaryFileProcessId(std::wstring_view name,
                                                    std::wstring_view fileName) {
    if (!name.starts_with(fileName)) return std::nullopt;
    name.remove_prefix(fileName.size());
    if (!name.starts_with(kBefore)) return std::nullopt;
    name.remove_prefix(kBefore.size());
    const std::optional<std::uint32_t> processId = TakeNumber(name);
    if (!processId || !name.starts_with(L"-")) return std::nullopt;
    name.remove_prefix(1);
    // TakeNumber steps past the count, so the rest must be exactly the ending. For the file a.txt,
    // a.txt.~12-3.tmp gives 12, while a.txt.~12-3.tmp2 gives nothing.
    if (!TakeNumber(name) || name != kAfter) return std::nullopt;
    return processId;
}

}  // namespace pelnora::platform
