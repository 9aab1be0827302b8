// What the always mode keeps from one tick to the next about the window in
// front. A window that stays in front keeps its class and program, which
// cannot change while it lives, so they are asked once. And once a tick has
// moved it to its slot, the next tick that finds it maximized at that
// rectangle, with the slot, the monitor list and the rules as they were, has
// nothing to post: the move would put it where it is.
//
// Kept only while the same window is in front at every tick: another window
// in front, a destroy event, a tick that finds it gone, and any tick that
// stops early (a switch off, the window left alone by a key) drop it all, so
// a handle the system gives to a new window later finds nothing kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/Desktop.h"
#include "platform/Ui.h"
#include "watch/FollowUp.h"

namespace pelnora::watch {

class KeptWindow final : public FollowUpList {
public:
    // What does not change while the window lives.
    struct Identity {
        std::wstring className;  // cleaned
        // The program's file name, once the rules have looked it up.
        std::optional<std::wstring> program = std::nullopt;
    };
    // Where the last tick moved it, and what that move depended on.
    struct Placement {
        platform::Bounds slot;  // the rectangle it was moved to
        int monitor = 0;        // its monitor's index in the screen's list
        // Whether the window was found on that monitor at the slot: a slot
        // reaching mostly onto another monitor gives it that one's slot.
        bool monitorConfirmed = false;
        // Its cleaned title, kept only where the rules or the exclusion
        // table read it.
        std::optional<std::wstring> title;
        int rules = 0;             // RuleBook::Version
        std::uint64_t screen = 0;  // Screen::Version
    };

    // The window in front now: what was kept of another one goes.
    void Add(platform::WindowHandle h) {
        if (h == window_) return;
        Clear();
        window_ = h;
    }
    // A window gone: nothing kept of it may serve the next one of its handle.
    void Remove(platform::WindowHandle h) override {
        if (h == window_) Clear();
    }
    void Clear() override {
        window_ = 0;
        identity.reset();
        placement.reset();
    }
    bool Empty() const override { return window_ == 0; }
    std::size_t Count() const override { return Empty() ? 0 : 1; }
    platform::WindowHandle Window() const { return window_; }

    std::optional<Identity> identity;
    std::optional<Placement> placement;

private:
    platform::WindowHandle window_ = 0;
};

}  // namespace pelnora::watch
