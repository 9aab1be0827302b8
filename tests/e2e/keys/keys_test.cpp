// The system-wide keys of pelnora.xml on the real program: pressed as the
// user presses them (xdotool on the group's X display), with the X focus on
// a test window, since Wine hears keys only while one of its windows has it.
#include <gtest/gtest.h>

#include <string>

#include "support/E2e.h"
#include "support/FreshPelnora.h"
#include "support/PelnoraUi.h"

namespace pelnora::e2e {
namespace {

const std::string kKeys =
    "<Hotkeys><Stop>Ctrl+Alt+S</Stop><Maximize>Ctrl+Alt+M</Maximize>"
    "<LeaveAlone>Ctrl+Alt+L</LeaveAlone><AddRule>Ctrl+Alt+R</AddRule></Hotkeys>";

// The settings file with these keys, the decision log on, and these rules.
void WriteSettings(const std::string& keys, const std::string& rules = "") {
    WriteSettingsText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>" + keys +
                      "<Rules><Log>True</Log>" + rules + "</Rules></root>\n");
}

bool LogHas(const std::string& text) {
    return ReadFileBytes(LogFile()).value_or("").find(text) != std::string::npos;
}

bool Zoomed(const TestWin& w) { return IsZoomed(w.Window()) != FALSE; }

// The keys pressed with the window in front and the X focus on it; its
// title (ASCII, of no other window) finds its X window.
void PressOn(const TestWin& w, const std::string& title, const std::string& keys) {
    SetForegroundWindow(w.Window());
    const auto status = RunOnHost("xdotool search --name '^" + title +
                                  "$' windowfocus --sync key --clearmodifiers " + keys);
    ASSERT_EQ(status, 0) << "xdotool could not press " << keys << " on " << title;
}

// A hidden window of this test program that holds a key, as another
// program would, and counts its presses (which arrive while the thread
// pumps, as every wait here does).
class KeyHolder {
public:
    KeyHolder(UINT modifiers, UINT key) {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"PelnoraKeyHolder";
        RegisterClassW(&windowClass);  // fails harmlessly when made before
        window_.reset(CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, nullptr,
                                      nullptr, windowClass.hInstance, nullptr));
        SetWindowLongPtrW(window_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        held_ = RegisterHotKey(window_.get(), 1, modifiers, key) != FALSE;
    }
    ~KeyHolder() {
        if (held_) UnregisterHotKey(window_.get(), 1);
    }
    KeyHolder(const KeyHolder&) = delete;
    KeyHolder& operator=(const KeyHolder&) = delete;

