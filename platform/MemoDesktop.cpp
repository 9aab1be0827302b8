#include "platform/MemoDesktop.h"

#include <algorithm>

namespace pelnora::platform {

MemoDesktop::Known* MemoDesktop::Find(WindowHandle h) {
    if (depth_ == 0) return nullptr;
    const auto it = std::ranges::find(known_, h, &Known::window);
    if (it != known_.end()) return &*it;
    if (known_.size() >= kMaxKnown) return nullptr;
    Known& known = known_.emplace_back();
    known.window = h;
    return &known;
}

template <typename T, typename Ask>
T MemoDesktop::Memo(WindowHandle h, std::optional<T> Known::*field, Ask ask) {
    Known* known = Find(h);
    if (known == nullptr) return ask();
    std::optional<T>& slot = known->*field;
    if (!slot) slot = ask();
    return *slot;
}

void MemoDesktop::Forget(WindowHandle h) {
    std::erase_if(known_, [h](const Known& k) { return k.window == h; });
}

std::wstring MemoDesktop::WindowText(WindowHandle h) {
    return Memo(h, &Known::text, [&] { return inner_.WindowText(h); });
}

std::wstring MemoDesktop::WholeWindowText(WindowHandle h) {
    // A title read already that did not fill its buffer is the whole title.
    if (const Known* known = Find(h);
        known != nullptr && known->text && known->text->size() + 1 < kTextBufferChars) {
        return *known->text;
    }
    return inner_.WholeWindowText(h);
}

int MemoDesktop::WindowTextLength(WindowHandle h) {
    // Only whether there is a title matters: a title read already answers.
    if (const Known* known = Find(h); known != nullptr && known->text) {
        return static_cast<int>(known->text->size());
    }
    return Memo(h, &Known::textLength, [&] { return inner_.WindowTextLength(h); });
}

std::wstring MemoDesktop::ClassName(WindowHandle h) {
    return Memo(h, &Known::className, [&] { return inner_.ClassName(h); });
}

bool MemoDesktop::IsWindow(WindowHandle h) {
    return Memo(h, &Known::isWindow, [&] { return inner_.IsWindow(h); });
}

// The state questions below are bits of the window's style (the system
// answers them from it), so in a decision one style question answers them
// all. A style of 0 is no window's: a window that went meanwhile.

std::optional<std::uint32_t> MemoDesktop::KeptStyle(WindowHandle h) {
    if (Find(h) == nullptr) return std::nullopt;
    return Style(h);
}

bool MemoDesktop::IsVisible(WindowHandle h) {
    const std::optional<std::uint32_t> style = KeptStyle(h);
    if (!style) return inner_.IsVisible(h);
    return Memo(h, &Known::visible, [&] {
        // Hidden itself, or gone: nothing above it matters.
        if ((*style & kWsVisible) == 0) return false;
        // A window without WS_CHILD may still sit in another window (SetParent)
        // that hides it: only a window whose parent is the desktop shows by
        // its own bit. One question about the parent is cheaper than the
        // system's walk up the chain.
        if ((*style & kWsChild) == 0 && IsTopLevel(h)) return true;
        return inner_.IsVisible(h);
    });
}

bool MemoDesktop::IsEnabled(WindowHandle h) {
    const std::optional<std::uint32_t> style = KeptStyle(h);
    if (!style || *style == 0) return inner_.IsEnabled(h);
    return (*style & kWsDisabled) == 0;
}

bool MemoDesktop::IsIconic(WindowHandle h) {
    const std::optional<std::uint32_t> style = KeptStyle(h);
    return style ? (*style & kWsMinimize) != 0 : inner_.IsIconic(h);
}

bool MemoDesktop::IsZoomed(WindowHandle h) {
    const std::optional<std::uint32_t> style = KeptStyle(h);
    return style ? (*style & kWsMaximize) != 0 : inner_.IsZoomed(h);
}

std::uint32_t MemoDesktop::Style(WindowHandle h) {
    return Memo(h, &Known::style, [&] { return inner_.Style(h); });
}

WindowHandle MemoDesktop::Parent(WindowHandle h) {
    return Memo(h, &Known::parent, [&] { return inner_.Parent(h); });
}

WindowHandle MemoDesktop::ParentOfChild(WindowHandle h) {
    return Memo(h, &Known::parentOfChild, [&] { return inner_.ParentOfChild(h); });
}

bool MemoDesktop::IsTopLevel(WindowHandle h) {
    return Memo(h, &Known::topLevel, [&] { return inner_.IsTopLevel(h); });
}

WindowHandle MemoDesktop::Owner(WindowHandle h) {
    return Memo(h, &Known::owner, [&] { return inner_.Owner(h); });
}

bool MemoDesktop::WindowRect(WindowHandle h, Rect& out) {
    Known* known = Find(h);
    if (known != nullptr && known->rect) {
        out = *known->rect;
        return true;
    }
    // A failure is not kept: the caller's rectangle stays as the system left it.
    if (!inner_.WindowRect(h, out)) return false;
    if (known != nullptr) known->rect = out;
    return true;
}

void MemoDesktop::ShowWindowAsync(WindowHandle h, int command) {
    Forget(h);
    inner_.ShowWindowAsync(h, command);
}

void MemoDesktop::MoveWindowAsync(WindowHandle h, int left, int top, int width, int height) {
    Forget(h);
    inner_.MoveWindowAsync(h, left, top, width, height);
}

}  // namespace pelnora::platform
