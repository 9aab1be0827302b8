// Every window pelnora still owes something after its first decision, in
// one owner: one list per kind, each with the face of FollowUp.h. A window
// leaves them all at once (its destroy event, a key, a window found gone)
// and everything goes at once (停止 and resume), so no kind can be
// forgotten where another is.
//
// A new kind is a class with that face, a value of FollowUpKind, its place
// in the tuple (in the enumeration's order) and its row in the watcher's
// table of duties (which timer drives it and what is done when it is due).
#pragma once

#include <array>
#include <cstddef>
#include <tuple>

#include "platform/Desktop.h"
#include "watch/AppFrames.h"
#include "watch/DelayedWindows.h"
#include "watch/FollowUp.h"
#include "watch/KeptWindow.h"
#include "watch/LateWindows.h"
#include "watch/MovedWindows.h"
#include "watch/ReappliedWindows.h"
#include "watch/SlotMoves.h"

namespace pelnora::watch {

enum class FollowUpKind {
    Late,        // hidden or untitled at its create event (LateWindows)
    AppFrame,    // a store app's frame that waits for its app
    Delay,       // waits for its rule's Delay
    SlotMove,    // maximized, its move to the slot waits until it shows so
    Reapply,     // within its rule's Reapply period
    MovedLook,   // moved onto another monitor, looked at once
    AlwaysKept,  // the always mode's window in front
    Count        // not a kind: the number of them
};
inline constexpr std::size_t kFollowUpKindCount = static_cast<std::size_t>(FollowUpKind::Count);

class FollowUps {
public:
    FollowUps()
        : all_(std::apply(
              [](auto&... list) { return std::array<FollowUpList*, kFollowUpKindCount>{&list...}; },
              lists_)) {}
    FollowUps(const FollowUps&) = delete;
    FollowUps& operator=(const FollowUps&) = delete;

    // One kind's list, by its class.
    template <typename List>
    List& Get() {
        return std::get<List>(lists_);
    }
    template <typename List>
    const List& Get() const {
        return std::get<List>(lists_);
    }
    FollowUpList& Of(FollowUpKind kind) { return *all_[static_cast<std::size_t>(kind)]; }
    const FollowUpList& Of(FollowUpKind kind) const {
        return *all_[static_cast<std::size_t>(kind)];
    }

    // Nothing more is owed to the window: it is gone, or the user decided.
    void Forget(platform::WindowHandle h) {
        for (FollowUpList* list : all_) list->Remove(h);
    }
    // Nothing more is owed to any window.
    void Clear() {
        for (FollowUpList* list : all_) list->Clear();
    }

private:
    // In the order of FollowUpKind.
    std::tuple<LateWindows, WaitingFrames, DelayedWindows, SlotMoves, ReappliedWindows,
               MovedWindows, KeptWindow>
        lists_;
    static_assert(std::tuple_size_v<decltype(lists_)> == kFollowUpKindCount,
                  "a follow-up kind without its list, or a list without its kind");
    std::array<FollowUpList*, kFollowUpKindCount> all_;
};

}  // namespace pelnora::watch
