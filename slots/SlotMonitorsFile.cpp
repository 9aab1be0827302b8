#include "slots/SlotMonitorsFile.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "common/MessageText.h"
#include "common/Utf8.h"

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

// What could be read of one slot's element, each value that could not
// counting as missing, and the first such value named with its place.
struct SlotRead {
    MonitorIdentity identity;
    std::string error;  // empty when every value was read
};

SlotRead ReadSlot(settings::TXMLIniFile& ini, const settings::XMLNode& slot, std::size_t i) {
    SlotRead read;
    const auto orMissing = [&](const wchar_t* key, auto value) -> decltype(value()) {
        try {
            return value();
        } catch (const settings::ESettingsError& error) {
            if (read.error.empty()) {
                read.error = "The " + WideToUtf8Lossy(key) + " of " + WideToUtf8Lossy(SlotName(i)) +
                             " of " + WideToUtf8Lossy(kSlotMonitorsNode) +
                             InTheSettingsFile(ini.XMLDocument()->FileName()) + ": " + error.what();
            }
            return {};
        }
    };
    const auto number = [&](const wchar_t* key, std::int32_t lowest) {
        return Bounded(orMissing(key, [&] { return ini.ReadInteger(key, 0, slot); }), lowest);
    };
    read.identity.interfaceName = orMissing(
        kInterfaceKey, [&] { return ini.ReadString(kInterfaceKey, std::wstring(), slot); });
    const std::int32_t left = number(kLeftKey, -kMaxCoordinate);
    const std::int32_t top = number(kTopKey, -kMaxCoordinate);
    const std::int32_t width = number(kWidthKey, 0);
    const std::int32_t height = number(kHeightKey, 0);
    read.identity.bounds = {left, top, left + width, top + height};
    return read;
}

}  // namespace

void ReadSlotMonitors(settings::TXMLIniFile& ini, SlotTable& table) {
    // Looked up by path, not opened, so the current node stays.
    if (!ini.NodeExists(NodePath())) return;
    const settings::XMLNode node = ini.ChildNodeByName(kSlotMonitorsNode, ini.RootNode());
    std::string error;
    for (std::size_t i = 0; i < table.MIdentity.size(); ++i) {
        if (!ini.NodeExists(NodePath() + L"/" + SlotName(i))) continue;
        SlotRead read = ReadSlot(ini, ini.ChildNodeByName(SlotName(i), node), i);
        table.MIdentity[i] = std::move(read.identity);
        if (error.empty()) error = std::move(read.error);
    }
    if (!error.empty()) throw settings::ESettingsError(error);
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
        if (ini.NodeExists(NodePath() + L"/" + SlotName(i))) {
            const SlotRead read = ReadSlot(ini, ini.ChildNodeByName(SlotName(i), node), i);
            // An element that cannot be read whole stays as the user wrote
            // it while the slot holds what could be read of it: no value
            // made up for it replaces the text. Stored anew, it is written
            // afresh, whatever its values' elements held.
            if (!read.error.empty()) {
                if (read.identity == *identity) continue;
                ini.DeleteNode(SlotName(i), node);
            }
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
