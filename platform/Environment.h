// Environment references in texts, expanded as the system does.
#pragma once

#include <optional>
#include <string>

namespace pelnora::platform {

// Replaces each "%NAME%" reference by the value of the environment variable;
// a name that is not set stays as it is. None when the system cannot expand
// the text.
std::optional<std::wstring> ExpandEnvironmentReferences(const std::wstring& text);

}  // namespace pelnora::platform
