// When a set that learns of no removals (Wine sends no destroy events)
// drops its dead entries: once it has doubled since it was last pruned. Each
// addition then costs constant time on average, and the set stays below
// twice its live entries rounded up to a power of two (or kMinSize).
//
// The rounding keeps the sizes the set can reach to a few: without it the
// largest size crept up over many bursts of windows (the threshold taking
// whatever twice the live count was at each pruning), and the heap grew with
// each new record; with it the set reaches its largest size in the first
// bursts and the heap stops growing there.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>

namespace pelnora {

class PruneWhenDoubled {
public:
    static constexpr std::size_t kMinSize = 16;

    // Erases the entries for which dead(entry) holds, if it is time to.
    template <typename Set, typename Dead>
    void Prune(Set& set, Dead&& dead) {
        if (set.size() < at_) return;
        std::erase_if(set, dead);
        at_ = std::max(kMinSize, std::bit_ceil(2 * set.size()));
    }
    void Reset() { at_ = kMinSize; }

private:
    std::size_t at_ = kMinSize;
};

}  // namespace pelnora
