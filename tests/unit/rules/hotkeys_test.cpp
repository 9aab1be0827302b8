// The system-wide keys of pelnora.xml: the key syntax, the Hotkeys element
// read with the rules, and its errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Ascii.h"
#include "common/Utf8.h"
#include "platform/fake/FakePlatform.h"
#include "rules/Hotkeys.h"
#include "rules/Rules.h"
#include "unit/support/settings_support.h"

namespace pelnora::rules {
namespace {

using platform::Hotkey;
using platform::kModAlt;
using platform::kModControl;
using platform::kModShift;
using platform::kModWin;
using settings::testing::HasText;
using settings::testing::SettingsFileTest;

// Every key name with its virtual-key code as Windows documents it.
std::vector<std::pair<std::wstring, std::uint32_t>> EveryKey() {
    std::vector<std::pair<std::wstring, std::uint32_t>> keys;
    // The virtual-key codes of letters and digits equal their character codes, so the loop
    // variable serves as both name and code: L'A' is 0x41, and so is the code of the A key.
    for (wchar_t c = L'A'; c <= L'Z'; ++c) keys.push_back({std::wstring(1, c), c});
    for (wchar_t c = L'0'; c <= L'9'; ++c) keys.push_back({std::wstring(1, c), c});
    // The function keys run on without a gap from F1, 0x6F + 1 = 0x70, to F24, 0x6F + 24 = 0x87.
    for (std::uint32_t n = 1; n <= 24; ++n) keys.push_back({L"F" + std::to_wstring(n), 0x6F + n});
    // The spelling here matters: the test below compares these names with what HotkeyText writes,
    // so a name in another case would still parse but fail on the way back.
    const std::pair<std::wstring, std::uint32_t> named[] = {
        {L"Left", 0x25},   {L"Right", 0x27},  {L"Up", 0x26},     {L"Down", 0x28},
        {L"Home", 0x24},   {L"End", 0x23},    {L"PageUp", 0x21}, {L"PageDown", 0x22},
        {L"Insert", 0x2D}, {L"Delete", 0x2E}, {L"Pause", 0x13},  {L"Space", 0x20},
    };
    keys.insert(keys.end(), std::begin(named), std::end(named));
    return keys;
}

TEST(HotkeySyntax, EveryKeyNameWithEachModifierInAnyCaseAndBackAsText) {
    // Shift is left out because it is not enough by itself for a system-wide key: Shift+S is
    // refused in WhatIsNoKeySaysWhy. Each of the three here is enough alone.
    const std::pair<std::wstring, std::uint32_t> modifiers[] = {
        {L"Ctrl", kModControl}, {L"Alt", kModAlt}, {L"Win", kModWin}};
    for (const auto& [name, code] : EveryKey()) {
        SCOPED_TRACE(WideToUtf8Lossy(name));
        for (const auto& [modifier, bit] : modifiers) {
            const Hotkey key{bit, code};
            // The two that never fire are refused (the test below).
            if (code == 0x7B || (code == 0x13 && bit == kModControl)) continue;
            EXPECT_EQ(ParseHotkey(modifier + L"+" + name), key);
            std::wstring lower = modifier + L"+" + name;
            for (wchar_t& c : lower) c = AsciiLower(c);
            EXPECT_EQ(ParseHotkey(lower), key);
            EXPECT_EQ(HotkeyText(key), modifier + L"+" + name);
        }
    }
}

// Microsoft Learn, "RegisterHotKey function" (F12 is reserved for the
// debugger) and "Virtual-Key Codes" (Ctrl with Pause is VK_CANCEL): keys
// that are accepted but never fire are refused, saying why.
TEST(HotkeySyntax, KeysThatNeverFireAreRefused) {
    struct Row {
        const wchar_t* text;
        const char* why;
    };
    // F12 is refused under more than one set of modifiers, and Pause as soon as Ctrl is among
    // them, even with Shift beside it.
    const Row rows[] = {
        {L"Ctrl+Alt+F12", "F12, which Windows keeps for the debugger"},
        {L"Win+F12", "F12, which Windows keeps for the debugger"},
        {L"Ctrl+Pause", "Ctrl with Pause, which Windows sends as Ctrl+Break"},
        {L"Ctrl+Shift+Pause", "Ctrl with Pause"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(WideToUtf8Lossy(row.text));
        std::string why;
        // A refusal is an empty optional, and the reason goes into the string passed by pointer.
        // That string is new for each row, so a reason left by the row before cannot satisfy the
        // search.
        EXPECT_EQ(ParseHotkey(row.text, &why), std::nullopt);
        EXPECT_NE(why.find(row.why), std::string::npos) << why;
    }
    // Pause without Ctrl, and the other function keys, still work.
    EXPECT_EQ(ParseHotkey(L"Alt+Pause"), (Hotkey{kModAlt, 0x13}));
    // 0x7A is 0x6F + 11, the code right before F12's 0x7B, so this guards against a refusal that
    // reaches one key too far.
    EXPECT_EQ(ParseHotkey(L"Ctrl+F11"), (Hotkey{kModControl, 0x7A}));
}

TEST(HotkeySyntax, ModifiersTogetherBlanksAndOrder) {
    struct Row {
        const wchar_t* text;
        Hotkey key;
        const wchar_t* asText;
    };
    // Whatever order the modifiers come in, their bits are joined into one mask, and HotkeyText
    // writes them as Ctrl, Alt, Shift, Win, then the key. Shift+Ctrl+F5 gives kModShift |
    // kModControl with 0x74 (0x6F + 5) and comes back as Ctrl+Shift+F5. The key may stand first,
    // and blanks around a part, tabs and line ends included, do not count.
    const Row rows[] = {
        {L"Ctrl+Alt+S", {kModControl | kModAlt, 'S'}, L"Ctrl+Alt+S"},
        {L"ctrl+ALT+s", {kModControl | kModAlt, 'S'}, L"Ctrl+Alt+S"},
        {L" Ctrl + Alt +\tS\r\n", {kModControl | kModAlt, 'S'}, L"Ctrl+Alt+S"},
        {L"S+Alt+Ctrl", {kModControl | kModAlt, 'S'}, L"Ctrl+Alt+S"},
        {L"Shift+Ctrl+F5", {kModShift | kModControl, 0x74}, L"Ctrl+Shift+F5"},
        {L"Win+Shift+Alt+Ctrl+pageup",
         {kModWin | kModShift | kModAlt | kModControl, 0x21},
         L"Ctrl+Alt+Shift+Win+PageUp"},
        {L"Shift+Win+Space", {kModShift | kModWin, 0x20}, L"Shift+Win+Space"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(WideToUtf8Lossy(row.text));
        EXPECT_EQ(ParseHotkey(row.text), row.key);
        EXPECT_EQ(HotkeyText(row.key), row.asText);
    }
}

TEST(HotkeySyntax, WhatIsNoKeySaysWhy) {
    struct Row {
        const wchar_t* text;
        const char* why;
    };
    // Only plus signs part the text, so Ctrl++S has an empty part in the middle and Ctrl-Alt-S is
    // one unknown name. Function keys run from 1 to 24 without a leading zero, which rules out F0,
    // F25 and F05. Blanks inside a name are not dropped: "Page Up" is not PageUp. A modifier given
    // twice is found in any case and quoted as typed, "ALT" in alt+Ctrl+ALT+S.
    const Row rows[] = {
        {L"", "an empty part"},
        {L"   ", "an empty part"},
        {L"Ctrl++S", "an empty part"},
        {L"Ctrl+Alt+", "an empty part"},
        {L"+Ctrl+S", "an empty part"},
        {L"Ctrl+Alt+Foo", "the unknown key \"Foo\" (known: Ctrl, Alt, Shift and Win with one of"},
        {L"Control+S", "the unknown key \"Control\""},
        {L"Ctrl+F0", "the unknown key \"F0\""},
        {L"Ctrl+F25", "the unknown key \"F25\""},
        {L"Ctrl+F05", "the unknown key \"F05\""},
        {L"Ctrl+Page Up", "the unknown key \"Page Up\""},
        {L"Ctrl+Ä", "the unknown key \"Ä\""},
        {L"Ctrl-Alt-S", "the unknown key \"Ctrl-Alt-S\""},
        {L"Ctrl+Ctrl+S", "\"Ctrl\" twice"},
        {L"alt+Ctrl+ALT+S", "\"ALT\" twice"},
        {L"Ctrl+A+B", "two keys, \"A\" and \"B\""},
        {L"Ctrl+Alt", "no key besides its modifiers"},
        {L"S", "no Ctrl, Alt or Win"},
        {L"Shift+S", "no Ctrl, Alt or Win"},
        {L"Shift+F1", "no Ctrl, Alt or Win"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(WideToUtf8Lossy(row.text));
        std::string why;
        EXPECT_EQ(ParseHotkey(row.text, &why), std::nullopt);
        EXPECT_TRUE(HasText(why, row.why));
        EXPECT_EQ(ParseHotkey(row.text), std::nullopt);  // without a reason asked for
    }
}

// --- The Hotkeys element ----------------------------------------------------

class HotkeysFileTest : public SettingsFileTest {
protected:
    // Writes the given root as the settings file and reads the rules back from it, so a test may
    // call it again with another document. What LoadRulesFile throws goes through to the caller.
    RuleSet Load(const std::string& root) {
        SetDocument(root);
        return LoadRulesFile(FileName());
    }
};

TEST_F(HotkeysFileTest, ReadsEachActionsKeyBesideTheRules) {
    const RuleSet set = Load(
        "<root><Rules><Rule><Exe>a.exe</Exe><Action>Ignore</Action></Rule></Rules>"
        "<Hotkeys><!-- the four -->"
        "<Stop>Ctrl+Alt+S</Stop><Maximize Type=\"10\">Ctrl+Alt+M</Maximize>"
        "<LeaveAlone> win + L </LeaveAlone><AddRule>Ctrl+Shift+F11</AddRule></Hotkeys></root>");
    // Blanks and case in the file make no difference, " win + L " is Win with L, and the Type
    // attribute on Maximize does not get in the way. Comparing the whole set below also shows a
    // key that landed under the wrong action.
    HotkeySet expected;
    expected[KeyAction::Stop] = Hotkey{kModControl | kModAlt, 'S'};
    expected[KeyAction::Maximize] = Hotkey{kModControl | kModAlt, 'M'};
    expected[KeyAction::LeaveAlone] = Hotkey{kModWin, 'L'};
    expected[KeyAction::AddRule] = Hotkey{kModControl | kModShift, 0x7A};
    EXPECT_EQ(set.hotkeys, expected);
    EXPECT_EQ(set.rules.size(), 1u);
    // The keys alone change nothing about windows.
    EXPECT_FALSE(Load("<root><Hotkeys><Stop>Ctrl+Alt+S</Stop></Hotkeys></root>").Active());
}

TEST_F(HotkeysFileTest, NoElementOrAnEmptyOneMeansNoKeys) {
    for (const char* root : {"<root/>", "<root><Hotkeys/></root>",
                             "<root><Hotkeys> <!-- none --> </Hotkeys></root>"}) {
        SCOPED_TRACE(root);
        EXPECT_TRUE(Load(root).hotkeys.Empty());
    }
    // Inside Rules it is no key but an element the rules do not know.
    EXPECT_THROW(Load("<root><Rules><Hotkeys/></Rules></root>"), ERuleError);
    HotkeySet one;
    one[KeyAction::AddRule] = Hotkey{kModAlt, 'R'};
    EXPECT_EQ(Load("<root><Hotkeys><AddRule>Alt+R</AddRule></Hotkeys></root>").hotkeys, one);
}

TEST_F(HotkeysFileTest, BrokenKeysAreBrokenRulesNamingTheFileAndTheAction) {
    struct Row {
        const char* hotkeys;
        const char* message;
    };
    // Two actions clash by the parsed key, not by its text: "alt + ctrl + s" is Ctrl+Alt+S, though
    // the message quotes it as written. Element names, unlike key names, depend on case, so "stop"
    // is unknown. The last row closes the Hotkeys element that the loop opens and starts another,
    // so the root holds two.
    const Row rows[] = {
        {"<Stop>Ctrl+Alt+Foo</Stop>",
         "The Stop key in the settings file \"%F\", \"Ctrl+Alt+Foo\", has the unknown key "
         "\"Foo\""},
        {"<Maximize>Shift+M</Maximize>",
         "The Maximize key in the settings file \"%F\", \"Shift+M\", has no Ctrl, Alt or Win"},
        {"<LeaveAlone/>",
         "The LeaveAlone key in the settings file \"%F\", \"\", has an empty part"},
        {"<Stop>Ctrl+Alt+S</Stop><Stop>Ctrl+Alt+T</Stop>",
         "The Hotkeys element in the settings file \"%F\" holds Stop twice"},
        {"<Stop>Ctrl+Alt+S</Stop><AddRule>alt + ctrl + s</AddRule>",
         "The AddRule key in the settings file \"%F\", \"alt + ctrl + s\", is the Stop key too"},
        {"<Restart>Ctrl+Alt+S</Restart>",
         "The Hotkeys element in the settings file \"%F\" holds the unknown element \"Restart\" "
         "(known: Stop, Maximize, LeaveAlone, AddRule)"},
        {"<stop>Ctrl+Alt+S</stop>",
         "The Hotkeys element in the settings file \"%F\" holds the unknown element \"stop\""},
        {"<AddRule><Key>R</Key></AddRule>",
         "The AddRule key in the settings file \"%F\": Element \"AddRule\" does not contain a "
         "single text node"},
        // Not silently ignored: its keys would be, too.
        {"</Hotkeys><Hotkeys>",
         "The settings file \"%F\" holds a second Hotkeys element; all keys belong in the first"},
    };
    const std::string file = WideToUtf8Lossy(FileName());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.hotkeys);
        std::string message = row.message;
        // The file name is known only at run time, so it is put in for the %F here. A message must
        // hold one: otherwise find gives npos and replace throws std::out_of_range.
        message.replace(message.find("%F"), 2, file);
        try {
            Load(std::string("<root><Hotkeys>") + row.hotkeys + "</Hotkeys></root>");
            ADD_FAILURE() << "no error";
        } catch (const ERuleError& error) {
            // Zero stands for no rule: a broken key belongs to the file as a whole, while a broken
            // rule carries its own number, counted from 1.
            EXPECT_EQ(error.RuleNumber(), 0);
            EXPECT_TRUE(HasText(error.what(), message));
        }
    }
}

// Read and kept as the rules are: an edit is taken once its stamp holds
// still, and a broken one is told and keeps the keys before.
TEST_F(HotkeysFileTest, TheRuleBookReadsThemAgainAsItReadsTheRules) {
    platform::fake::FakePlatform f;
    settings::SettingsFile settingsFile(f.system, FileName());
    RuleBook book(settingsFile);
    std::uint64_t stamp = 0;
    // Writes the keys and then moves the stamp on by hand, since the fake system answers with the
    // stamp it was given. A new number for each edit is what tells the book that the file changed.
    const auto edit = [&](const std::string& hotkeys) {
        SetDocument("<root><Hotkeys>" + hotkeys + "</Hotkeys></root>");
        f.system.SetFileStamp(FileName(), ++stamp);
    };
    const Hotkey ctrlAltS{kModControl | kModAlt, 'S'};
    const Hotkey ctrlAltQ{kModControl | kModAlt, 'Q'};
    edit("<Stop>Ctrl+Alt+S</Stop>");
    // Refresh returns an error text or nothing, so false means no error here, not that nothing was
    // read. The first Refresh takes the file at once.
    EXPECT_FALSE(book.Refresh());
    EXPECT_EQ(book.Rules().hotkeys[KeyAction::Stop], ctrlAltS);

    edit("<Stop>Ctrl+Alt+Q</Stop>");
    // This Refresh meets the second stamp for the first time and leaves the keys alone; the next
    // one finds the stamp unchanged and reads the file.
    EXPECT_FALSE(book.Refresh());
    EXPECT_EQ(book.Rules().hotkeys[KeyAction::Stop], ctrlAltS);
    EXPECT_FALSE(book.Refresh());
    EXPECT_EQ(book.Rules().hotkeys[KeyAction::Stop], ctrlAltQ);

    edit("<Stop>Ctrl+Alt+QQ</Stop>");
    // The same two steps for a broken edit: no error yet on the new stamp, then the error once the
    // file is read.
    EXPECT_FALSE(book.Refresh());
    const auto error = book.Refresh();
    ASSERT_TRUE(error);
    EXPECT_TRUE(HasText(*error, "The Stop key in the settings file"));
    EXPECT_EQ(book.Rules().hotkeys[KeyAction::Stop], ctrlAltQ);
}

}  // namespace
}  // namespace pelnora::rules
