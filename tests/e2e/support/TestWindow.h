// Test windows made the way real programs make them: a top-level window of a
// given class, title, style and place, shown, and then a child control (whose
// creation event is the one that finds the top-level window visible). Shared
// by testwin.exe (windows in another process) and LocalWindow (windows in the
// test process itself), so both read the same options.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace pelnora::e2e {

struct Box {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

enum class ShowAs { Normal, Hidden, Minimized, Maximized };

struct WindowSpec {
    std::wstring title = L"pelnora test window";
    std::wstring className = L"PelnoraTestWindow";
    std::optional<Box> box;  // none: CW_USEDEFAULT
    bool caption = true;     // false: WS_POPUP without caption
    bool maximizeBox = true;
    bool toolWindow = false;  // WS_EX_TOOLWINDOW
    bool disabled = false;    // WS_DISABLED
    ShowAs show = ShowAs::Normal;
    int showDelayMs = 0;         // the window exists invisible this long before it is shown
    bool childControl = true;    // a button made after showing
    bool controlsFirst = false;  // the button made before showing, none after
    int titleDelayMs = 0;        // made and shown untitled, the title set this much later
    int hideAfterShowMs = 0;     // hidden again this long after it was shown
    // Restored by its own program this long after it is first maximized.
    int restoreAfterMaximizeMs = 0;
    // An owner window made first, e.g. L"TApplication" as Delphi programs have.
    std::wstring ownerClass{};
    Box ownerBox{100, 100, 400, 300};
    bool ownerMaximizeBox = true;
    bool ownerHidden = false;
    // Made as a visible child (WS_CHILD) of this window of another process,
    // at the box in its client area, with no control and nothing shown: a
    // store app's window put into its frame. 0: a top-level window.
    std::uintptr_t parentWindow = 0;

    // Chainable setters: WindowSpec().Title(L"x").At(0, 0, 400, 300).Maximized()
    WindowSpec& Title(std::wstring text) {
        title = std::move(text);
        return *this;
    }
    WindowSpec& Class(std::wstring name) {
        className = std::move(name);
        return *this;
    }
    WindowSpec& At(int x, int y, int width, int height) {
        box = Box{x, y, width, height};
        return *this;
    }
    WindowSpec& Popup() {
        caption = false;
        return *this;
    }
    WindowSpec& NoMaximizeBox() {
        maximizeBox = false;
        return *this;
    }
    WindowSpec& Tool() {
        toolWindow = true;
        return *this;
    }
    WindowSpec& Disabled() {
        disabled = true;
        return *this;
    }
    WindowSpec& Hidden() {
        show = ShowAs::Hidden;
        return *this;
    }
    WindowSpec& Minimized() {
        show = ShowAs::Minimized;
        return *this;
    }
    WindowSpec& Maximized() {
        show = ShowAs::Maximized;
        return *this;
    }
    WindowSpec& ShowDelay(int ms) {
        showDelayMs = ms;
        return *this;
    }
    WindowSpec& NoChild() {
        childControl = false;
        return *this;
    }
    WindowSpec& ControlsFirst() {
        controlsFirst = true;
        return *this;
    }
    WindowSpec& TitleDelay(int ms) {
        titleDelayMs = ms;
        return *this;
    }
    WindowSpec& HideAfterShow(int ms) {
        hideAfterShowMs = ms;
        return *this;
    }
    WindowSpec& RestoreAfterMaximize(int ms) {
        restoreAfterMaximizeMs = ms;
        return *this;
    }
    WindowSpec& OwnedBy(std::wstring ownerClassName) {
        ownerClass = std::move(ownerClassName);
        return *this;
    }
    WindowSpec& OwnerAt(int x, int y, int width, int height) {
        ownerBox = Box{x, y, width, height};
        return *this;
    }
    WindowSpec& OwnerNoMaximizeBox() {
        ownerMaximizeBox = false;
        return *this;
    }
    WindowSpec& OwnerHidden() {
        ownerHidden = true;
        return *this;
    }
    WindowSpec& ChildOf(HWND parent) {
        parentWindow = reinterpret_cast<std::uintptr_t>(parent);
        return *this;
    }
};

// What testwin.exe takes besides the window.
struct TestWinOptions {
    WindowSpec window;
    std::wstring reportFile;   // gets "hwnd=N owner=N pid=N" once the window is ready
    bool printReport = false;  // the same line on stdout
    int timeoutSeconds = 60;   // testwin ends by itself after this long
    // Once the window is ready, testwin reads messages for hangAfterMs more,
    // then stops answering for hangForMs (0: never), making nothing between.
    int hangAfterMs = 0;
    int hangForMs = 0;
};

// testwin.exe's command line for these options (without the program name).
std::wstring ToCommandLine(const TestWinOptions& options);
// The options of testwin.exe's command line; on a bad argument, none and *error says why.
std::optional<TestWinOptions> ParseCommandLine(int argc, wchar_t** argv, std::wstring* error);

struct TestWindows {
    HWND window = nullptr;
    HWND owner = nullptr;  // null unless spec.ownerClass was given
};

// Makes the owner (if any) and the window on this thread and shows them as
// the description asks, pumping messages during the show delay. The caller destroys
// them. quitOnDestroy: destroying the window ends this thread's message loop.
// Throws std::runtime_error when a window cannot be made.
TestWindows CreateTestWindows(const WindowSpec& spec, bool quitOnDestroy);

}  // namespace pelnora::e2e
