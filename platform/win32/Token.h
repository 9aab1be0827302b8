// Reading an access token: the user it stands for and its integrity level.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

namespace pelnora::win32 {

// OpenProcessToken(TOKEN_QUERY) on the process, then
// GetTokenInformation(TokenIntegrityLevel): the last sub-authority of the
// mandatory label; nothing when the token cannot be opened or read.
std::optional<std::uint32_t> ProcessIntegrityLevel(HANDLE process);
// GetTokenInformation(TokenUser) of this process, as a string SID; empty
// when it cannot be read.
std::wstring CurrentUserSid();

}  // namespace pelnora::win32
