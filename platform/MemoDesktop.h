// A desktop that, during one decision about windows, asks the system each
// question about a window once. Every question about another program's
// window is a round trip to the window system (under Wine a server request),
// and the window tests ask some of them several times: IsTargetWindow
// repeats IsNormalWindow, the identity step reads the title again. None of
// them changes anything, so one answer serves the whole decision; a posted
// change to a window forgets what was known of it. The state questions
// (enabled, minimized, maximized, and visible for a window the style shows
// hidden, or one whose parent is the desktop) are read off the one style.
// Outside a decision every call goes straight through.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Desktop.h"

namespace pelnora::platform {

class MemoDesktop final : public Desktop {
public:
    explicit MemoDesktop(Desktop& inner) : inner_(inner) {}

    // Answers are kept from construction to destruction; decisions may
    // nest, and the outermost one ends the keeping.
    class Scope {
    public:
        explicit Scope(MemoDesktop& memo) : memo_(memo) { ++memo_.depth_; }
        ~Scope() {
            if (--memo_.depth_ == 0) memo_.known_.clear();
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        MemoDesktop& memo_;
    };

    std::wstring WindowText(WindowHandle h) override;
    std::wstring WholeWindowText(WindowHandle h) override;
    int WindowTextLength(WindowHandle h) override;
    std::wstring ClassName(WindowHandle h) override;
    bool IsWindow(WindowHandle h) override;
    bool IsVisible(WindowHandle h) override;
    bool IsEnabled(WindowHandle h) override;
    bool IsIconic(WindowHandle h) override;
    bool IsZoomed(WindowHandle h) override;
    std::uint32_t Style(WindowHandle h) override;
    WindowHandle Parent(WindowHandle h) override;
    WindowHandle ParentOfChild(WindowHandle h) override;
    bool IsTopLevel(WindowHandle h) override;
    WindowHandle Owner(WindowHandle h) override;
    // Not kept: asked once per decision, for a store app's frame only.
    WindowHandle FindChild(WindowHandle parent, const std::wstring& className) override {
        return inner_.FindChild(parent, className);
    }
    bool WindowRect(WindowHandle h, Rect& out) override;
    void ShowWindowAsync(WindowHandle h, int command) override;
    void MoveWindowAsync(WindowHandle h, int left, int top, int width, int height) override;
    // Not kept: the answers change as the window's program reads messages.
    bool ChangePending(WindowHandle h) override { return inner_.ChangePending(h); }
    bool IsHung(WindowHandle h) override { return inner_.IsHung(h); }
    bool IsCloaked(WindowHandle h) override { return inner_.IsCloaked(h); }
    WindowHandle ForegroundWindow() override { return inner_.ForegroundWindow(); }
    int SystemMetric(Metric m) override { return inner_.SystemMetric(m); }
    bool CursorPos(Point& out) override { return inner_.CursorPos(out); }
    std::uint64_t TickCountMs() override { return inner_.TickCountMs(); }
    std::optional<std::uint32_t> LastInputTickMs() override { return inner_.LastInputTickMs(); }
    std::vector<MonitorInfo> EnumMonitors() override { return inner_.EnumMonitors(); }
    MonitorId MonitorFromPoint(Point p) override { return inner_.MonitorFromPoint(p); }
    MonitorId MonitorFromWindow(WindowHandle h) override { return inner_.MonitorFromWindow(h); }
    HookId SetWinEventHook(WinEventSink& sink) override { return inner_.SetWinEventHook(sink); }
    void UnhookWinEvent(HookId hook) override { inner_.UnhookWinEvent(hook); }

private:
    // What is known of one window in the current decision.
    struct Known {
        WindowHandle window = 0;
        std::optional<std::wstring> text;
        std::optional<int> textLength;
        std::optional<std::wstring> className;
        std::optional<bool> isWindow, visible, topLevel;
        std::optional<std::uint32_t> style;
        std::optional<WindowHandle> parent, parentOfChild, owner;
        std::optional<Rect> rect;  // only a successful GetWindowRect
    };

    // The window's record while a decision runs, else nullptr.
    Known* Find(WindowHandle h);
    // The kept answer, asked for once.
    template <typename T, typename Ask>
    T Memo(WindowHandle h, std::optional<T> Known::*field, Ask ask);
    void Forget(WindowHandle h);
    // The window's style while a decision keeps the window, else nothing.
    std::optional<std::uint32_t> KeptStyle(WindowHandle h);

    Desktop& inner_;
    int depth_ = 0;
    // A decision reads a handful of windows (the event's control, its
    // parents, the window, its owner): a short list is the cheapest map.
    // Beyond kMaxKnown windows questions go straight through, so a decision
    // that also walks the handled-window list (whose pruning asks each entry
    // once) keeps neither time per question nor memory growing with it.
    static constexpr std::size_t kMaxKnown = 8;
    std::vector<Known> known_;
};

}  // namespace pelnora::platform
