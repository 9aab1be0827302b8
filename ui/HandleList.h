// The handled-window list: handle texts of the windows the watcher has
// maximized, in the order they were added, each at most once.
#pragma once

#include <string>
#include <vector>

#include "platform/Desktop.h"

namespace pelnora::ui {

class HandleList {
public:
    // The handle as an unsigned decimal number, never with a sign.
    static std::wstring HandleText(platform::WindowHandle h);

    // Position of the first item equal to the text, or -1.
    int IndexOf(const std::wstring& text) const;
    void Add(const std::wstring& text) { items_.push_back(text); }
    void Delete(int index);
    void Clear() {
        items_.clear();
        pruneAt_ = kMinPruneSize;
    }
    // Drops the entries whose window no longer exists: where the desktop
    // delivers no destroy events, this is what those events would have done.
    void DropVanished(platform::Desktop& desktop);
    // The same, but only once the list has doubled since it was last pruned,
    // so that each addition costs constant time on average and the list
    // stays below twice the windows that still exist (or kMinPruneSize).
    void DropVanishedWhenGrown(platform::Desktop& desktop);

    static constexpr std::size_t kMinPruneSize = 16;

    const std::vector<std::wstring>& Items() const { return items_; }
    std::size_t Count() const { return items_.size(); }

private:
    std::vector<std::wstring> items_;
    std::size_t pruneAt_ = kMinPruneSize;
};

}  // namespace pelnora::ui
