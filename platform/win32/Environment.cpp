#include <windows.h>

#include "platform/Environment.h"

namespace pelnora::platform {

std::optional<std::wstring> ExpandEnvironmentReferences(const std::wstring& text) {
    // Asked once for the size and once for the text; a variable that grows
    // in between only costs another round.
    for (;;) {
        const DWORD needed = ::ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
        if (needed == 0) return std::nullopt;
        std::wstring out(needed, L'\0');
        const DWORD written = ::ExpandEnvironmentStringsW(text.c_str(), out.data(), needed);
        if (written == 0) return std::nullopt;
        if (written <= needed) {
            out.resize(written - 1);  // the count includes the terminator
            return out;
        }
    }
}

}  // namespace pelnora::platform
