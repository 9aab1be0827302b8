/*
 * Turns the table kTrayMenu into a native popup menu and maps command ids back to table positions.
 * The native menu is built once, in the constructor; Track refreshes its check marks and greying
 * from the switches before it opens. The owner hands the id of a choice to ItemOf to get the
 * position back.
 */
#include "ui/win32/PopupMenu.h"

#include <stdexcept>

#include "ui/main.h"
#include "ui/win32/CommandIds.h"

namespace pelnora::win32 {

namespace {

using ui::kTrayMenu;

constexpr UINT CommandOf(std::size_t item) { return kFirstMenuCommand + static_cast<UINT>(item); }

// The ids that tests and other programs may send stay where they were.
static_assert(CommandOf(ui::kStopItem) == kCmdStop);
static_assert(CommandOf(ui::kChangeItem) == kCmdChange);
static_assert(CommandOf(ui::kAlwaysItem) == kCmdAlways);
// The position comes from the id, here 105 - 101 = 4, so moving this row in the table stops the
// build.
static_assert(kTrayMenu[kCmdConfig - kFirstMenuCommand].handler == &ui::TmainForm::PPConfigClick);
static_assert(kTrayMenu[kCmdClose - kFirstMenuCommand].handler == &ui::TmainForm::PPCloseClick);

HMENU BuildMenu() {
    // Owned here until the release at the end, so a throw midway destroys the half-built menu.
    UniqueMenu menu(::CreatePopupMenu());
    if (!menu) throw std::runtime_error("The tray menu cannot be created.");
    for (std::size_t i = 0; i < kTrayMenu.size(); ++i) {
        const ui::TrayMenuItem& item = kTrayMenu[i];
        // A separator gets no id but uses up a position, so the ids skip a number there.
        const BOOL added = item.caption == nullptr
                               ? ::AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr)
                               : ::AppendMenuW(menu.get(), MF_STRING, CommandOf(i), item.caption);
        if (!added) throw std::runtime_error("The tray menu cannot be created.");
        // Shown in bold; a double-click on the tray icon runs it.
        if (item.isDefault) ::SetMenuDefaultItem(menu.get(), CommandOf(i), FALSE);
    }
    return menu.release();
}

}  // namespace

PopupMenu::PopupMenu() : menu_(BuildMenu()) {}

std::optional<std::size_t> PopupMenu::ItemOf(unsigned id) {
    // Only the range is checked: a separator's position is returned too.
    if (id < kFirstMenuCommand || id >= CommandOf(kTrayMenu.size())) return std::nullopt;
    return id - kFirstMenuCommand;
}

void PopupMenu::Draw(const watch::Switches& state) const {
    for (std::size_t i = 0; i < kTrayMenu.size(); ++i) {
        const ui::TrayMenuItem& item = kTrayMenu[i];
        if (item.caption == nullptr) continue;
        ::CheckMenuItem(menu_.get(), CommandOf(i),
                        MF_BYCOMMAND | (item.Checked(state) ? MF_CHECKED : MF_UNCHECKED));
        ::EnableMenuItem(menu_.get(), CommandOf(i),
                         MF_BYCOMMAND | (item.Enabled(state) ? MF_ENABLED : MF_GRAYED));
    }
}

void PopupMenu::Track(HWND owner, POINT at, const watch::Switches& state) const {
    Draw(state);
    UINT align = TPM_LEFTALIGN;
    // Where the system drops menus to the left, the menu's right edge goes at the point.
    if (::GetSystemMetrics(SM_MENUDROPALIGNMENT) != 0) align = TPM_RIGHTALIGN;
    ::TrackPopupMenu(menu_.get(), TPM_RIGHTBUTTON | align, at.x, at.y, 0, owner, nullptr);
}

}  // namespace pelnora::win32
