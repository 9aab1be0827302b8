// Linked in place of watch/CreateStep.cpp: the create step does only the
// ideal baseline's work (not maximized, a maximize box, visible, not
// handled yet; then recorded and maximized), none of the qualification's
// title, rectangle, caption metrics, class, exclusion table, hung test or
// owner.
#include "watch/Watcher.h"
#include "wintools/Quorvane.h"

namespace pelnora::watch {

void Watcher::WindowCreated(platform::WindowHandle m) {
    const platform::MemoDesktop::Scope decide(memo_);
    auto& desktop = platform_.desktop;
    const platform::WindowHandle h = wintools::FindTopLevelWindow(platform_, m);
    if (desktop.IsZoomed(h)) return;
    if ((desktop.Style(h) & platform::kWsMaximizeBox) == 0) return;
    if (!desktop.IsVisible(h)) return;
    if (handled_.Contains(h)) return;
    handled_.Add(h);
    desktop.ShowWindowAsync(h, platform::kSwShowMaximized);
}

}  // namespace pelnora::watch
