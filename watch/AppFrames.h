// Store (UWP) apps' frames. The top-level window of every store app
// (Calculator, Settings, the Store) is a frame of class
// ApplicationFrameWindow that belongs to ApplicationFrameHost.exe; the app's
// own window, of class Windows.UI.Core.CoreWindow and of the app's process,
// is put into it as a child, often after the frame was made. So the rules
// and the log take the program of a frame from that child (as comparable
// tools do), and a frame without it, while a rule asks for the program,
// waits a little for its app.
//
// Microsoft documents the parts pelnora builds on, not the frame itself:
// "CoreWindow Class" (learn.microsoft.com/uwp/api/windows.ui.core.corewindow)
// and "ICoreWindowInterop::get_WindowHandle" (the CoreWindow is an HWND of
// the app), "GetWindowThreadProcessId" (a window belongs to the process that
// made it, whatever its parent), "FindWindowExW" (direct children only, the
// class without regard to case). The frame's class and that of the child
// are what Windows 10 and 11 show, and what comparable tools look for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Desktop.h"
#include "watch/FollowUp.h"

namespace pelnora::watch {

inline constexpr wchar_t kAppFrameClass[] = L"ApplicationFrameWindow";
inline constexpr wchar_t kAppWindowClass[] = L"Windows.UI.Core.CoreWindow";

// Whether a window of this class (as GetClassName gave it) is a store
// app's frame.
inline bool IsAppFrame(std::wstring_view className) { return className == kAppFrameClass; }

// What the search for a frame's app found.
enum class AppLookup {
    NotAFrame,  // not a frame, or nothing looked for
    Found,      // the frame holds its app's window
    Missing,    // a frame without it (yet)
};

// What a frame without its app does when a rule asks for its program.
enum class FrameWait {
    Waits,   // it waits (again) for its app
    TimeUp,  // its time is up now: decided with the frame's own program
    Over,    // it waited before, or too many wait: decided without waiting
};

// The frames that wait for their app: from the first decision that found
// the frame without it, for at most kWaitTicks of the 500 ms tick. A frame
// is decided when its app's window is there (its create event, which is one
// in the frame, or the tick that finds it) or when the time is up. A frame
// whose wait ended is remembered, so that it does not wait twice; the list
// holds at most kMaxFrames (those that ended leave first; when all of them
// still wait, a new frame does not).
class WaitingFrames final : public FollowUpList {
public:
    // 5 s: the frame is decided at the tenth tick after the one before its
    // first wait, between 4.5 and 5 s after it.
    static constexpr std::uint64_t kWaitTicks = 10;
    static constexpr std::size_t kMaxFrames = 64;

    // A decision found the frame without its app at this tick: it is added
    // unless it waited before; whether it (still) waits.
    FrameWait Add(platform::WindowHandle frame, std::uint64_t tick);
    // Whether the frame waits for its app (also one whose time is up and
    // that is not decided yet).
    bool Contains(platform::WindowHandle frame) const;
    // The frame leaves the list (decided with its app, or gone).
    void Remove(platform::WindowHandle frame) override;
    void Clear() override { entries_.clear(); }
    // Whether no frame waits (those whose wait ended are only remembered).
    bool Empty() const override;
    std::size_t Count() const override;

    struct Look {
        platform::WindowHandle frame;
        bool timeUp;
    };
    // The frames that wait at this tick, each with whether its time is up;
    // they wait on until removed or their wait is ended.
    std::vector<Look> Due(std::uint64_t tick);
    // The tick decided the frame whose time was up: it waits no more.
    void EndWait(platform::WindowHandle frame);

private:
    enum class State { Waiting, TimeUp, Ended };
    struct Entry {
        platform::WindowHandle frame;
        std::uint64_t since;
        State state;
    };
    Entry* Find(platform::WindowHandle frame);
    const Entry* Find(platform::WindowHandle frame) const;

    // In the order they began to wait.
    std::vector<Entry> entries_;
};

}  // namespace pelnora::watch
