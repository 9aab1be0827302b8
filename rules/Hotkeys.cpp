/*
 * Turns the text of a hotkey, such as "Ctrl+Alt+K", into modifier bits and a virtual-key code, and
 * back again. ParseHotkey cuts the text at each plus and looks up every part first among the
 * modifiers, then through KeyCode; it then turns down combinations that could not work or would
 * get in the way of typing. HotkeyText reads the same tables in the other direction, so a parsed
 * key comes out in one standard spelling. Nothing is registered with Windows here.
 */
#include "rules/Hotkeys.h"

#include <algorithm>
#include <span>

#include "common/Ascii.h"
#include "common/Decimal.h"
#include "common/MessageText.h"
#include "common/Utf8.h"

namespace pelnora::rules {

namespace {

// In kModifiers the code is a bit to be combined with others; in kNamedKeys it is a virtual-key
// code that stands alone.
struct NamedKey {
    const wchar_t* name;
    std::uint32_t code;
};

// Modifiers in the order a key's text gives them.
constexpr NamedKey kModifiers[] = {
    {L"Ctrl", platform::kModControl},
    {L"Alt", platform::kModAlt},
    {L"Shift", platform::kModShift},
    {L"Win", platform::kModWin},
};

// The keys with a name of more than one character, by virtual-key code;
// letters, digits and F-keys follow from their names.
constexpr NamedKey kNamedKeys[] = {
    {L"Left", 0x25},   {L"Right", 0x27},  {L"Up", 0x26},     {L"Down", 0x28},
    {L"Home", 0x24},   {L"End", 0x23},    {L"PageUp", 0x21}, {L"PageDown", 0x22},
    {L"Insert", 0x2D}, {L"Delete", 0x2E}, {L"Pause", 0x13},  {L"Space", 0x20},
};

constexpr std::uint32_t kVkF1 = 0x70;
constexpr std::uint32_t kVkF12 = 0x7B;
constexpr std::uint32_t kVkPause = 0x13;
// The codes of F1 to F24 follow one another, from 0x70 to 0x87, so both directions can calculate
// them.
constexpr int kFunctionKeys = 24;

// Returns a pointer into the table, so the table must outlive the result; both tables here are
// constants of the file.
const NamedKey* Find(std::span<const NamedKey> table, std::wstring_view name) {
    const auto it = std::ranges::find_if(
        table, [&](const NamedKey& row) { return EqualsIgnoringAsciiCase(name, row.name); });
    return it == table.end() ? nullptr : &*it;
}

// The virtual-key code of a key's name, or 0.
std::uint32_t KeyCode(std::wstring_view name) {
    // The name must not be empty, since name[0] is read below without a check; ParseHotkey turns
    // empty parts away first.
    if (name.size() == 1) {
        const wchar_t c = AsciiUpper(name[0]);
        if ((c >= L'A' && c <= L'Z') || IsAsciiDigit(c)) return c;  // VK_A is 'A', VK_0 is '0'
        return 0;
    }
    // An F followed by one or two digits, the first not 0. "F5" gives 0x70 + 5 - 1 = 0x74, while
    // "F05" falls through to the table and is unknown.
    if (name.size() <= 3 && AsciiUpper(name[0]) == L'F' && IsAsciiDigit(name[1]) &&
        name[1] != L'0' && (name.size() == 2 || IsAsciiDigit(name[2]))) {
        const auto number = ParseDecimal(name.substr(1), kFunctionKeys);
        return number ? kVkF1 + static_cast<std::uint32_t>(*number) - 1 : 0;
    }
    const NamedKey* key = Find(kNamedKeys, name);
    return key ? key->code : 0;
}

// Returns the empty result itself, so that a caller can refuse in a single return statement; why
// may be null when no reason is wanted.
std::optional<platform::Hotkey> Refuse(std::string* why, std::string reason) {
    if (why != nullptr) *why = std::move(reason);
    return std::nullopt;
}

}  // namespace

std::string KnownKeyActions() {
    std::string names;
    for (const KeyActionRow& row : kKeyActionRows) {
        if (!names.empty()) names += ", ";
        names += pelnora::WideToUtf8Lossy(row.name);
    }
    return names;
}

bool HotkeySet::Empty() const {
    return std::ranges::none_of(keys, [](const auto& key) { return key.has_value(); });
}

// The order of the parts and the case of the letters do not matter, and blanks around a part are
// dropped: "shift + ctrl + a" is the same key as "Ctrl+Shift+A". The text at why is written only
// on refusal.
std::optional<platform::Hotkey> ParseHotkey(std::wstring_view text, std::string* why) {
    platform::Hotkey key;
    std::wstring_view keyName;
    for (std::size_t start = 0;;) {
        const std::size_t plus = text.find(L'+', start);
        const std::wstring_view part = TrimAsciiBlanks(text.substr(
            start, plus == std::wstring_view::npos ? std::wstring_view::npos : plus - start));
        // Also catches an empty text, a plus at either end and two in a row, so the plus sign
        // itself cannot be named as the key.
        if (part.empty()) return Refuse(why, "an empty part (a name goes between every two \"+\")");
        if (const NamedKey* modifier = Find(kModifiers, part)) {
            if ((key.modifiers & modifier->code) != 0) return Refuse(why, Quoted(part) + " twice");
            key.modifiers |= modifier->code;
        } else if (const std::uint32_t code = KeyCode(part); code != 0) {
            // Zero means that no key has been read yet, which works because KeyCode gives 0 only
            // for unknown names.
            if (key.virtualKey != 0)
                return Refuse(why, "two keys, " + Quoted(keyName) + " and " + Quoted(part) +
                                       " (one goes with the modifiers)");
            key.virtualKey = code;
            keyName = part;
        } else {
            return Refuse(why, "the unknown key " + Quoted(CutForMessage(part)) +
                                   " (known: Ctrl, Alt, Shift and Win with one of " + kKnownKeys +
                                   ")");
        }
        if (plus == std::wstring_view::npos) break;
        start = plus + 1;
    }
    if (key.virtualKey == 0) return Refuse(why, "no key besides its modifiers");
    // Microsoft Learn, "RegisterHotKey function": F12 is reserved for the
    // debugger at all times. "Virtual-Key Codes": with Ctrl down, Pause is
    // sent as VK_CANCEL (Ctrl+Break), so a key on Pause never fires.
    if (key.virtualKey == kVkF12)
        return Refuse(why, "F12, which Windows keeps for the debugger (take another key)");
    // Pause with other modifiers passes, for instance Alt+Pause.
    if (key.virtualKey == kVkPause && (key.modifiers & platform::kModControl) != 0)
        return Refuse(why, "Ctrl with Pause, which Windows sends as Ctrl+Break (take another key)");
    // Masks out Shift and asks whether anything is left. Function keys fall under this too:
    // "Shift+F5" is refused and "Ctrl+F5" accepted.
    if ((key.modifiers & ~platform::kModShift) == 0)
        return Refuse(
            why, "no Ctrl, Alt or Win (a key with Shift alone, or none, is one the user types)");
    return key;
}

std::wstring HotkeyText(const platform::Hotkey& key) {
    std::wstring text;
    // The table sets the order, whatever order the user typed, so equal keys give equal text.
    for (const NamedKey& modifier : kModifiers) {
        if ((key.modifiers & modifier.code) == 0) continue;
        text += modifier.name;
        text += L'+';
    }
    const std::uint32_t code = key.virtualKey;
    // For letters and digits the virtual-key code is the character itself: 0x4B is "K".
    if ((code >= L'A' && code <= L'Z') || (code >= L'0' && code <= L'9')) {
        text += static_cast<wchar_t>(code);
    } else if (code >= kVkF1 && code < kVkF1 + kFunctionKeys) {
        // The reverse of the sum in KeyCode: 0x74 - 0x70 + 1 = 5 gives "F5".
        text += L'F' + std::to_wstring(code - kVkF1 + 1);
    } else {
        const auto named =
            std::ranges::find_if(kNamedKeys, [&](const NamedKey& row) { return row.code == code; });
        if (named != std::end(kNamedKeys)) text += named->name;
    }
    return text;
}

}  // namespace pelnora::rules
