/*
 * Plays a desktop in memory: windows by handle, monitors, hooks and a record of the changes asked
 * for. Questions such as IsZoomed go through Asked, which counts them in total and per window,
 * while internal look-ups use Find and leave the counts alone. Asynchronous changes meet in Post,
 * which records them and then either runs Apply at once or queues them until SetAnswering lets the
 * window answer. Apply updates flags and rectangles and may note a DPI change, which the next
 * maximize uses up. Changing a window fires no event by itself; Fire does that when called.
 */
#include "platform/fake/FakeDesktop.h"

#include <algorithm>
#include <cwctype>
#include <limits>
#include <stdexcept>

namespace pelnora::platform::fake {

namespace {

// The last character of the buffer is taken by the terminating NUL.
constexpr std::size_t kTextChars = kTextBufferChars - 1;
// Windows parks minimized windows at this coordinate, far off the usual monitors.
constexpr std::int32_t kParked = -32000;
// The size of a minimized window's caption at its parking place.
constexpr std::int32_t kMinimizedWidth = 160;
constexpr std::int32_t kMinimizedHeight = 28;

// What a read into a buffer of 260 characters gives back.
std::wstring BufferRead(const std::wstring& text) {
    // Without a NUL, find gives npos, the largest size, and the buffer limit wins.
    return text.substr(0, std::min(text.find(L'\0'), kTextChars));
}

// Holds a 64-bit sum at the 32-bit limits, so an extreme position plus a size does not wrap round
// to the other side.
std::int32_t Clamp32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::int64_t OverlapArea(const Rect& a, const Rect& b) {
    // Widened before subtracting, because edges far apart can differ by more than 32 bits hold.
    // Rectangles that merely touch have width or height 0 and count as no overlap.
    const std::int64_t w = std::int64_t{std::min(a.right, b.right)} - std::max(a.left, b.left);
    const std::int64_t h = std::int64_t{std::min(a.bottom, b.bottom)} - std::max(a.top, b.top);
    return (w > 0 && h > 0) ? w * h : 0;
}

// Squared distance between two rectangles that do not overlap.
std::int64_t GapSquared(const Rect& a, const Rect& b) {
    // At most one of the two differences is positive for well-formed rectangles, and 0 stands when
    // they share a stretch of this axis. A right edge at 100 and a left edge at 130 give 30, so
    // side by side the result is 900.
    const std::int64_t dx =
        std::max<std::int64_t>({0, std::int64_t{b.left} - a.right, std::int64_t{a.left} - b.right});
    const std::int64_t dy =
        std::max<std::int64_t>({0, std::int64_t{b.top} - a.bottom, std::int64_t{a.top} - b.bottom});
    return dx * dx + dy * dy;
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const WindowCall& call) {
    if (call.kind == WindowCall::Kind::Show) {
        return os << "ShowWindowAsync(" << call.window << ", " << call.command << ")";
    }
    return os << "MoveWindowAsync(" << call.window << ", " << call.left << ", " << call.top << ", "
              << call.width << ", " << call.height << ")";
}

// Metrics not listed here read as 0 through SystemMetric. The frame sizes decide how far a
// maximized window reaches past the work area.
FakeDesktop::FakeDesktop()
    : metrics_{
          {Metric::CxSize, 18}, {Metric::CySize, 18}, {Metric::CxFrame, 4}, {Metric::CyFrame, 4}} {}

// A handle of 0 asks for one to be chosen: candidates go up in steps of 0x10 and skip handles that
// tests picked themselves. A chosen handle that is already in use throws and leaves the windows as
// they were.
WindowHandle FakeDesktop::AddWindow(FakeWindow w) {
    if (w.handle == 0) {
        while (windows_.count(nextHandle_) != 0) nextHandle_ += 0x10;
        w.handle = nextHandle_;
        nextHandle_ += 0x10;
    } else if (windows_.count(w.handle) != 0) {
        throw std::logic_error("FakeDesktop::AddWindow: handle already names a window");
    }
    // Both are copied out before w is moved from.
    const WindowHandle h = w.handle;
    const Rect rect = w.rect;
    windows_[h] = Entry{std::move(w), rect, {}};
    return h;
}

FakeDesktop::Entry* FakeDesktop::Find(WindowHandle h) {
    const auto it = windows_.find(h);
    return it == windows_.end() ? nullptr : &it->second;
}

FakeWindow* FakeDesktop::Window(WindowHandle h) {
    Entry* e = Find(h);
    return e ? &e->window : nullptr;
}

void FakeDesktop::DestroyWindow(WindowHandle h) {
    const auto it = windows_.find(h);
    if (it == windows_.end()) return;
    // The counts outlive the window, so CountsOf can still tell what was asked about it.
    countsOfGone_[h] = it->second.counts;
    windows_.erase(it);
    if (foreground_ == h) foreground_ = 0;
    // Children and owned windows go with it, as on a real desktop.
    std::vector<WindowHandle> dependents;
    for (const auto& [handle, e] : windows_) {
        if (e.window.parent == h || e.window.owner == h) dependents.push_back(handle);
    }
    // The handles are gathered first because each call erases from the map that the loop above
    // walks. The window itself is already gone by now, so windows that own each other do not
    // recurse for ever, and a dependent removed by an inner call is passed over at the top.
    for (const WindowHandle d : dependents) DestroyWindow(d);
}

MonitorId FakeDesktop::AddMonitor(Rect bounds, Rect workArea, std::wstring interfaceName) {
    const MonitorId id = nextMonitor_++;
    // The primary flag is only a placeholder here; EnumMonitors works it out for the list it
    // returns.
    monitors_.push_back(MonitorInfo{id, bounds, workArea, false, std::move(interfaceName)});
    return id;
}

// Monitors named in the order come first and the others follow in their present order; unknown ids
// are skipped. With monitors 1, 2, 3 and the order {3} the list becomes 3, 1, 2.
void FakeDesktop::ReorderMonitors(const std::vector<MonitorId>& order) {
    std::vector<MonitorInfo> reordered;
    for (const MonitorId id : order) {
        if (const MonitorInfo* m = Monitor(id)) reordered.push_back(*m);
    }
    for (const MonitorInfo& m : monitors_) {
        if (std::ranges::find(order, m.id) == order.end()) reordered.push_back(m);
    }
    monitors_ = std::move(reordered);
}

void FakeDesktop::RemoveMonitor(MonitorId id) {
    std::erase_if(monitors_, [id](const MonitorInfo& m) { return m.id == id; });
}

// The pointer leads into the vector, so adding, removing or reordering monitors can make it stale.
MonitorInfo* FakeDesktop::Monitor(MonitorId id) {
    for (auto& m : monitors_) {
        if (m.id == id) return &m;
    }
    return nullptr;
}

void FakeDesktop::Fire(std::uint32_t event, WindowHandle hwnd, std::int32_t idObject,
                       std::int32_t idChild) {
    // A copy: a callback may unhook while it runs.
    const auto hooks = hooks_;
    for (const auto& [id, sink] : hooks) {
        // Looked up again in the live map, so a hook removed by an earlier callback is not called.
        // One added during the round is not in the copy and waits for the next Fire.
        if (hooks_.count(id) != 0) sink->WinEventProc(id, event, hwnd, idObject, idChild, 0, 0);
    }
}

// The pointer to member picks which counter to raise, in the total and in the window's own counts.
// A handle that names no window is counted under countsOfGone_, even if it never named one, and
// the result is then null.
FakeDesktop::Entry* FakeDesktop::Asked(int DesktopCounts::*question, WindowHandle h) {
    ++(counts_.*question);
    Entry* e = Find(h);
    // Kept with the window, which is looked up anyway: a map of its own
    // would cost every question of every benchmark a second look-up.
    DesktopCounts& ofWindow = e != nullptr ? e->counts : countsOfGone_[h];
    ++(ofWindow.*question);
    return e;
}

DesktopCounts FakeDesktop::CountsOf(WindowHandle h) const {
    // A live window's own counts come first; the map of gone windows serves only handles that name
    // none.
    if (const auto it = windows_.find(h); it != windows_.end()) return it->second.counts;
    const auto it = countsOfGone_.find(h);
    return it == countsOfGone_.end() ? DesktopCounts{} : it->second;
}

void FakeDesktop::ResetCounts() {
    counts_ = {};
    countsOfGone_.clear();
    for (auto& [handle, e] : windows_) e.counts = {};
}

std::wstring FakeDesktop::WindowText(WindowHandle h) {
    const Entry* e = Asked(&DesktopCounts::windowText, h);
    return e ? BufferRead(e->window.title) : std::wstring{};
}

std::wstring FakeDesktop::WholeWindowText(WindowHandle h) {
    const Entry* e = Asked(&DesktopCounts::wholeWindowText, h);
    if (e == nullptr) return {};
    const std::wstring& title = e->window.title;
    // Cut at the first NUL or at the larger buffer's limit, whichever comes first.
    return title.substr(0, std::min(title.find(L'\0'), std::size_t{kWholeTextChars - 1}));
}

int FakeDesktop::WindowTextLength(WindowHandle h) {
    const Entry* e = Asked(&DesktopCounts::windowTextLength, h);
    // The stored length, uncut: a title of 300 characters gives 300 here although WindowText
    // returns fewer.
    return e ? static_cast<int>(e->window.title.size()) : 0;
}

std::wstring FakeDesktop::ClassName(WindowHandle h) {
    const Entry* e = Asked(&DesktopCounts::className, h);
    return e ? BufferRead(e->window.className) : std::wstring{};
}

bool FakeDesktop::IsWindow(WindowHandle h) { return Asked(&DesktopCounts::isWindow, h) != nullptr; }

bool FakeDesktop::IsVisible(WindowHandle h) {
    // Asked once for the count only. The walk below uses Find, so the windows above are not
    // charged with a question.
    Asked(&DesktopCounts::isVisible, h);
    // A window shows only while every window above it shows: the parent of
    // a child, the container of a window put into another; the bound guards
    // against a loop a test might build.
    for (std::size_t step = 0; step <= windows_.size(); ++step) {
        const Entry* e = Find(h);
        // A window above that no longer exists hides this one as well.
        if (e == nullptr || !e->window.visible) return false;
        const WindowHandle above =
            (e->window.style & kWsChild) != 0 ? e->window.parent : e->window.container;
        if (above == 0) return true;
        h = above;
    }
    return false;
}

bool FakeDesktop::IsEnabled(WindowHandle h) {
    const Entry* e = Asked(&DesktopCounts::isEnabled, h);
    return e && e->window.enabled;
}

bool FakeDesktop::IsIconic(WindowHandle h) {
    const Entry* e = Asked(&DesktopCounts::isIconic, h);
    return e && e->window.minimized;
}

bool FakeDesktop::IsZoomed(WindowHandle h) {
    const Entry* e = Asked(&DesktopCounts::isZoomed, h);
    return e && e->window.maximized;
}

std::uint32_t FakeDesktop::Style(WindowHandle h) {
    const Entry* e = Asked(&DesktopCounts::style, h);
    if (e == nullptr) return 0;
    const FakeWindow& w = e->window;
    // The state bits come from the flags alone. Bits a test left in the stored style are dropped
    // first, so the style cannot contradict IsVisible, IsEnabled, IsIconic or IsZoomed.
    std::uint32_t style = w.style & ~(kWsVisible | kWsDisabled | kWsMinimize | kWsMaximize);
    if (w.visible) style |= kWsVisible;
    if (!w.enabled) style |= kWsDisabled;
    if (w.minimized) style |= kWsMinimize;
    if (w.maximized) style |= kWsMaximize;
    return style;
}

WindowHandle FakeDesktop::Parent(WindowHandle h) {
    const Entry* e = Asked(&DesktopCounts::parent, h);
    if (e == nullptr) return 0;
    // GetParent names a pop-up's owner and a child's parent, and no window
    // for any other ("GetParent function" on Microsoft Learn).
    if ((e->window.style & kWsPopup) != 0) return e->window.owner;
    return (e->window.style & kWsChild) != 0 ? e->window.parent : 0;
}

WindowHandle FakeDesktop::ParentOfChild(WindowHandle h) {
    const Entry* e = Asked(&DesktopCounts::parentOfChild, h);
    // The stored parent whatever the style says, unlike Parent, which looks at the style bits
    // first.
    return e ? e->window.parent : 0;
}

bool FakeDesktop::IsTopLevel(WindowHandle h) {
    const Entry* e = Asked(&DesktopCounts::isTopLevel, h);
    if (e == nullptr) return false;
    // A child with no parent set stands for one whose parent is the desktop.
    if ((e->window.style & kWsChild) != 0) return e->window.parent == 0;
    // A window put into a container is not top-level even though it lacks the child style.
    return e->window.container == 0;
}

WindowHandle FakeDesktop::Owner(WindowHandle h) {
    const Entry* e = Asked(&DesktopCounts::owner, h);
    return e ? e->window.owner : 0;
}

WindowHandle FakeDesktop::FindChild(WindowHandle parent, const std::wstring& className) {
    // The question is charged to the parent, not to the children looked through.
    Asked(&DesktopCounts::findChild, parent);
    const auto folded = [](const std::wstring& text) {
        std::wstring out = text;
        for (wchar_t& c : out) c = static_cast<wchar_t>(std::towlower(c));
        return out;
    };
    // Class names are compared without regard to case, as Windows does.
    const std::wstring wanted = folded(className);
    for (const auto& [handle, e] : windows_) {
        const FakeWindow& w = e.window;
        const WindowHandle above = (w.style & kWsChild) != 0 ? w.parent : w.container;
        // Only direct children match, and the first in map order wins. Without the test for 0, a
        // parent of 0 would match each top-level window, since nothing is above those.
        if (parent != 0 && above == parent && folded(w.className) == wanted) return handle;
    }
    return 0;
}

bool FakeDesktop::WindowRect(WindowHandle h, Rect& out) {
    const Entry* e = Asked(&DesktopCounts::windowRect, h);
    // On failure out keeps what the caller had in it.
    if (e == nullptr || e->window.rectUnreadable) return false;
    out = e->window.rect;
    return true;
}

// The call is recorded before anything else, so calls_ also holds those aimed at missing windows
// or refused by the window. One that is not answering keeps its calls in order for later.
void FakeDesktop::Post(const WindowCall& call) {
    calls_.push_back(call);
    Entry* e = Find(call.window);
    if (e == nullptr || e->window.refusesPosts) return;
    if (e->window.answering) {
        Apply(*e, call);
    } else {
        e->queue.push_back(call);
    }
}

void FakeDesktop::ShowWindowAsync(WindowHandle h, int command) {
    Post(WindowCall::Show(h, command));
}

void FakeDesktop::MoveWindowAsync(WindowHandle h, int left, int top, int width, int height) {
    Post(WindowCall::Move(h, left, top, width, height));
}

// Not counted as a question. True while posted calls wait in the queue of a window that is not
// answering.
bool FakeDesktop::ChangePending(WindowHandle h) {
    const Entry* e = Find(h);
    return e && !e->queue.empty();
}

bool FakeDesktop::IsCloaked(WindowHandle h) {
    const Entry* e = Asked(&DesktopCounts::isCloaked, h);
    return e && e->window.cloaked;
}

bool FakeDesktop::IsHung(WindowHandle h) {
    const Entry* e = Asked(&DesktopCounts::isHung, h);
    return e && e->window.hung;
}

void FakeDesktop::SetAnswering(WindowHandle h, bool answering) {
    Entry* e = Find(h);
    if (e == nullptr) return;
    e->window.answering = answering;
    if (!answering) return;
    // A window that answers again is no longer hung; the reverse does not hold, as ceasing to
    // answer leaves the hung flag alone.
    e->window.hung = false;
    // Taken out of the entry first, so ChangePending is already false while the calls are applied
    // in the order they were posted. The clear is needed because a moved-from vector has no
    // guaranteed content.
    const std::vector<WindowCall> queue = std::move(e->queue);
    e->queue.clear();
    for (const WindowCall& call : queue) Apply(*e, call);
}

void FakeDesktop::ShowWindow(WindowHandle h, int command) {
    // Goes straight to Apply: it is not recorded in calls_ and takes effect even while the window
    // is not answering.
    if (Entry* e = Find(h)) Apply(*e, WindowCall::Show(h, command));
}

void FakeDesktop::MoveWindow(WindowHandle h, int left, int top, int width, int height) {
    // Like ShowWindow, unrecorded and immediate, so it can overtake moves still in the queue.
    if (Entry* e = Find(h)) Apply(*e, WindowCall::Move(h, left, top, width, height));
}

// Carries out one call on the window's state. A move changes only the rectangle and perhaps the
// DPI note; a show command changes the flags and, where the state calls for it, swaps the
// rectangle with the saved normal one.
void FakeDesktop::Apply(Entry& entry, const WindowCall& call) {
    Entry* e = &entry;
    FakeWindow& w = e->window;
    if (call.kind == WindowCall::Kind::Move) {
        // Read before the rectangle changes, since the DPI test compares the monitors before and
        // after the move.
        const MonitorId from = NearestMonitor(w.rect);
        w.rect = Rect{call.left, call.top, Clamp32(std::int64_t{call.left} + call.width),
                      Clamp32(std::int64_t{call.top} + call.height)};
        if (w.dpiChange != FakeWindow::DpiChange::Unaware &&
            DpiOf(NearestMonitor(w.rect)) != DpiOf(from)) {
            // Only noted for now: the rectangle stays as asked until a maximize calls
            // TakeDpiChange. Moving from a 96 DPI monitor to one of 144 notes the first monitor.
            e->dpiChangedFrom = from;
        }
        return;
    }
    const int command = call.command;
    // The normal rectangle is saved only from the normal state. Otherwise maximizing a minimized
    // window would save its parking place, and restoring would put it there.
    const bool wasNormal = !w.minimized && !w.maximized;
    switch (command) {
        case kSwHide:
            w.visible = false;
            break;
        case kSwShowMaximized: {
            if (wasNormal) e->restore = w.rect;
            // A minimized window is maximized on the monitor of its normal rectangle, as its
            // current one is the parking place.
            const Rect from = w.minimized ? e->restore : w.rect;
            if (const MonitorInfo* m = Monitor(NearestMonitor(from))) {
                const int fx = SystemMetric(Metric::CxFrame);
                const int fy = SystemMetric(Metric::CyFrame);
                // The frame hangs over the work area on all sides. With a frame of 4, a work area
                // of 0, 0, 1920, 1040 gives -4, -4, 1924, 1044. Without monitors the rectangle
                // stays and only the flags change.
                w.rect = Rect{Clamp32(std::int64_t{m->workArea.left} - fx),
                              Clamp32(std::int64_t{m->workArea.top} - fy),
                              Clamp32(std::int64_t{m->workArea.right} + fx),
                              Clamp32(std::int64_t{m->workArea.bottom} + fy)};
            }
            w.visible = true;
            w.minimized = false;
            w.maximized = true;
            // Comes last because it may replace the rectangle and clear the maximized flag just
            // set.
            TakeDpiChange(*e);
            break;
        }
        case kSwShowMinimized:
        case kSwMinimize:
        case kSwShowMinNoActive:
            if (wasNormal) e->restore = w.rect;
            w.rect = Rect{kParked, kParked, kParked + kMinimizedWidth, kParked + kMinimizedHeight};
            w.minimized = true;
            w.maximized = false;
            // kSwMinimize leaves a hidden window hidden, while the other two commands show it.
            if (command != kSwMinimize) w.visible = true;
            break;
        case kSwShowNormal:
        case kSwRestore:
            // A window already normal keeps its rectangle, because the saved one may be older than
            // its last move.
            if (!wasNormal) w.rect = e->restore;
            w.visible = true;
            w.minimized = false;
            w.maximized = false;
            break;
        case kSwShow:
        case kSwShowNoActivate:
        case kSwShowNa:
            // Visibility alone changes; a minimized or maximized window stays so.
            w.visible = true;
            break;
        default:
            break;
    }
}

int FakeDesktop::DpiOf(MonitorId id) const {
    const auto it = dpi_.find(id);
    // 96 DPI is the Windows standard for 100 percent scaling.
    return it == dpi_.end() ? 96 : it->second;
}

// Plays how a program reacts when it is maximized after crossing to a monitor of another DPI.
// Windows that resize themselves end up normal at a scaled size; others that noted a change are
// laid over the monitor they left.
void FakeDesktop::TakeDpiChange(Entry& e) {
    if (!e.dpiChangedFrom) return;
    const MonitorId from = *e.dpiChangedFrom;
    // Cleared at once, so one crossing affects only one maximize.
    e.dpiChangedFrom.reset();
    FakeWindow& w = e.window;
    const MonitorId to = NearestMonitor(e.restore);
    if (w.dpiChange == FakeWindow::DpiChange::ResizesAfterMaximize) {
        // The proposal: the normal rectangle scaled by the new DPI over the
        // old, at its top-left corner; SetWindowPos ends the maximized state.
        const Rect r = e.restore;
        // Multiplied before dividing to keep precision: 800 by 600 going from 96 to 144 DPI
        // becomes 1200 by 900.
        const std::int64_t num = DpiOf(to), den = DpiOf(from);
        w.rect = Rect{r.left, r.top, Clamp32(r.left + std::int64_t{r.Width()} * num / den),
                      Clamp32(r.top + std::int64_t{r.Height()} * num / den)};
        w.maximized = false;
        return;
    }
    // Maximized on the monitor it left.
    if (const MonitorInfo* m = Monitor(from)) {
        const int fx = SystemMetric(Metric::CxFrame);
        const int fy = SystemMetric(Metric::CyFrame);
        // The maximized flag stays set although the rectangle covers the old monitor. If that
        // monitor has been removed, the rectangle from Apply stands.
        w.rect = Rect{m->workArea.left - fx, m->workArea.top - fy, m->workArea.right + fx,
                      m->workArea.bottom + fy};
    }
}

WindowHandle FakeDesktop::ForegroundWindow() {
    ++counts_.foregroundWindow;
    return foreground_;
}

int FakeDesktop::SystemMetric(Metric m) {
    const auto it = metrics_.find(m);
    return it == metrics_.end() ? 0 : it->second;
}

bool FakeDesktop::CursorPos(Point& out) {
    out = cursor_;
    return true;
}

std::vector<MonitorInfo> FakeDesktop::EnumMonitors() {
    ++counts_.enumMonitors;
    std::vector<MonitorInfo> list = monitors_;
    // As on Windows, the primary monitor is the one at the origin.
    for (MonitorInfo& m : list) {
        // The right and bottom edges lie outside. The flag is set on the copies only, so monitors_
        // itself is unchanged.
        m.primary =
            m.bounds.left <= 0 && 0 < m.bounds.right && m.bounds.top <= 0 && 0 < m.bounds.bottom;
    }
    return list;
}

MonitorId FakeDesktop::MonitorFromPoint(Point p) {
    ++counts_.monitorFromPoint;
    for (const auto& m : monitors_) {
        // Edges are half-open, so monitors side by side never both claim a point: with bounds from
        // 0 to 1920, x = 1920 belongs to the neighbour. A point outside them all gives 0, with no
        // fallback to the nearest.
        if (p.x >= m.bounds.left && p.x < m.bounds.right && p.y >= m.bounds.top &&
            p.y < m.bounds.bottom) {
            return m.id;
        }
    }
    return 0;
}

// Picks the monitor with the largest overlap, or the smallest gap when none overlaps; on a tie the
// earlier in the list wins. A window from 1800 to 2100 across monitors meeting at 1920 has 120 on
// the left and 180 on the right, so the right one is chosen. With no monitors the result is 0.
MonitorId FakeDesktop::NearestMonitor(const Rect& r) const {
    MonitorId best = 0;
    std::int64_t bestArea = 0;
    for (const auto& m : monitors_) {
        const std::int64_t area = OverlapArea(r, m.bounds);
        if (area > bestArea) {
            bestArea = area;
            best = m.id;
        }
    }
    if (best != 0) return best;
    std::int64_t bestGap = std::numeric_limits<std::int64_t>::max();
    for (const auto& m : monitors_) {
        const std::int64_t gap = GapSquared(r, m.bounds);
        if (gap < bestGap) {
            bestGap = gap;
            best = m.id;
        }
    }
    return best;
}

MonitorId FakeDesktop::MonitorFromWindow(WindowHandle h) {
    ++counts_.monitorFromWindow;
    const Entry* e = Find(h);
    if (e == nullptr) return 0;
    // A minimized window is judged by its normal rectangle, since the parking place would pick
    // whichever monitor lies nearest to it.
    return NearestMonitor(e->window.minimized ? e->restore : e->window.rect);
}

HookId FakeDesktop::SetWinEventHook(WinEventSink& sink) {
    if (hookFails_) return 0;
    const HookId id = nextHook_++;
    // Only the sink's address is kept, so the sink must live until its hook is removed.
    hooks_[id] = &sink;
    return id;
}

// An id that names no hook is ignored.
void FakeDesktop::UnhookWinEvent(HookId hook) { hooks_.erase(hook); }

}  // namespace pelnora::platform::fake
