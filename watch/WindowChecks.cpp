#include "watch/WindowChecks.h"

#include <algorithm>
#include <string>

#include "wintools/Quorvane.h"

namespace pelnora::watch {

namespace {

using platform::Rect;

constexpr unsigned kCreate = static_cast<unsigned>(Walk::Create);
constexpr unsigned kTick = static_cast<unsigned>(Walk::Tick);
constexpr unsigned kBoth = kCreate | kTick;
constexpr unsigned kKeyMaximize = static_cast<unsigned>(Walk::KeyMaximize);
constexpr unsigned kKeys = kKeyMaximize | static_cast<unsigned>(Walk::KeyLeave);

// The classes of the desktop's own windows: the desktop, the windows that
// hold its icons and wallpaper, and the taskbars.
constexpr const wchar_t* kShellClasses[] = {
    L"#32769", L"Progman", L"WorkerW", L"Shell_TrayWnd", L"Shell_SecondaryTrayWnd",
};

platform::Desktop& DesktopOf(CheckSubject& s) { return s.platform.desktop; }

// A style of 0 is no live window's but that of one that has gone: the
// system answers 0 for a handle that names none.
bool Exists(CheckSubject& s) {
    return DesktopOf(s).Style(s.window) != 0 || DesktopOf(s).IsWindow(s.window);
}
bool NotMaximized(CheckSubject& s) { return !DesktopOf(s).IsZoomed(s.window); }
bool Maximized(CheckSubject& s) { return DesktopOf(s).IsZoomed(s.window); }
bool HasMaximizeBox(CheckSubject& s) {
    return (DesktopOf(s).Style(s.window) & platform::kWsMaximizeBox) != 0;
}
bool Visible(CheckSubject& s) { return DesktopOf(s).IsVisible(s.window); }
bool NotHandled(CheckSubject& s) { return !s.handled.Contains(s.window); }
bool NotProgramManager(CheckSubject& s) {
    return DesktopOf(s).WindowText(s.window) != L"Program Manager";
}
bool NotShell(CheckSubject& s) {
    const std::wstring className = DesktopOf(s).ClassName(s.window);
    return std::ranges::none_of(kShellClasses,
                                [&](const wchar_t* shell) { return className == shell; });
}
bool NotOwn(CheckSubject& s) {
    return s.platform.system.WindowProcessId(s.window) != s.platform.system.OwnProcessId();
}
bool Titled(CheckSubject& s) { return DesktopOf(s).WindowTextLength(s.window) > 0; }
bool NotMinimized(CheckSubject& s) { return !DesktopOf(s).IsIconic(s.window); }
bool Enabled(CheckSubject& s) { return DesktopOf(s).IsEnabled(s.window); }
bool HasRectangle(CheckSubject& s) {
    Rect r;
    return DesktopOf(s).WindowRect(s.window, r);
}
bool NotParked(CheckSubject& s) {
    Rect r;
    return wintools::GetWindowBounds(s.platform, s.window, r);
}
// The rows below run after NotParked, so the rectangle is there (and, in a
// decision, kept).
bool WithinPositionLimits(CheckSubject& s) {
    Rect r;
    return wintools::GetWindowBounds(s.platform, s.window, r) &&
           wintools::IsWithinPositionLimits(r);
}
bool AtLeastCaptionButton(CheckSubject& s) {
    Rect r;
    return wintools::GetWindowBounds(s.platform, s.window, r) &&
           wintools::IsAtLeastCaptionButton(s.platform, r);
}
// Asked only where it can change the answer, after every cheaper check.
bool NotCloakedAtCreate(CheckSubject& s) {
    return !s.cloakedIsLate || !DesktopOf(s).IsCloaked(s.window);
}
bool NotCloaked(CheckSubject& s) { return !DesktopOf(s).IsCloaked(s.window); }
bool NotExcluded(CheckSubject& s) {
    s.number = wintools::ExclusionRowOfWindow(s.platform, s.window, s.knownClass);
    return s.number == 0;
}

// The off-screen test of the usual order is left out: the tick asks it only
// of a window that is not maximized, and the tick takes only maximized ones.
constexpr WindowCheck kChecks[] = {
    {Outcome::Vanished, kBoth | kKeys, Exists},
    {Outcome::AlreadyMaximized, kCreate, NotMaximized},
    {Outcome::NotMaximized, kTick, Maximized},
    {Outcome::NoMaximizeBox, kCreate | kKeyMaximize, HasMaximizeBox},
    {Outcome::Hidden, kBoth, Visible},
    {Outcome::AlreadyHandled, kCreate, NotHandled},
    {Outcome::ProgramManager, kBoth | kKeys, NotProgramManager},
    {Outcome::Shell, kKeys, NotShell},
    // The hook never hears pelnora's own windows; a key may find one in front.
    {Outcome::OwnWindow, kKeys, NotOwn},
    {Outcome::Untitled, kBoth, Titled},
    {Outcome::Minimized, kBoth, NotMinimized},
    {Outcome::Disabled, kBoth, Enabled},
    // Unreadable bounds: gone since the style was read.
    {Outcome::Vanished, kBoth, HasRectangle},
    {Outcome::Parked, kBoth, NotParked},
    {Outcome::OutOfRange, kBoth, WithinPositionLimits},
    {Outcome::TooSmall, kBoth, AtLeastCaptionButton},
    {Outcome::Cloaked, kCreate, NotCloakedAtCreate},
    {Outcome::Cloaked, kTick, NotCloaked},
    {Outcome::Excluded, kBoth | kKeys, NotExcluded},
};

}  // namespace

std::span<const WindowCheck> WindowChecks() { return kChecks; }

const WindowCheck* FirstFailedCheck(Walk walk, CheckSubject& subject) {
    for (const WindowCheck& check : WindowChecks()) {
        if (check.In(walk) && !check.passes(subject)) return &check;
    }
    return nullptr;
}

}  // namespace pelnora::watch
