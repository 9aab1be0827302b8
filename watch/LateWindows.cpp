#include "watch/LateWindows.h"

namespace pelnora::watch {

std::vector<platform::WindowHandle> LateWindows::StillWaiting(std::uint64_t tick) {
    std::vector<platform::WindowHandle> waiting;
    std::erase_if(since_, [&](const auto& entry) {
        if (tick - entry.second > kWaitTicks) return true;
        waiting.push_back(entry.first);
        return false;
    });
    return waiting;
}

}  // namespace pelnora::watch
