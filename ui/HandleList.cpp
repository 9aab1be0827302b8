/*
 * Keeps window handles as decimal text and prunes entries whose windows are gone, parsing the text
 * back to ask the desktop.
 */
#include "ui/HandleList.h"

#include <algorithm>
#include <cwchar>

namespace pelnora::ui {

std::wstring HandleList::HandleText(platform::WindowHandle h) {
    return std::to_wstring(static_cast<unsigned long long>(h));
}

int HandleList::IndexOf(const std::wstring& text) const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i] == text) return static_cast<int>(i);
    }
    return -1;
}

void HandleList::Delete(int index) {
    // IndexOf's -1 for a missing text is ignored here, so its result can be passed straight in.
    if (index >= 0 && static_cast<std::size_t>(index) < items_.size()) {
        items_.erase(items_.begin() + index);
    }
}

void HandleList::DropVanished(platform::Desktop& desktop) {
    std::erase_if(items_, [&](const std::wstring& text) {
        const auto value = std::wcstoull(text.c_str(), nullptr, 10);
        return !desktop.IsWindow(static_cast<platform::WindowHandle>(value));
    });
}

void HandleList::DropVanishedWhenGrown(platform::Desktop& desktop) {
    if (items_.size() < pruneAt_) return;
    DropVanished(desktop);
    // With 5 left the next prune waits for 16 entries; with 20 left, for 40.
    pruneAt_ = std::max(kMinPruneSize, 2 * items_.size());
}

}  // namespace pelnora::ui
