// The windows pelnora maximized whose rule asks it to maximize them once
// more (Reapply) should their own program restore them within the period:
// each is kept until its period ends, it is maximized again, or the user
// has touched the desktop since the maximize.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/Desktop.h"
#include "rules/Rules.h"
#include "watch/FollowUp.h"

namespace pelnora::watch {

struct ReappliedWindow {
    platform::WindowHandle window = 0;
    std::uint64_t maximizedMs = 0;
    std::uint64_t untilMs = 0;
    // The rules' answer of the first maximize: the same monitor and the
    // same custom size the second time.
    rules::RuleAnswer rule;
};

class ReappliedWindows final : public FollowUpList {
public:
    // Replaces what was kept of the same window.
    void Add(ReappliedWindow entry) {
        Remove(entry.window);
        entries_.push_back(std::move(entry));
    }
    void Remove(platform::WindowHandle h) override {
        std::erase_if(entries_, [h](const ReappliedWindow& e) { return e.window == h; });
    }
    void Clear() override { entries_.clear(); }
    bool Empty() const override { return entries_.empty(); }
    std::size_t Count() const override { return entries_.size(); }

    // The windows still within their period at nowMs, each looked at every
    // tick until removed; those past it leave.
    std::vector<ReappliedWindow> Due(std::uint64_t nowMs) {
        std::erase_if(entries_, [nowMs](const ReappliedWindow& e) { return nowMs > e.untilMs; });
        return entries_;
    }

private:
    std::vector<ReappliedWindow> entries_;
};

}  // namespace pelnora::watch
