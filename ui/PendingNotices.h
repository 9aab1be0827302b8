// The notices told before the tray icon can show them (at logon the
// taskbar may come seconds after pelnora): kept in order, the first
// kMaxPending of them, and shown once the icon is there.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace pelnora::ui {

class PendingNotices {
public:
    // A program told about counts as told: its notice must not be lost to
    // the next one. Beyond this many, later ones are dropped.
    static constexpr std::size_t kMaxPending = 8;

    void Add(std::wstring text) {
        if (pending_.size() < kMaxPending) pending_.push_back(std::move(text));
    }
    bool Any() const { return !pending_.empty(); }
    // All of them, oldest first; none are left.
    std::vector<std::wstring> TakeAll() {
        std::vector<std::wstring> all(std::make_move_iterator(pending_.begin()),
                                      std::make_move_iterator(pending_.end()));
        pending_.clear();
        return all;
    }

private:
    std::deque<std::wstring> pending_;
};

}  // namespace pelnora::ui
