// testwin.exe: one top-level window as its command line describes (see
// ToCommandLine in support/TestWindow.h), for the end-to-end tests:
//   testwin.exe [--title=T] [--class=C] [--rect=X,Y,W,H] [--popup] [--no-maximize-box]
//               [--tool] [--disabled] [--hidden|--minimized|--maximized] [--show-delay=MS]
//               [--no-child] [--controls-first] [--title-delay=MS] [--hide-after-show=MS]
//               [--restore-after-maximize=MS] [--owner-class=C [--owner-rect=X,Y,W,H]
//               [--owner-no-maximize-box] [--owner-hidden]] [--parent=HWND]
//               [--report-file=PATH] [--print-report] [--timeout=SECONDS]
//               [--hang-after=MS --hang-for=MS]
// Reports "hwnd=N owner=N pid=N" once the window is ready, runs until the
// window is closed (WM_CLOSE: exit code 0) or the timeout passes (exit code 3)
// so that it never outlives a test. Exit code 2: bad arguments or no window.
#include <windows.h>
#include <shellapi.h>

#include <stdexcept>
#include <string>

#include "support/TestWindow.h"

namespace {

constexpr int kTimedOut = 3;
constexpr int kFailed = 2;

void CALLBACK OnTimeout(HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(kTimedOut); }

// A program that stops answering: its thread reads no message for a while.
DWORD hangForMs = 0;
void CALLBACK OnHang(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    Sleep(hangForMs);
}

std::string Narrow(const std::wstring& text) {
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

void WriteAll(HANDLE file, const std::string& text) {
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// Written to a temporary name first, so a reader never sees half a line.
bool WriteReport(const std::wstring& path, const std::string& line) {
    const std::wstring temp = path + L".tmp";
    HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    WriteAll(file, line);
    CloseHandle(file);
    return MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
}

void ShowError(const std::wstring& text) {
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (err && err != INVALID_HANDLE_VALUE) WriteAll(err, "testwin: " + Narrow(text) + "\n");
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv) return kFailed;
    std::wstring error;
    const auto options = pelnora::e2e::ParseCommandLine(argc, argv, &error);
    LocalFree(argv);
    if (!options) {
        ShowError(error);
        return kFailed;
    }

    // The timeout runs from the start, also through a show delay.
    SetTimer(nullptr, 0, static_cast<UINT>(options->timeoutSeconds) * 1000u, OnTimeout);
    pelnora::e2e::TestWindows windows;
    try {
        windows = pelnora::e2e::CreateTestWindows(options->window, true);
    } catch (const std::exception& e) {
        ShowError(L"cannot make the window");
        return kFailed;
    }

    const std::string report =
        "hwnd=" + std::to_string(reinterpret_cast<UINT_PTR>(windows.window)) +
        " owner=" + std::to_string(reinterpret_cast<UINT_PTR>(windows.owner)) +
        " pid=" + std::to_string(GetCurrentProcessId()) + "\n";
    if (!options->reportFile.empty() && !WriteReport(options->reportFile, report)) {
        ShowError(L"cannot write " + options->reportFile);
        return kFailed;
    }
    if (options->printReport) {
        HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
        if (out && out != INVALID_HANDLE_VALUE) WriteAll(out, report);
    }

    if (options->hangForMs > 0) {
        hangForMs = static_cast<DWORD>(options->hangForMs);
        SetTimer(nullptr, 0, static_cast<UINT>(options->hangAfterMs), OnHang);
    }

    MSG msg{};
    int code = 0;
    for (;;) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            code = static_cast<int>(msg.wParam);
            break;
        }
        if (got == -1) {
            code = kFailed;
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (IsWindow(windows.window)) DestroyWindow(windows.window);
    if (windows.owner && IsWindow(windows.owner)) DestroyWindow(windows.owner);
    return code;
}
