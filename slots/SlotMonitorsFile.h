// The monitors the slots were stored for, kept in the settings file beside
// the table, so that the "/Window" node keeps its fifty keys as they are:
//
//   <WindowMonitors>
//     <Slot1>                                     slot 1's monitor (Left1 ...)
//       <Interface Type="10">\\?\DISPLAY#...</Interface>
//       <Left Type="4">1920</Left>                its rectangle then
//       <Top Type="4">0</Top>
//       <Width Type="4">1280</Width>
//       <Height Type="4">1024</Height>
//     </Slot1>
//   </WindowMonitors>
//
// A slot without its element goes by its position; no element at all is a
// file written before pelnora kept this, and stays so until the editor
// stores a slot.
#pragma once

#include "settings/XMLIniFiles.h"
#include "slots/SlotTable.h"

namespace pelnora::slots {

inline constexpr wchar_t kSlotMonitorsNode[] = L"WindowMonitors";  // a child of the root

// Fills the table's identities from the file, slot by slot. A value that
// cannot be read counts as missing and its slot keeps the others; once
// every slot is read, the first such value raises ESettingsError naming the
// file, the element, the slot and the key. The current node is left as it
// was.
void ReadSlotMonitors(settings::TXMLIniFile& ini, SlotTable& table);
// Writes every slot's identity and removes those of slots without one; a
// table without any leaves the file without the element. A slot's element
// that cannot be read whole is left as it stands while the slot holds what
// could be read of it.
void WriteSlotMonitors(settings::TXMLIniFile& ini, const SlotTable& table);

}  // namespace pelnora::slots
