// The table as the settings file keeps it, under "/Window": per slot 0 to
// 9 the keys Initial0, Left0, Top0, Width0 and Height0 (and so on), read
// and written here only; the monitors of the slots are SlotMonitorsFile.h.
#pragma once

#include "platform/Ui.h"
#include "settings/XMLIniFiles.h"
#include "slots/SlotTable.h"

namespace pelnora::slots {

// Fills the table from the file: a slot's missing values are true for
// Initial and the defaults (the editor's bounds at its creation) for the
// rectangle, and a slot with none of its rectangle keeps CreationBounds.
// A value that cannot be read raises ESettingsError and ends the read
// there: later slots keep what they held.
void ReadWindowTable(settings::TXMLIniFile& ini, SlotTable& table,
                     const platform::Bounds& defaults);
// Writes every slot's Initial and rectangle.
void WriteWindowTable(settings::TXMLIniFile& ini, const SlotTable& table);

}  // namespace pelnora::slots
