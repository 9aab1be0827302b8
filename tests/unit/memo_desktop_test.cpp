// One decision about windows asks each question about a window once: the
// memo keeps the answers for the decision and forgets a window it changed;
// the main form's create step and always-mode tick run inside one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/MemoDesktop.h"
#include "platform/fake/FakeDesktop.h"
#include "platform/fake/FakeSystem.h"
#include "ui/MaxConfig.h"
#include "ui/main.h"
#include "unit/UiFakes.h"

namespace pelnora {
namespace {

using platform::kEventObjectCreate;
using platform::kSwShowMaximized;
using platform::WindowHandle;
using platform::fake::FakeWindow;
using platform::fake::kWsChild;
using platform::fake::WindowCall;

// The fake desktop, recording every question about a window.
class AskedDesktop : public platform::fake::FakeDesktop {
public:
    using Question = std::pair<std::string, WindowHandle>;
    std::vector<Question> asked;

    // The questions asked more than once.
    std::vector<Question> Repeated() const {
        std::vector<Question> sorted = asked, repeated;
        std::ranges::sort(sorted);
        for (std::size_t i = 1; i < sorted.size(); ++i) {
            if (sorted[i] == sorted[i - 1] && (repeated.empty() || repeated.back() != sorted[i])) {
                repeated.push_back(sorted[i]);
            }
        }
        return repeated;
    }

