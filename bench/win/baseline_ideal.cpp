// The least work the job can take, with pelnora's own hook and call form:
// the same hook range and flags, at once back from every event but a
// create, the top-level window of the reported handle, no hidden, maximized
// or maximize-box-less window, each window once (a hash set of handles),
// and the maximization posted with ShowWindowAsync as pelnora posts it. The
// benchmarks measure pelnora's latency and burst rate against it.
#include <windows.h>

#include <unordered_set>

namespace {

constexpr wchar_t kClass[] = L"PelbenchIdealMaximizer";

// Handles already maximized. Never pruned: a benchmark run is far too short
// for a handle value to come back.
std::unordered_set<HWND>* g_handled = nullptr;

void CALLBACK OnEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG, LONG, DWORD, DWORD) {
    if (event != EVENT_OBJECT_CREATE || hwnd == nullptr) return;
    HWND top = ::GetAncestor(hwnd, GA_ROOT);
    if (top == nullptr) return;
    // The set first: it is answered inside this process, the tests below
    // each ask the window system.
    if (g_handled->count(top) != 0) return;
    if (!::IsWindowVisible(top) || ::IsZoomed(top)) return;
    if ((::GetWindowLongPtrW(top, GWL_STYLE) & WS_MAXIMIZEBOX) == 0) return;
    g_handled->insert(top);
    ::ShowWindowAsync(top, SW_SHOWMAXIMIZED);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    std::unordered_set<HWND> handled;
    handled.reserve(4096);
    g_handled = &handled;
    // pelnora's range and flags: out of context, so every event of every
    // other process is queued to this thread, and it pays for that.
    HWINEVENTHOOK hook = ::SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, OnEvent, 0, 0,
                                           WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
    if (hook == nullptr) return 1;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = kClass;
    ::RegisterClassExW(&wc);
    // Hidden; it only lets the driver see that the loop runs and close it.
    if (::CreateWindowExW(0, kClass, L"ideal", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                          instance, nullptr) == nullptr) {
        ::UnhookWinEvent(hook);
        return 1;
    }
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    ::UnhookWinEvent(hook);
    return 0;
}