    bool Held() const { return held_; }
    int Presses() const { return presses_; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_HOTKEY) {
            if (auto* self = reinterpret_cast<KeyHolder*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
                ++self->presses_;
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    win32::UniqueWindow window_;
    bool held_ = false;
    int presses_ = 0;
};

using KeysE2e = FreshPelnoraTest;

TEST_F(KeysE2e, StopStopsAndResumesWatching) {
    WriteSettings(kKeys);
    Pelnora pelnora = Pelnora::Start();
    ASSERT_TRUE(WaitUntilWatching());
    TestWin focus = TestWin::Start(WindowSpec().Title(L"keys stop focus").At(40, 40, 300, 200));

    PressOn(focus, "keys stop focus", "ctrl+alt+s");
    ASSERT_TRUE(WaitUntil([] { return LogHas("key Stop (Ctrl+Alt+S): watching stopped"); }));
    TestWin whileStopped =
        TestWin::Start(WindowSpec().Title(L"keys while stopped").At(60, 60, 300, 200));
    PressOn(focus, "keys stop focus", "ctrl+alt+s");
    ASSERT_TRUE(WaitUntil([] { return LogHas("key Stop (Ctrl+Alt+S): watching resumed"); }));
    TestWin resumed = TestWin::Start(WindowSpec().Title(L"keys resumed").At(80, 80, 300, 200));
    EXPECT_TRUE(WaitUntil([&] { return Zoomed(resumed); }));
    EXPECT_FALSE(Zoomed(whileStopped));
    EXPECT_EQ(pelnora.Close(), 0u);
}

TEST_F(KeysE2e, MaximizeMaximizesAWindowAnIgnoreRuleLeftAlone) {
    WriteSettings(kKeys, "<Rule><Class>PelnoraKeySkip</Class><Action>Ignore</Action></Rule>");
    Pelnora pelnora = Pelnora::Start();
    ASSERT_TRUE(WaitUntilWatching());
    TestWin skipped = TestWin::Start(
        WindowSpec().Title(L"keys skipped").Class(L"PelnoraKeySkip").At(40, 40, 400, 300));
    ASSERT_TRUE(WaitUntil([] {
        return LogHas(
            "\tkeys skipped\tPelnoraKeySkip\ttestwin.exe\t"
            "left alone: by rule 1\r\n");
    }));
    EXPECT_FALSE(Zoomed(skipped));

    PressOn(skipped, "keys skipped", "ctrl+alt+m");
    EXPECT_TRUE(WaitUntil([&] { return Zoomed(skipped); }));
    EXPECT_TRUE(
        WaitUntil([] { return LogHas("\tkey Maximize (Ctrl+Alt+M): maximize requested\r\n"); }));
    EXPECT_EQ(pelnora.Close(), 0u);
}

TEST_F(KeysE2e, AddRuleWritesTheRuleForTheProgramAndItsNextWindowIsLeftAlone) {
    WriteSettings(kKeys);
    Pelnora pelnora = Pelnora::Start();
    ASSERT_TRUE(WaitUntilWatching());
    const std::wstring program = TestWinCopy(L"keysrule.exe");
    TestWin first =
        TestWin::StartAs(program, WindowSpec().Title(L"keys rule first").At(40, 40, 400, 300));
    ASSERT_TRUE(WaitUntil([&] { return Zoomed(first); }));
    ASSERT_EQ(VisibleBalloon(), nullptr);

    PressOn(first, "keys rule first", "ctrl+alt+r");
    // Restored, the rule in the file, and the balloon that says so.
    EXPECT_TRUE(WaitUntil([&] { return !Zoomed(first); }));
    EXPECT_TRUE(WaitUntil([] {
        return ReadFileBytes(SettingsFile())
                   .value_or("")
                   .find(
                       "<Rule>\n\t\t\t<Exe>keysrule.exe</Exe>\n\t\t\t<Action>Ignore</Action>\n\t\t"
                       "</Rule>") != std::string::npos;
    })) << ReadFileBytes(SettingsFile()).value_or("");
    EXPECT_TRUE(WaitUntil([] { return VisibleBalloon() != nullptr; })) << "no balloon";
    Screenshot("rule-added-balloon");

    TestWin second =
        TestWin::StartAs(program, WindowSpec().Title(L"keys rule second").At(60, 60, 400, 300));
    TestWin other = TestWin::Start(WindowSpec().Title(L"keys rule other").At(80, 80, 400, 300));
    EXPECT_TRUE(WaitUntil([&] { return Zoomed(other); }));
    EXPECT_FALSE(Zoomed(second));
    // Written at the next 500 ms tick.
    EXPECT_TRUE(WaitUntil([] {
        return LogHas("\tkeys rule second\tPelnoraTestWindow\tkeysrule.exe\tleft alone: by rule 1");
    }));
    EXPECT_EQ(pelnora.Close(), 0u);
}

TEST_F(KeysE2e, AKeyAnotherProgramHoldsIsToldWithoutABoxAndTheOtherKeysWork) {
    // This test program holds Ctrl+Alt+M before pelnora starts.
    const KeyHolder holder(MOD_CONTROL | MOD_ALT, 'M');
    ASSERT_TRUE(holder.Held());
    WriteSettings(kKeys);
    Pelnora pelnora = Pelnora::Start();
    ASSERT_TRUE(WaitUntilWatching());
    EXPECT_TRUE(WaitUntil([] { return VisibleBalloon() != nullptr; })) << "no balloon";
    Screenshot("key-taken-balloon");
    EXPECT_TRUE(WaitUntil(
        [] { return LogHas("\tkey Maximize (Ctrl+Alt+M): held by another program\r\n"); }));
    EXPECT_EQ(VisibleWindowOf(pelnora.ProcessId(), L"#32770"), nullptr);

    TestWin focus = TestWin::Start(WindowSpec().Title(L"keys taken focus").At(40, 40, 300, 200));
    PressOn(focus, "keys taken focus", "ctrl+alt+s");
    EXPECT_TRUE(WaitUntil([] { return LogHas("key Stop (Ctrl+Alt+S): watching stopped"); }));
    // The key stays this program's.
    PressOn(focus, "keys taken focus", "ctrl+alt+m");
    EXPECT_TRUE(WaitUntil([&] { return holder.Presses() == 1; }));
    EXPECT_EQ(pelnora.Close(), 0u);
}

TEST_F(KeysE2e, WithoutHotkeysPelnoraHoldsNoKey) {
    WriteSettings("");
    Pelnora pelnora = Pelnora::Start();
    ASSERT_TRUE(WaitUntilWatching());
    for (const UINT key : {'S', 'M', 'L', 'R'}) {
        EXPECT_TRUE(KeyHolder(MOD_CONTROL | MOD_ALT, key).Held()) << static_cast<char>(key);
    }
    EXPECT_EQ(pelnora.Close(), 0u);
}

}  // namespace
}  // namespace pelnora::e2e
