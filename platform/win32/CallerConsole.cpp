/*
 * Gives the starter of this program a line of text, and splits the command line into arguments.
 * The standard output is tried first; the parent's console is attached only when that is no file
 * or pipe, and is freed again after the write. A failed write is not reported to the caller.
 */
#include "platform/win32/CallerConsole.h"

#include <windows.h>
#include <shellapi.h>

#include "common/Utf8.h"
#include "platform/win32/Handles.h"

namespace pelnora::win32 {

namespace {

bool WriteAll(HANDLE out, const std::string& bytes) {
    DWORD written = 0;
    return ::WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

}  // namespace

void WriteLineForCaller(const std::wstring& line) {
    // Without a standard output the handle is null, and a failed query gives INVALID_HANDLE_VALUE,
    // so both are ruled out.
    const HANDLE redirected = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (redirected != nullptr && redirected != INVALID_HANDLE_VALUE) {
        const DWORD type = ::GetFileType(redirected);
        if (type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE) {
            WriteAll(redirected, WideToUtf8Lossy(line) + "\r\n");
            return;
        }
    }
    if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return;
    // CONOUT$ opens the screen of the console just attached, whatever the standard handles refer
    // to.
    const HANDLE h =
        ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        const UniqueHandle console(h);
        // The shell has shown its prompt already (it does not wait for a
        // GUI program), so the line starts on a line of its own.
        const std::wstring text = L"\r\n" + line + L"\r\n";
        DWORD written = 0;
        ::WriteConsoleW(console.get(), text.data(), static_cast<DWORD>(text.size()), &written,
                        nullptr);
    }
    ::FreeConsole();
}

std::vector<std::wstring> CommandLineArguments() {
    int count = 0;
    const UniqueLocal<wchar_t**> argv(::CommandLineToArgvW(::GetCommandLineW(), &count));
    if (!argv) return {};
    std::vector<std::wstring> args;
    // Index 0 is the program's name: prog -a b gives -a and b.
    for (int i = 1; i < count; ++i) args.emplace_back(argv.get()[i]);
    return args;
}

}  // namespace pelnora::win32
