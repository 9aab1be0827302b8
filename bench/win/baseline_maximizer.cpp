// The least a window maximizer can do: one out-of-context hook for window
// creation that raises the reported handle to its top-level window and shows
// it maximized, nothing else. The benchmarks measure pelnora against it.
#include <windows.h>

namespace {

constexpr wchar_t kClass[] = L"PelbenchBaselineMaximizer";

void CALLBACK OnCreate(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG, LONG, DWORD, DWORD) {
    if (event != EVENT_OBJECT_CREATE || hwnd == nullptr) return;
    if (HWND top = ::GetAncestor(hwnd, GA_ROOT)) ::ShowWindow(top, SW_SHOWMAXIMIZED);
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
    HWINEVENTHOOK hook =
        ::SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_CREATE, nullptr, OnCreate, 0, 0,
                          WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
    if (hook == nullptr) return 1;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = kClass;
    ::RegisterClassExW(&wc);
    // Hidden; it only lets the driver see that the loop runs and close it.
    if (::CreateWindowExW(0, kClass, L"baseline", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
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
