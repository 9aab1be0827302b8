// The native stand-in of System::FileStamp: stat's modification time in
// nanoseconds and the size.
#include <sys/stat.h>

#include "platform/System.h"
#include "common/Utf8.h"

namespace pelnora::platform {

std::optional<std::uint64_t> System::FileStamp(const std::wstring& path) {
    if (path.find(L'\0') != std::wstring::npos) return std::nullopt;
    const auto native = pelnora::TryWideToUtf8(path);
    struct stat st {};
    if (!native || ::stat(native->c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
    const auto time = static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1000000000u +
                      static_cast<std::uint64_t>(st.st_mtim.tv_nsec);
    // The size spread over all bits, so that a change of either shows.
    return time ^ (static_cast<std::uint64_t>(st.st_size) * 0x9E3779B97F4A7C15u);
}

}  // namespace pelnora::platform
