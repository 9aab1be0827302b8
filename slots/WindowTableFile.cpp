/*
 * Carries the slot table to and from the settings file, one group of five numbered keys per slot.
 * Reading and writing both work inside the opened node and close it at the end.
 */
#include "slots/WindowTableFile.h"

#include <algorithm>
#include <array>
#include <string>

namespace pelnora::slots {

namespace {

constexpr wchar_t kWindowNode[] = L"/Window";

// Key(L"Top", 3) gives "Top3".
std::wstring Key(const wchar_t* word, int slot) { return word + std::to_wstring(slot); }

}  // namespace

void ReadWindowTable(settings::TXMLIniFile& ini, SlotTable& table,
                     const platform::Bounds& defaults) {
    ini.OpenNode(kWindowNode, true);
    for (int slot = 0; slot < SlotTable::kSlotCount; ++slot) {
        const auto i = static_cast<std::size_t>(slot);
        table.FInit[i] = ini.ReadBool(Key(L"Initial", slot), true);
        table.MTop[i] = ini.ReadInteger(Key(L"Top", slot), defaults.top);
        table.MLeft[i] = ini.ReadInteger(Key(L"Left", slot), defaults.left);
        table.MHeight[i] = ini.ReadInteger(Key(L"Height", slot), defaults.height);
        table.MWidth[i] = ini.ReadInteger(Key(L"Width", slot), defaults.width);
        // The arrays are filled directly, not through SetBounds, so the flag has to be set here.
        // One key present is enough to clear it: with only Width3 in the file, slot 3 takes the
        // other three values from the defaults, yet Reaches tests it against the work area.
        table.CreationBounds[i] = std::ranges::none_of(
            std::array{L"Top", L"Left", L"Height", L"Width"},
            [&](const wchar_t* word) { return ini.NodeExists(Key(word, slot)); });
    }
    ini.CloseNode();
}

// CreationBounds is not stored.
void WriteWindowTable(settings::TXMLIniFile& ini, const SlotTable& table) {
    ini.OpenNode(kWindowNode, true);
    for (int slot = 0; slot < SlotTable::kSlotCount; ++slot) {
        const auto i = static_cast<std::size_t>(slot);
        ini.WriteBool(Key(L"Initial", slot), table.FInit[i]);
        ini.WriteInteger(Key(L"Left", slot), table.MLeft[i]);
        ini.WriteInteger(Key(L"Top", slot), table.MTop[i]);
        ini.WriteInteger(Key(L"Width", slot), table.MWidth[i]);
        ini.WriteInteger(Key(L"Height", slot), table.MHeight[i]);
    }
    ini.CloseNode();
}

}  // namespace pelnora::slots
