#include "ui/win32/PopupMenu.h"

#include <stdexcept>

#include "ui/win32/CommandIds.h"

namespace pelnora::win32 {

namespace {

// The menu in order; id 0 is a separator.
struct ItemDefinition {
    unsigned id;
    const wchar_t* caption;
    bool enabled;
};
constexpr ItemDefinition kItems[] = {
    {kCmdStop, L"停止", true},
    {0, nullptr, true},
    {kCmdChange, L"最大化サイズを変更", true},
    // Indented by one ideographic space under the item it depends on.
    {kCmdAlways, L"\u3000常時", false},
    {kCmdConfig, L"最大化サイズを指定", true},
    {0, nullptr, true},
    {kCmdClose, L"終了", true},
};

HMENU BuildMenu() {
    UniqueMenu menu(::CreatePopupMenu());
    if (!menu) throw std::runtime_error("The tray menu cannot be created.");
    for (const auto& item : kItems) {
        const BOOL added =
            item.id == 0
                ? ::AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr)
                : ::AppendMenuW(menu.get(), MF_STRING | (item.enabled ? MF_ENABLED : MF_GRAYED),
                                item.id, item.caption);
        if (!added) throw std::runtime_error("The tray menu cannot be created.");
    }
    // Shown in bold; a double-click on the tray icon runs it.
    ::SetMenuDefaultItem(menu.get(), kCmdStop, FALSE);
    return menu.release();
}

}  // namespace

PopupMenu::PopupMenu()
    : menu_(BuildMenu()),
      items_{Win32MenuItem(menu_.get(), kCmdStop), Win32MenuItem(menu_.get(), kCmdChange),
             Win32MenuItem(menu_.get(), kCmdAlways), Win32MenuItem(menu_.get(), kCmdConfig),
             Win32MenuItem(menu_.get(), kCmdClose)} {}

Win32MenuItem* PopupMenu::Item(unsigned id) {
    for (auto& item : items_) {
        if (item.Id() == id) return &item;
    }
    return nullptr;
}

bool PopupMenu::IsAutoCheck(unsigned id) {
    return id == kCmdStop || id == kCmdChange || id == kCmdAlways;
}

unsigned PopupMenu::DefaultItem() const {
    const UINT id = ::GetMenuDefaultItem(menu_.get(), FALSE, 0);
    return id == static_cast<UINT>(-1) ? 0 : id;
}

void PopupMenu::Track(HWND owner, POINT at) const {
    UINT align = TPM_LEFTALIGN;
    if (::GetSystemMetrics(SM_MENUDROPALIGNMENT) != 0) align = TPM_RIGHTALIGN;
    ::TrackPopupMenu(menu_.get(), TPM_RIGHTBUTTON | align, at.x, at.y, 0, owner, nullptr);
}

}  // namespace pelnora::win32