    std::wstring WindowText(WindowHandle h) override {
        asked.emplace_back("text", h);
        return FakeDesktop::WindowText(h);
    }
    int WindowTextLength(WindowHandle h) override {
        asked.emplace_back("length", h);
        return FakeDesktop::WindowTextLength(h);
    }
    std::wstring ClassName(WindowHandle h) override {
        asked.emplace_back("class", h);
        return FakeDesktop::ClassName(h);
    }
    bool IsWindow(WindowHandle h) override {
        asked.emplace_back("window", h);
        return FakeDesktop::IsWindow(h);
    }
    bool IsVisible(WindowHandle h) override {
        asked.emplace_back("visible", h);
        return FakeDesktop::IsVisible(h);
    }
    bool IsEnabled(WindowHandle h) override {
        asked.emplace_back("enabled", h);
        return FakeDesktop::IsEnabled(h);
    }
    bool IsIconic(WindowHandle h) override {
        asked.emplace_back("iconic", h);
        return FakeDesktop::IsIconic(h);
    }
    bool IsZoomed(WindowHandle h) override {
        asked.emplace_back("zoomed", h);
        return FakeDesktop::IsZoomed(h);
    }
    std::uint32_t Style(WindowHandle h) override {
        asked.emplace_back("style", h);
        return FakeDesktop::Style(h);
    }
    WindowHandle Parent(WindowHandle h) override {
        asked.emplace_back("parent", h);
        return FakeDesktop::Parent(h);
    }
    WindowHandle Owner(WindowHandle h) override {
        asked.emplace_back("owner", h);
        return FakeDesktop::Owner(h);
    }
    bool WindowRect(WindowHandle h, platform::Rect& out) override {
        asked.emplace_back("rect", h);
        return FakeDesktop::WindowRect(h, out);
    }
};

TEST(MemoDesktopTest, KeepsAnswersForOneDecisionAndForgetsAChangedWindow) {
    AskedDesktop desktop;
    desktop.AddMonitor({0, 0, 1920, 1080});
    const WindowHandle h = desktop.AddWindow({.title = L"Editor"});
    platform::MemoDesktop memo(desktop);

    // Outside a decision every call goes through.
    memo.IsZoomed(h);
    memo.IsZoomed(h);
    EXPECT_EQ(desktop.asked.size(), 2u);

    desktop.asked.clear();
    {
        const platform::MemoDesktop::Decision outer(memo);
        {
            const platform::MemoDesktop::Decision inner(memo);
            EXPECT_EQ(memo.WindowText(h), L"Editor");
            EXPECT_FALSE(memo.IsZoomed(h));
        }
        // The outer decision still keeps what the inner one learnt.
        desktop.Window(h)->title = L"Renamed";
        EXPECT_EQ(memo.WindowText(h), L"Editor");
        platform::Rect r, again;
        ASSERT_TRUE(memo.WindowRect(h, r));
        ASSERT_TRUE(memo.WindowRect(h, again));
        EXPECT_EQ(r, again);
        EXPECT_TRUE(desktop.Repeated().empty());

        // A posted change makes the window's next answers fresh.
        memo.ShowWindowAsync(h, kSwShowMaximized);
        EXPECT_TRUE(memo.IsZoomed(h));
        EXPECT_EQ(memo.WindowText(h), L"Renamed");
        // A failed rectangle is not kept: asked again.
        desktop.DestroyWindow(h);
        desktop.asked.clear();
        EXPECT_FALSE(memo.WindowRect(h, r));
        EXPECT_FALSE(memo.WindowRect(h, r));
        EXPECT_EQ(desktop.asked.size(), 2u);
    }
    desktop.asked.clear();
    EXPECT_FALSE(memo.IsZoomed(h));  // the decision is over: asked afresh
    EXPECT_EQ(desktop.asked.size(), 1u);
}

TEST(MemoDesktopTest, StateReadOffTheStyleAnswersAsTheSystemDoes) {
    AskedDesktop desktop;
    const WindowHandle hiddenParent = desktop.AddWindow({.visible = false});
    struct Row {
        const char* name;
        FakeWindow window;
    };
    const Row rows[] = {
        {"ordinary", {}},
        {"hidden", {.visible = false}},
        {"disabled", {.enabled = false}},
        {"minimized", {.minimized = true}},
        {"maximized", {.maximized = true}},
        {"untitled", {.title = L""}},
        {"control", {.parent = hiddenParent, .style = kWsChild | platform::kWsVisible}},
        {"hidden, without a style bit", {.style = 0, .visible = false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const WindowHandle h = desktop.AddWindow(row.window);
        for (const bool gone : {false, true}) {
            SCOPED_TRACE(gone ? "gone" : "there");
            if (gone) desktop.DestroyWindow(h);
            platform::MemoDesktop memo(desktop);
            const platform::MemoDesktop::Decision decide(memo);
            memo.WindowText(h);
            EXPECT_EQ(memo.IsVisible(h), desktop.IsVisible(h));
            EXPECT_EQ(memo.IsEnabled(h), desktop.IsEnabled(h));
            EXPECT_EQ(memo.IsIconic(h), desktop.IsIconic(h));
            EXPECT_EQ(memo.IsZoomed(h), desktop.IsZoomed(h));
            EXPECT_EQ(memo.WindowTextLength(h) > 0, desktop.WindowTextLength(h) > 0);
        }
    }
}

TEST(MemoDesktopTest, KeepsAHandfulOfWindowsAndLetsTheRestThrough) {
    AskedDesktop desktop;
    std::vector<WindowHandle> windows;
    for (int i = 0; i < 100; ++i) windows.push_back(desktop.AddWindow({}));
    platform::MemoDesktop memo(desktop);
    const platform::MemoDesktop::Decision decide(memo);
    // The decision's own window first, then a walk over many others, as
    // the pruning of the handled-window list does.
    memo.IsZoomed(windows[0]);
    for (const WindowHandle w : windows) memo.IsWindow(w);
    for (const WindowHandle w : windows) memo.IsWindow(w);
    memo.IsZoomed(windows[0]);
    // The first windows are kept; the walk's later ones are asked each time.
    const auto repeated = desktop.Repeated();
    EXPECT_EQ(std::ranges::count(repeated, WindowHandle{windows[0]},
                                 &AskedDesktop::Question::second),
              0);
    EXPECT_EQ(std::ranges::count(repeated, WindowHandle{windows[99]},
                                 &AskedDesktop::Question::second),
              1);
    EXPECT_GT(repeated.size(), 80u);
}

class MainFormAsksOnceTest : public ::testing::Test {
protected:
    MainFormAsksOnceTest()
        : form(platform, parts.Refs(), slots, L""), editor(platform, editorWindow, slots, L"") {
        desktop.AddMonitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040});
        form.AttachEditor(&editor);
        form.Hook.InstallWinEventHook();
        editor.MLeft[0] = 10;
        editor.MTop[0] = 20;
        editor.MWidth[0] = 800;
        editor.MHeight[0] = 600;
        parts.PPChange.SetChecked(true);
    }
    ~MainFormAsksOnceTest() override { form.Hook.RemoveWinEventHook(); }

    AskedDesktop desktop;
    platform::fake::FakeSystem system{desktop};
    platform::Screen screen{desktop};
    platform::Platform platform{desktop, screen, system};
    testing::FakeMainFormComponents parts;
    testing::FakeEditorWindow editorWindow;
    ui::SlotTable slots;
    ui::TmainForm form;
    ui::TMaxConfigForm editor;
};

TEST_F(MainFormAsksOnceTest, ACreateEventAndAnAlwaysModeTickAskEachQuestionOnce) {
    // A control's event, so the step climbs to its window first.
    const WindowHandle w = desktop.AddWindow({.title = L"Untitled - Editor"});
    const WindowHandle control =
        desktop.AddWindow({.parent = w, .style = kWsChild, .title = L"", .className = L"Button"});
    desktop.Fire(kEventObjectCreate, control);
    EXPECT_EQ(desktop.Calls(), (std::vector{WindowCall::Show(w, kSwShowMaximized),
                                            WindowCall::Move(w, 10, 20, 800, 600)}));
    // Asked again only once the maximize was posted: is it maximized yet?
    EXPECT_EQ(desktop.Repeated(), (std::vector<AskedDesktop::Question>{{"style", w}}));
    // The state of a window that is no child, and whether it has a title
    // once its title was read, come from answers the decision has already.
    const auto stateQuestions = [&] {
        return std::ranges::count_if(desktop.asked, [](const AskedDesktop::Question& q) {
            return q.first == "zoomed" || q.first == "iconic" || q.first == "enabled" ||
                   q.first == "visible" || q.first == "length";
        });
    };
    EXPECT_EQ(stateQuestions(), 0);

    parts.PPAlways.SetChecked(true);
    desktop.SetForeground(w);
    desktop.ClearCalls();
    desktop.asked.clear();
    form.TimerTimer();
    EXPECT_EQ(desktop.Calls(), (std::vector{WindowCall::Move(w, 10, 20, 800, 600)}));
    EXPECT_EQ(desktop.Repeated(), std::vector<AskedDesktop::Question>{});
    EXPECT_EQ(stateQuestions(), 0);
}

}  // namespace
}  // namespace pelnora
