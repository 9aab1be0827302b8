#include "slots/SlotMonitorsFile.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace pelnora::slots {

namespace {

constexpr wchar_t kInterfaceKey[] = L"Interface";
constexpr wchar_t kLeftKey[] = L"Left";
constexpr wchar_t kTopKey[] = L"Top";
constexpr wchar_t kWidthKey[] = L"Width";
constexpr wchar_t kHeightKey[] = L"Height";

std::wstring NodePath() { return std::wstring(L"/") + kSlotMonitorsNode; }

std::wstring SlotName(std::size_t slot) { return L"Slot" + std::to_wstring(slot); }

// Far beyond any desktop, and small enough that no sum or difference of two
// coordinates overflows, whatever a hand-edited file holds.
constexpr std::int32_t kMaxCoordinate = 1 << 24;

std::int32_t Bounded(std::int32_t value, std::int32_t lowest) {
    return std::clamp(value, lowest, kMaxCoordinate);
}

}  // namespace

void ReadSlotMonitors(settings::TXMLIniFile& ini, SlotTable& table) {
    // Looked up by path, not opened, so the current node stays.
    if (!ini.NodeExists(NodePath())) return;
    const settings::XMLNode node = ini.ChildNodeByName(kSlotMonitorsNode, ini.RootNode());
    for (std::size_t i = 0; i < table.MIdentity.size(); ++i) {
        if (!ini.NodeExists(NodePath() + L"/" + SlotName(i))) continue;
        const settings::XMLNode slot = ini.ChildNodeByName(SlotName(i), node);
        MonitorIdentity identity;
        identity.interfaceName = ini.ReadString(kInterfaceKey, std::wstring(), slot);
        const std::int32_t left = Bounded(ini.ReadInteger(kLeftKey, 0, slot), -kMaxCoordinate);
        const std::int32_t top = Bounded(ini.ReadInteger(kTopKey, 0, slot), -kMaxCoordinate);
        const std::int32_t width = Bounded(ini.ReadInteger(kWidthKey, 0, slot), 0);
        const std::int32_t height = Bounded(ini.ReadInteger(kHeightKey, 0, slot), 0);
        identity.bounds = {left, top, left + width, top + height};
        table.MIdentity[i] = identity;
    }
}

void WriteSlotMonitors(settings::TXMLIniFile& ini, const SlotTable& table) {
    if (!table.HasIdentities()) {
        if (ini.NodeExists(NodePath())) ini.DeleteNode(kSlotMonitorsNode, ini.RootNode());
        return;
    }
    ini.OpenNode(NodePath(), true);
    const settings::XMLNode node = ini.CurrentNode();
    for (std::size_t i = 0; i < table.MIdentity.size(); ++i) {
        const auto& identity = table.MIdentity[i];
        if (!identity) {
            ini.DeleteNode(SlotName(i), node);
            continue;
        }
        ini.OpenNode(NodePath() + L"/" + SlotName(i), true);
        ini.WriteString(kInterfaceKey, identity->interfaceName);
        ini.WriteInteger(kLeftKey, identity->bounds.left);
        ini.WriteInteger(kTopKey, identity->bounds.top);
        ini.WriteInteger(kWidthKey, identity->bounds.Width());
        ini.WriteInteger(kHeightKey, identity->bounds.Height());
    }
    ini.CloseNode();
}

}  // namespace pelnora::slots
