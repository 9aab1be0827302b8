/*
 * Builds the test windows a WindowSpec describes, and carries the same description to another
 * process as a command line. ToCommandLine writes the options and ParseCommandLine reads them
 * back, so a new option has to be added to both. CreateTestWindows makes the optional owner and
 * then the main window, marks the latter with a window property, and plays the requested delays
 * while pumping messages. The window procedure finds the main window by that property and takes
 * its behaviour from two variables shared by the whole process, which each CreateTestWindows call
 * sets anew.
 */
#include "support/TestWindow.h"

#include <cwchar>
#include <stdexcept>
#include <string_view>

namespace pelnora::e2e {
namespace {

// Whether destroying the main window ends the thread's message loop; the value of the latest
// CreateTestWindows call holds for earlier windows too.
bool quitOnDestroy = false;
// As programs that put back their saved size a moment after they find
// themselves maximized: this long after the first maximize (0: never).
int restoreAfterMaximizeMs = 0;
constexpr UINT_PTR kRestoreTimer = 77;

// Serves owner and main windows alike, since both get their class from RegisterTestClass. The
// PelnoraTestMain property tells them apart, so maximizing or destroying an owner neither starts
// the restore timer nor posts a quit message by itself.
LRESULT CALLBACK TestWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_SIZE && wparam == SIZE_MAXIMIZED && restoreAfterMaximizeMs > 0 &&
        GetPropW(hwnd, L"PelnoraTestMain")) {
        // With a delay of 300 the first maximize starts a 300 ms timer and clears the variable, so
        // a window maximized again after its restore stays maximized.
        SetTimer(hwnd, kRestoreTimer, static_cast<UINT>(restoreAfterMaximizeMs), nullptr);
        restoreAfterMaximizeMs = 0;  // once
    }
    if (message == WM_TIMER && wparam == kRestoreTimer) {
        // A window timer repeats until it is killed; left running, it would undo each later
        // maximize as well.
        KillTimer(hwnd, kRestoreTimer);
        // As a saved placement is put back: without activating it.
        ShowWindow(hwnd, SW_SHOWNOACTIVATE);
        return 0;
    }
    if (message == WM_DESTROY && GetPropW(hwnd, L"PelnoraTestMain")) {
        // A window's properties have to be removed before it is gone, and WM_DESTROY is the last
        // good moment for it.
        RemovePropW(hwnd, L"PelnoraTestMain");
        if (quitOnDestroy) PostQuitMessage(0);
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

void RegisterTestClass(const std::wstring& name) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    // Several windows may share a class name, and registering the same name twice would fail, so a
    // known class is left as it is.
    if (GetClassInfoExW(instance, name.c_str(), &existing)) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = TestWindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = name.c_str();
    if (!RegisterClassExW(&wc)) throw std::runtime_error("RegisterClassExW failed");
}

// Creates a window of the given class, registering the class when needed; throws instead of
// returning null. For a WS_CHILD style the owner argument is the parent. Without a box the system
// picks position and size, which it does only for overlapped windows, so a popup needs a box to
// get a useful size.
HWND Create(DWORD exStyle, const std::wstring& cls, const std::wstring& title, DWORD style,
            const std::optional<Box>& box, HWND owner) {
    RegisterTestClass(cls);
    const int x = box ? box->x : CW_USEDEFAULT;
    const int y = box ? box->y : CW_USEDEFAULT;
    const int w = box ? box->width : CW_USEDEFAULT;
    const int h = box ? box->height : CW_USEDEFAULT;
    HWND hwnd = CreateWindowExW(exStyle, cls.c_str(), title.c_str(), style, x, y, w, h, owner,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!hwnd) throw std::runtime_error("CreateWindowExW failed");
    return hwnd;
}

// Dispatches this thread's messages for the given time. The wait ends early when a message
// arrives, so each round waits only for the rest: with 500 ms and a message after 200 ms, the next
// wait is at most 300 ms. The loop condition keeps end - now above zero, so the unsigned
// subtraction cannot wrap.
void PumpFor(int ms) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(ms);
    for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

// Reads "x,y,width,height" and leaves *box alone on failure. %n stores how many characters were
// used and is not counted in the result, so comparing it with the length refuses trailing text:
// "1,2,3,4x" uses 7 of 8 characters.
bool ParseBox(std::wstring_view text, Box* box) {
    int values[4];
    int used = 0;
    std::wstring copy(text);
    if (swscanf(copy.c_str(), L"%d,%d,%d,%d%n", &values[0], &values[1], &values[2], &values[3],
                &used) != 4 ||
        used != static_cast<int>(copy.size()))
        return false;
    *box = Box{values[0], values[1], values[2], values[3]};
    return true;
}

// Same whole-text check as ParseBox, but *value may already be overwritten when this returns
// false: "12x" stores 12 and fails. The caller then drops all its options.
bool ParseInt(std::wstring_view text, int* value) {
    std::wstring copy(text);
    int used = 0;
    return swscanf(copy.c_str(), L"%d%n", value, &used) == 1 &&
           used == static_cast<int>(copy.size());
}

std::wstring BoxText(const Box& b) {
    return std::to_wstring(b.x) + L"," + std::to_wstring(b.y) + L"," + std::to_wstring(b.width) +
           L"," + std::to_wstring(b.height);
}

// Quotes one argument so that CommandLineToArgvW and the C runtime give it back unchanged.
std::wstring Quote(const std::wstring& arg) {
    // Backslashes are held back and counted, because their meaning depends on what follows: they
    // are literal unless a quote comes after them.
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Before a quote each backslash is doubled and one more escapes the quote itself: one
        // backslash and a quote become three backslashes and a quote.
        if (c == L'"') backslashes = backslashes * 2 + 1;
        out.append(backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    // The closing quote follows these, so they are doubled too; otherwise a path ending in a
    // backslash would escape it and swallow the next argument.
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

}  // namespace

// Gives the arguments only, without a program name. Flags are written only where they depart from
// what the parser assumes, and delays of 0 are left out.
std::wstring ToCommandLine(const TestWinOptions& o) {
    const WindowSpec& w = o.window;
    std::wstring line = L"--title=" + Quote(w.title) + L" --class=" + Quote(w.className);
    if (w.box) line += L" --rect=" + BoxText(*w.box);
    if (!w.caption) line += L" --popup";
    if (!w.maximizeBox) line += L" --no-maximize-box";
    if (w.toolWindow) line += L" --tool";
    if (w.disabled) line += L" --disabled";
    if (w.show == ShowAs::Hidden) line += L" --hidden";
    if (w.show == ShowAs::Minimized) line += L" --minimized";
    if (w.show == ShowAs::Maximized) line += L" --maximized";
    if (w.showDelayMs) line += L" --show-delay=" + std::to_wstring(w.showDelayMs);
    if (!w.childControl) line += L" --no-child";
    if (w.controlsFirst) line += L" --controls-first";
    if (w.titleDelayMs) line += L" --title-delay=" + std::to_wstring(w.titleDelayMs);
    if (w.hideAfterShowMs) line += L" --hide-after-show=" + std::to_wstring(w.hideAfterShowMs);
    if (w.restoreAfterMaximizeMs) {
        line += L" --restore-after-maximize=" + std::to_wstring(w.restoreAfterMaximizeMs);
    }
    // The other owner options mean nothing without an owner class, so they are written only along
    // with it.
    if (!w.ownerClass.empty()) {
        line += L" --owner-class=" + Quote(w.ownerClass) + L" --owner-rect=" + BoxText(w.ownerBox);
        if (!w.ownerMaximizeBox) line += L" --owner-no-maximize-box";
        if (w.ownerHidden) line += L" --owner-hidden";
    }
    if (w.parentWindow) line += L" --parent=" + std::to_wstring(w.parentWindow);
    if (!o.reportFile.empty()) line += L" --report-file=" + Quote(o.reportFile);
    if (o.printReport) line += L" --print-report";
    // A hang needs a duration: hangAfterMs alone is not passed on.
    if (o.hangForMs) {
        line += L" --hang-after=" + std::to_wstring(o.hangAfterMs) + L" --hang-for=" +
                std::to_wstring(o.hangForMs);
    }
    // Always written, and the parser refuses values below 1, so timeoutSeconds must be positive.
    line += L" --timeout=" + std::to_wstring(o.timeoutSeconds);
    return line;
}

// Starts at argv[1], past the program name, and stops at the first bad argument with no result.
// When an option is repeated the last one wins, and so it is among --hidden, --minimized and
// --maximized. The error pointer may be null and is written only on failure.
std::optional<TestWinOptions> ParseCommandLine(int argc, wchar_t** argv, std::wstring* error) {
    TestWinOptions o;
    WindowSpec& w = o.window;
    for (int i = 1; i < argc; ++i) {
        const std::wstring_view arg = argv[i];
        // Only the first equals sign splits, so --title=a=b gives the title "a=b". Without one the
        // value is empty, which the number and box options refuse; npos + 1 would wrap to 0 and
        // return the whole argument as its own value.
        const std::size_t eq = arg.find(L'=');
        const std::wstring_view key = arg.substr(0, eq);
        const std::wstring_view value =
            eq == std::wstring_view::npos ? std::wstring_view{} : arg.substr(eq + 1);
        bool ok = true;
        Box box;
        if (key == L"--title")
            w.title = value;
        else if (key == L"--class")
            w.className = value;
        else if (key == L"--rect") {
            ok = ParseBox(value, &box);
            w.box = box;
        } else if (key == L"--popup")
            w.caption = false;
        else if (key == L"--no-maximize-box")
            w.maximizeBox = false;
        else if (key == L"--tool")
            w.toolWindow = true;
        else if (key == L"--disabled")
            w.disabled = true;
        else if (key == L"--hidden")
            w.show = ShowAs::Hidden;
        else if (key == L"--minimized")
            w.show = ShowAs::Minimized;
        else if (key == L"--maximized")
            w.show = ShowAs::Maximized;
        else if (key == L"--show-delay")
            ok = ParseInt(value, &w.showDelayMs) && w.showDelayMs >= 0;
        else if (key == L"--no-child")
            w.childControl = false;
        else if (key == L"--controls-first")
            w.controlsFirst = true;
        else if (key == L"--title-delay")
            ok = ParseInt(value, &w.titleDelayMs) && w.titleDelayMs >= 0;
        else if (key == L"--hide-after-show")
            ok = ParseInt(value, &w.hideAfterShowMs) && w.hideAfterShowMs >= 0;
        else if (key == L"--restore-after-maximize")
            ok = ParseInt(value, &w.restoreAfterMaximizeMs) && w.restoreAfterMaximizeMs >= 0;
        else if (key == L"--owner-class")
            w.ownerClass = value;
        else if (key == L"--owner-rect")
            ok = ParseBox(value, &w.ownerBox);
        else if (key == L"--owner-no-maximize-box")
            w.ownerMaximizeBox = false;
        else if (key == L"--owner-hidden")
            w.ownerHidden = true;
        else if (key == L"--parent") {
            // A window handle can be wider than an int, so ParseInt does not serve here. Zero is
            // refused because it stands for "no parent" in the WindowSpec.
            unsigned long long parent = 0;
            int used = 0;
            const std::wstring copy(value);
            ok = swscanf(copy.c_str(), L"%llu%n", &parent, &used) == 1 &&
                 used == static_cast<int>(copy.size()) && parent != 0;
            w.parentWindow = static_cast<std::uintptr_t>(parent);
        } else if (key == L"--report-file")
            o.reportFile = value;
        else if (key == L"--print-report")
            o.printReport = true;
        else if (key == L"--timeout")
            ok = ParseInt(value, &o.timeoutSeconds) && o.timeoutSeconds > 0;
        else if (key == L"--hang-after")
            ok = ParseInt(value, &o.hangAfterMs) && o.hangAfterMs >= 0;
        else if (key == L"--hang-for")
            ok = ParseInt(value, &o.hangForMs) && o.hangForMs >= 0;
        else
            ok = false;
        if (!ok) {
            if (error) *error = L"bad argument: " + std::wstring(arg);
            return std::nullopt;
        }
    }
    // Checked after the loop because --class= with nothing behind it is accepted there, while a
    // window class cannot be registered without a name.
    if (w.className.empty()) {
        if (error) *error = L"the class name must not be empty";
        return std::nullopt;
    }
    return o;
}

// Returns only after all requested delays, so it can take their sum. It must run on the thread
// that pumps messages afterwards, since a window's messages go to the thread that created it.
TestWindows CreateTestWindows(const WindowSpec& spec, bool quit) {
    // Set before any window exists: the window procedure already reads them during the ShowWindow
    // calls below.
    quitOnDestroy = quit;
    restoreAfterMaximizeMs = spec.restoreAfterMaximizeMs;
    TestWindows made;
    if (!spec.ownerClass.empty()) {
        // The style of a Delphi application window, sizable when it may be maximized.
        DWORD ownerStyle = WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX;
        if (spec.ownerMaximizeBox) ownerStyle |= WS_MAXIMIZEBOX | WS_THICKFRAME;
        made.owner = Create(0, spec.ownerClass, spec.title, ownerStyle, spec.ownerBox, nullptr);
        if (!spec.ownerHidden) ShowWindow(made.owner, SW_SHOWNORMAL);
    }

    // A child window takes only class, title and box from the description; show state, delays and
    // the button do not apply. It gets a box of its own by default because the system chooses none
    // for children.
    if (spec.parentWindow != 0) {
        // Another process's window as the parent: no WM_PARENTNOTIFY waits
        // on it.
        const Box box = spec.box.value_or(Box{0, 0, 200, 100});
        made.window = Create(WS_EX_NOPARENTNOTIFY, spec.className, spec.title,
                             WS_CHILD | WS_VISIBLE, box, reinterpret_cast<HWND>(spec.parentWindow));
        SetPropW(made.window, L"PelnoraTestMain", reinterpret_cast<HANDLE>(1));
        return made;
    }

    DWORD style = spec.caption
                      ? WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX
                      : WS_POPUP | WS_THICKFRAME;
    if (spec.maximizeBox) style |= WS_MAXIMIZEBOX;
    if (spec.disabled) style |= WS_DISABLED;
    const DWORD exStyle = spec.toolWindow ? WS_EX_TOOLWINDOW : 0;
    try {
        // A delayed title starts out empty, so whoever looks at the new window at first finds no
        // caption.
        made.window = Create(exStyle, spec.className, spec.titleDelayMs > 0 ? L"" : spec.title,
                             style, spec.box, made.owner);
    } catch (...) {
        // The caller never receives the handles when this throws, so the owner has to be destroyed
        // here.
        if (made.owner) DestroyWindow(made.owner);
        throw;
    }
    // Comes after creation but before the first show, so that a window shown maximized at once
    // already counts as the main one.
    SetPropW(made.window, L"PelnoraTestMain", reinterpret_cast<HANDLE>(1));

    const auto makeControl = [&] {
        CreateWindowExW(0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 8, 8, 80, 24,
                        made.window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(1)),
                        GetModuleHandleW(nullptr), nullptr);
    };
    // As programs that build their whole window before showing it.
    if (spec.controlsFirst) makeControl();
    // The window exists but is still hidden here, and pumping keeps it answering other processes.
    if (spec.showDelayMs > 0) PumpFor(spec.showDelayMs);
    switch (spec.show) {
        case ShowAs::Normal:
            ShowWindow(made.window, SW_SHOWNORMAL);
            break;
        case ShowAs::Minimized:
            ShowWindow(made.window, SW_SHOWMINIMIZED);
            break;
        case ShowAs::Maximized:
            ShowWindow(made.window, SW_SHOWMAXIMIZED);
            break;
        case ShowAs::Hidden:
            break;
    }
    // Paints now instead of waiting for the message loop, which the caller may not have entered
    // yet.
    if (spec.show != ShowAs::Hidden) UpdateWindow(made.window);
    if (spec.childControl && !spec.controlsFirst) makeControl();
    if (spec.titleDelayMs > 0) {
        PumpFor(spec.titleDelayMs);
        SetWindowTextW(made.window, spec.title.c_str());
    }
    // A splash screen, or a program that starts in the tray.
    if (spec.hideAfterShowMs > 0) {
        // Counts from the end of the steps before it: a title delay of 200 and a hide delay of 300
        // hide the window about 500 ms after it was shown.
        PumpFor(spec.hideAfterShowMs);
        ShowWindow(made.window, SW_HIDE);
    }
    return made;
}

}  // namespace pelnora::e2e
