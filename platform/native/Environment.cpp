// The expansion of "%NAME%" references as Windows does it, over the
// process environment.
#include <cstdlib>

#include "platform/Environment.h"
#include "common/Utf8.h"

namespace pelnora::platform {

std::optional<std::wstring> ExpandEnvironmentReferences(const std::wstring& text) {
    std::wstring out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t open = text.find(L'%', pos);
        if (open == std::wstring::npos) break;
        const std::size_t close = text.find(L'%', open + 1);
        if (close == std::wstring::npos) break;
        out.append(text, pos, open - pos);
        const std::wstring name = text.substr(open + 1, close - open - 1);
        const auto utf8 = TryWideToUtf8(name);
        const char* value = !name.empty() && utf8 && utf8->find('=') == std::string::npos
                                ? std::getenv(utf8->c_str())
                                : nullptr;
        // A name that is not set stays, with both its "%".
        out += value ? Utf8ToWide(value) : text.substr(open, close - open + 1);
        pos = close + 1;
    }
    out.append(text, pos, std::wstring::npos);
    return out;
}

}  // namespace pelnora::platform
