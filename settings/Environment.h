// Environment references in settings texts (one implementation per platform).
#pragma once

#include <string>

namespace pelnora::settings {

// Replaces each "%NAME%" reference by the value of the environment variable,
// as the system does; a name that is not set stays as it is. EOSError when
// the system cannot expand the text.
std::wstring ExpandEnvironmentReferences(const std::wstring& text);

}  // namespace pelnora::settings
