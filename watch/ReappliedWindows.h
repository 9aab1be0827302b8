// The windows pelnora maximized whose rule asks it to maximize them once
// more (Reapply) should their own program restore them within the period:
// each is kept until its period ends, it is maximized again, or the user
// has touched the desktop since the maximize.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Desktop.h"
#include "rules/Rules.h"

namespace pelnora::watch {

struct ReappliedWindow {
    platform::WindowHandle window = 0;
    std::uint64_t maximizedMs = 0;
    std::uint64_t untilMs = 0;
    // The rules' answer of the first maximize: the same monitor and the
    // same custom size the second time.
    rules::RuleAnswer rule;
};

class ReappliedWindows {
public:
    void Watch(ReappliedWindow entry) {
        Drop(entry.window);
        entries_.push_back(std::move(entry));
    }
    bool Any() const { return !entries_.empty(); }
    std::size_t Count() const { return entries_.size(); }
    void Drop(platform::WindowHandle h) {
        std::erase_if(entries_, [h](const ReappliedWindow& e) { return e.window == h; });
    }
    void Clear() { entries_.clear(); }
    std::vector<ReappliedWindow>& Entries() { return entries_; }

private:
    std::vector<ReappliedWindow> entries_;
};

}  // namespace pelnora::watch
