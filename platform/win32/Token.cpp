/*
 * Reads the user or the integrity level out of a process's access token. Both paths open the token
 * for queries, fetch a block of variable size and read the structure at its start. The SID pointer
 * in that structure leads into the same block, so the block must outlive each use of the SID. A
 * failing step gives an empty result without an error code.
 */
#include "platform/win32/Token.h"

#include <sddl.h>

#include <vector>

#include "platform/win32/Handles.h"

namespace pelnora::win32 {

namespace {

// The variable-size block GetTokenInformation fills; empty on failure.
std::vector<BYTE> TokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind) {
    // The first call has no buffer and is expected to fail; it is made for the size it leaves
    // behind. A size still 0 means the query itself failed.
    DWORD size = 0;
    ::GetTokenInformation(token, kind, nullptr, 0, &size);
    if (size == 0) return {};
    std::vector<BYTE> block(size);
    if (!::GetTokenInformation(token, kind, block.data(), size, &size)) return {};
    return block;
}

UniqueHandle OpenToken(HANDLE process) {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(process, TOKEN_QUERY, &token)) return {};
    return UniqueHandle(token);
}

std::optional<std::uint32_t> IntegrityLevelOfToken(HANDLE token) {
    const std::vector<BYTE> block = TokenInformation(token, ::TokenIntegrityLevel);
    if (block.size() < sizeof(TOKEN_MANDATORY_LABEL)) return std::nullopt;
    const auto* label = reinterpret_cast<const TOKEN_MANDATORY_LABEL*>(block.data());
    const PSID sid = label->Label.Sid;
    if (sid == nullptr || !::IsValidSid(sid)) return std::nullopt;
    const UCHAR count = *::GetSidSubAuthorityCount(sid);
    if (count == 0) return std::nullopt;
    // The level is the last sub-authority: S-1-16-8192 has one, at index 0, and gives 8192. A
    // count of 0 was ruled out above, as the index would wrap around.
    return *::GetSidSubAuthority(sid, count - 1u);
}

}  // namespace

std::optional<std::uint32_t> ProcessIntegrityLevel(HANDLE process) {
    const UniqueHandle token = OpenToken(process);
    if (!token) return std::nullopt;
    return IntegrityLevelOfToken(token.get());
}

std::wstring CurrentUserSid() {
    const UniqueHandle token = OpenToken(::GetCurrentProcess());
    if (!token) return {};
    const std::vector<BYTE> block = TokenInformation(token.get(), TokenUser);
    if (block.size() < sizeof(TOKEN_USER)) return {};
    wchar_t* text = nullptr;
    if (!::ConvertSidToStringSidW(reinterpret_cast<const TOKEN_USER*>(block.data())->User.Sid,
                                  &text)) {
        return {};
    }
    // Frees the system's string on leaving, after the returned std::wstring has copied it.
    const UniqueLocal<wchar_t*> owner(text);
    return text;
}

}  // namespace pelnora::win32
