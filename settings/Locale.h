// The number, date and time formats that the settings file's text forms
// follow. An explicit object, so that a test can set any locale; the program
// uses the user's locale, read once per process.
#pragma once

#include <string>

#include "platform/UserLocale.h"

namespace pelnora::settings {

using platform::TFormatSettings;

// A fixed locale that does not depend on the machine.
inline TFormatSettings InvariantFormatSettings() { return TFormatSettings{}; }

// The user's locale, read from the system at the first call and then kept
// for the life of the process. Where the system offers none, the invariant one.
const TFormatSettings& UserFormatSettings();

using platform::ParseDateWithSystem;
using platform::ReadUserFormatSettings;
using platform::SystemDateParse;

}  // namespace pelnora::settings
