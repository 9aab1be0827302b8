#include "slots/MonitorIdentity.h"

#include <array>

namespace pelnora::slots {

using platform::MonitorInfo;

namespace {

bool SameSize(const platform::Rect& a, const platform::Rect& b) {
    return a.Width() == b.Width() && a.Height() == b.Height();
}

bool SameName(const MonitorInfo& m, const MonitorIdentity& s) {
    return !m.interfaceName.empty() && m.interfaceName == s.interfaceName;
}

bool SameModel(const MonitorInfo& m, const MonitorIdentity& s) {
    const std::wstring_view model = ModelOf(m.interfaceName);
    return !model.empty() && model == ModelOf(s.interfaceName);
}

using Test = bool (*)(const MonitorInfo&, const MonitorIdentity&);

// A model alone never pairs a slot with a monitor at another place: a
// second monitor of that model on another connection looks just the same,
// and the slot of one unplugged must not go to it.
constexpr std::array<Test, 4> kTests{
    [](const MonitorInfo& m, const MonitorIdentity& s) {
        return m.interfaceName == s.interfaceName && m.bounds == s.bounds;
    },
    [](const MonitorInfo& m, const MonitorIdentity& s) {
        return SameName(m, s) && SameSize(m.bounds, s.bounds);
    },
    [](const MonitorInfo& m, const MonitorIdentity& s) {
        return SameModel(m, s) && m.bounds == s.bounds;
    },
    [](const MonitorInfo& m, const MonitorIdentity& s) { return SameName(m, s); },
};

}  // namespace

MonitorIdentity IdentityOf(const MonitorInfo& monitor) {
    return {monitor.interfaceName, monitor.bounds};
}

std::wstring_view ModelOf(std::wstring_view interfaceName) {
    const std::size_t first = interfaceName.find(L'#');
    if (first == std::wstring_view::npos) return {};
    const std::size_t second = interfaceName.find(L'#', first + 1);
    if (second == std::wstring_view::npos) return {};
    return interfaceName.substr(first + 1, second - first - 1);
}

std::vector<int> MatchIdentities(const std::vector<MonitorInfo>& monitors,
                                 std::span<const std::optional<MonitorIdentity>> stored) {
    std::vector<int> owner(monitors.size(), -1);
    std::vector<bool> taken(stored.size(), false);
    // The only free candidate of one side under a test, or -1 for none or
    // several.
    const auto onlyStored = [&](const Test& test, std::size_t m) {
        int found = -1;
        for (std::size_t s = 0; s < stored.size(); ++s) {
            if (taken[s] || !stored[s] || !test(monitors[m], *stored[s])) continue;
            if (found >= 0) return -1;
            found = static_cast<int>(s);
        }
        return found;
    };
    const auto onlyMonitor = [&](const Test& test, std::size_t s) {
        int found = -1;
        for (std::size_t m = 0; m < monitors.size(); ++m) {
            if (owner[m] >= 0 || !test(monitors[m], *stored[s])) continue;
            if (found >= 0) return -1;
            found = static_cast<int>(m);
        }
        return found;
    };
    // A pair taken removes candidates, which may settle an ambiguity at a
    // surer test: after every pair the tests start again from the first.
    bool matched = true;
    while (matched) {
        matched = false;
        for (const Test test : kTests) {
            for (std::size_t m = 0; m < monitors.size() && !matched; ++m) {
                if (owner[m] >= 0) continue;
                const int s = onlyStored(test, m);
                if (s < 0 || onlyMonitor(test, static_cast<std::size_t>(s)) != static_cast<int>(m))
                    continue;
                owner[m] = s;
                taken[static_cast<std::size_t>(s)] = true;
                matched = true;
            }
            if (matched) break;
        }
    }
    return owner;
}

}  // namespace pelnora::slots
