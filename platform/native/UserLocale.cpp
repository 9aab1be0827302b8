// Outside Windows the settings use the fixed invariant locale and have no
// system date parser: results must not depend on the machine.
#include "platform/UserLocale.h"

namespace pelnora::platform {

TFormatSettings ReadUserFormatSettings() { return TFormatSettings{}; }

SystemDateParse ParseDateWithSystem(const std::wstring&, double&) {
    return SystemDateParse::NotADate;
}

}  // namespace pelnora::platform
