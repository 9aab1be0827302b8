/*
 * Moves each frame through three states: Add enters it as Waiting, Due turns it to TimeUp once its
 * ticks have run out, and Add or EndWait then makes it Ended. Ended entries stay in the list only
 * to refuse a second wait, so Contains, Empty and Count pass over them, until Remove, Clear or the
 * need for room drops them.
 */
#include "watch/AppFrames.h"

#include <algorithm>

namespace pelnora::watch {

WaitingFrames::Entry* WaitingFrames::Find(platform::WindowHandle frame) {
    const auto it = std::ranges::find(entries_, frame, &Entry::frame);
    return it == entries_.end() ? nullptr : &*it;
}

const WaitingFrames::Entry* WaitingFrames::Find(platform::WindowHandle frame) const {
    const auto it = std::ranges::find(entries_, frame, &Entry::frame);
    return it == entries_.end() ? nullptr : &*it;
}

FrameWait WaitingFrames::Add(platform::WindowHandle frame, std::uint64_t tick) {
    if (Entry* entry = Find(frame)) {
        switch (entry->state) {
            case State::Waiting:
                return FrameWait::Waits;
            case State::TimeUp:
                // TimeUp is answered once: this call ends the wait, and the next one for the same
                // frame gets Over.
                entry->state = State::Ended;
                return FrameWait::TimeUp;
            case State::Ended:
                return FrameWait::Over;
        }
    }
    if (entries_.size() >= kMaxFrames) {
        // The oldest that waits no more makes room; when every one still
        // waits, this frame is decided at once.
        const auto ended = std::ranges::find(entries_, State::Ended, &Entry::state);
        if (ended == entries_.end()) return FrameWait::Over;
        entries_.erase(ended);
    }
    entries_.push_back({frame, tick, State::Waiting});
    return FrameWait::Waits;
}

bool WaitingFrames::Contains(platform::WindowHandle frame) const {
    const Entry* entry = Find(frame);
    return entry != nullptr && entry->state != State::Ended;
}

bool WaitingFrames::Empty() const {
    return std::ranges::none_of(entries_, [](const Entry& e) { return e.state != State::Ended; });
}

std::size_t WaitingFrames::Count() const {
    return static_cast<std::size_t>(
        std::ranges::count_if(entries_, [](const Entry& e) { return e.state != State::Ended; }));
}

void WaitingFrames::Remove(platform::WindowHandle frame) {
    std::erase_if(entries_, [frame](const Entry& e) { return e.frame == frame; });
}

std::vector<WaitingFrames::Look> WaitingFrames::Due(std::uint64_t tick) {
    std::vector<Look> looks;
    for (Entry& entry : entries_) {
        if (entry.state == State::Ended) continue;
        // Added at tick 100, a frame is still Waiting at 109 and becomes TimeUp at 110, since 110
        // - 100 = 10.
        if (tick - entry.since >= kWaitTicks) entry.state = State::TimeUp;
        looks.push_back({entry.frame, entry.state == State::TimeUp});
    }
    return looks;
}

void WaitingFrames::EndWait(platform::WindowHandle frame) {
    // Only TimeUp moves on: a frame still Waiting keeps its wait, and one no longer listed is not
    // added back.
    if (Entry* entry = Find(frame); entry != nullptr && entry->state == State::TimeUp)
        entry->state = State::Ended;
}

}  // namespace pelnora::watch
