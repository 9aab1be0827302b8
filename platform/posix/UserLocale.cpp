// Outside Windows the settings use the fixed invariant locale and have no
// system date parser: results must not depend on the machine.
#include "settings/Locale.h"

namespace pelnora::settings {

TFormatSettings ReadUserFormatSettings() { return InvariantFormatSettings(); }

SystemDateParse ParseDateWithSystem(const std::wstring&, double&) { return SystemDateParse::NotADate; }

}  // namespace pelnora::settings
