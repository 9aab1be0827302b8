/*
 * Builds a failed outcome from the step, the system's text for the error and its code, copying the
 * text before the buffer FormatMessageW allocated is freed.
 */
#include "platform/win32/SystemError.h"

#include "common/Utf8.h"

namespace pelnora::platform {

FileOutcome SystemErrorOutcome(const std::string& step, DWORD error) {
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length ? std::wstring(buffer, length) : std::wstring();
    if (buffer) ::LocalFree(buffer);
    // System texts usually end in a full stop and a line break; cut off, they let the code follow
    // directly, as in "opening failed: Access is denied (5)".
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' ||
                             text.back() == L'.'))
        text.pop_back();
    std::string message = step + ": ";
    message += text.empty() ? std::string("system error") : WideToUtf8Lossy(text);
    message += " (" + std::to_string(error) + ")";
    return FileOutcome{false, std::move(message)};
}

}  // namespace pelnora::platform
