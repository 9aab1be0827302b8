#include "ui/MaxConfig.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <limits>

#include "common/ScopeExit.h"
#include "settings/XMLIniFiles.h"
#include "slots/MonitorSlots.h"
#include "slots/SlotMonitorsFile.h"
#include "slots/WindowTableFile.h"
#include "wintools/Quorvane.h"

namespace pelnora::ui {

using platform::Bounds;
using platform::Metric;

namespace {

std::size_t At(int slot) { return static_cast<std::size_t>(slot); }

// One error for the one box that says both, the first first.
std::exception_ptr Both(const std::exception_ptr& first, const std::exception_ptr& second) {
    const auto message = [](const std::exception_ptr& error) -> std::string {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            return e.what();
        }
    };
    return std::make_exception_ptr(
        settings::ESettingsError(message(first) + "\n\n" + message(second)));
}

// A size step that never wraps and never asks for a negative size; the
// window manager's minimum tracking size is the real lower bound.
int Stepped(int size, int delta) {
    const long long next = static_cast<long long>(size) + delta;
    return static_cast<int>(
        std::clamp<long long>(next, 0, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

TMaxConfigForm::TMaxConfigForm(platform::Platform& platform, platform::EditorWindow& window,
                               SlotTable& table, settings::SettingsFile& settingsFile)
    : table_(table), platform_(platform), window_(window), settingsFile_(settingsFile) {}

std::wstring TMaxConfigForm::CaptionFor(int monitorIndex) {
    return L"pelnora - モニタ" + std::to_wstring(static_cast<long long>(monitorIndex) + 1) +
           L"の最大化サイズを指定";
}

int TMaxConfigForm::WindowMonitorIndex() {
    return wintools::GetMonitorIndexOfWindow(platform_, window_.Handle());
}

bool TMaxConfigForm::WorkAreaRectangle(int monitorIndex, Bounds& out) {
    auto& screen = platform_.screen;
    if (monitorIndex < 0 || monitorIndex >= screen.MonitorCount()) return false;
    const platform::Rect w = screen.Monitor(monitorIndex).workArea;
    auto& desktop = platform_.desktop;
    // Each metric is asked afresh: a theme or DPI change may have altered it.
    out.left = w.left - desktop.SystemMetric(Metric::CxFrame);
    out.top = w.top - desktop.SystemMetric(Metric::CyFrame);
    out.width = std::abs(w.right - w.left) + 2 * desktop.SystemMetric(Metric::CxFrame);
    out.height = std::abs(w.bottom - w.top) + 2 * desktop.SystemMetric(Metric::CyFrame);
    return true;
}

void TMaxConfigForm::FormCreate() {
    // The defaults are the window's bounds at creation.
    const Bounds defaults = window_.GetBounds();
    // Each part's error is caught for the other part to be read all the
    // same: the monitors are written back at the next close, and lost if
    // an unreadable value of the table had kept them from being read.
    std::exception_ptr tableError;
    std::exception_ptr monitorsError;
    {
        // Nothing is saved here (the constructor alone may make a new, empty
        // file). A value of the table that cannot be read ends the table's
        // load there; later entries keep false or 0.
        settingsFile_.Read([&](settings::TXMLIniFile& ini) {
            try {
                slots::ReadWindowTable(ini, table_, defaults);
            } catch (const settings::ESettingsError&) {
                tableError = std::current_exception();
            }
            // The document was read: what the element holds is known now.
            monitorsRead_ = true;
            try {
                slots::ReadSlotMonitors(ini, table_);
            } catch (const settings::ESettingsError&) {
                monitorsError = std::current_exception();
            }
        });
    }
    // The form keeps the font of its definition after an error of the
    // table; one of the monitors is reported once the table and the font
    // are in place.
    if (tableError)
        std::rethrow_exception(monitorsError ? Both(tableError, monitorsError) : tableError);
    window_.UseMenuFontFace();
    if (monitorsError) std::rethrow_exception(monitorsError);
}

void TMaxConfigForm::Recompute() {
    // Work areas change while the program runs (a taskbar moved or resized),
    // so the monitor list is read afresh.
    platform_.screen.Invalidate();
    const int count = std::min(platform_.screen.MonitorCount(), kSlotCount);
    for (int slot = 0; slot < count; ++slot) {
        const std::size_t i = At(slot);
        if (!FInit[i]) continue;
        Bounds r;
        if (!WorkAreaRectangle(slot, r)) continue;
        table_.SetBounds(slot, r);
    }
}

void TMaxConfigForm::FormShow() {
    Recompute();
    const int index = WindowMonitorIndex();
    // The rectangle stored for the monitor it stands on. A monitor beyond
    // the table, one whose slot is another monitor's, or an empty slot has
    // none to show: the editor opens on the monitor's work area instead.
    const slots::MonitorSlot slot = slots::SlotOfMonitor(table_, platform_.screen, index);
    Bounds target = slot.bounds;
    if (slot.slot >= 0 || WorkAreaRectangle(index, target)) {
        window_.SetLeft(target.left);
        window_.SetTop(target.top);
        window_.SetHeight(target.height);
        window_.SetWidth(target.width);
    }
    window_.SetCaption(CaptionFor(index));
}

void TMaxConfigForm::FormCloseQuery(bool& canClose) {
    settingsFile_.Edit([&](settings::TXMLIniFile& ini) {
        slots::WriteWindowTable(ini, table_);
        // Never read (the file could not be read at start, and was mended
        // since): the element stays as it is, unless the editor has stored
        // a slot with its monitor meanwhile.
        if (monitorsRead_ || table_.HasIdentities()) slots::WriteSlotMonitors(ini, table_);
    });
    canClose = true;
}

void TMaxConfigForm::WMEXITSIZEMOVE() { window_.SetCaption(CaptionFor(WindowMonitorIndex())); }

void TMaxConfigForm::TBResetClick() {
    platform_.screen.Invalidate();
    Bounds r;
    if (!WorkAreaRectangle(WindowMonitorIndex(), r)) return;
    window_.SetLeft(r.left);
    window_.SetTop(r.top);
    window_.SetWidth(r.width);
    window_.SetHeight(r.height);
}

void TMaxConfigForm::TBHeightM50Click() {
    window_.SetHeight(Stepped(window_.GetBounds().height, -kSizeStep));
}

void TMaxConfigForm::TBHeightP50Click() {
    window_.SetHeight(Stepped(window_.GetBounds().height, kSizeStep));
}

void TMaxConfigForm::TBWidthM50Click() {
    window_.SetWidth(Stepped(window_.GetBounds().width, -kSizeStep));
}

void TMaxConfigForm::TBWidthP50Click() {
    window_.SetWidth(Stepped(window_.GetBounds().width, kSizeStep));
}

void TMaxConfigForm::TBOKClick() {
    const int index = WindowMonitorIndex();
    // Stored with the monitor it belongs to; on a monitor without a slot
    // there is nothing to store into.
    const int slot = slots::SlotToStore(table_, platform_.screen, index);
    if (slot >= 0) slots::StoreSlot(table_, platform_.screen, slot, index, window_.GetBounds());
    Close();
}

void TMaxConfigForm::TBCancelClick() { Close(); }

void TMaxConfigForm::ShowModal() {
    if (showing_) return;
    showing_ = true;
    const ScopeExit notShowing([this] { showing_ = false; });
    FormShow();
    window_.ShowModal();
}

void TMaxConfigForm::Close() {
    bool canClose = true;
    try {
        FormCloseQuery(canClose);
    } catch (...) {
        // An editor that refused to close over an unwritable file would hold
        // the whole program modal: it closes, and the error is still shown.
        window_.Close();
        throw;
    }
    if (canClose) window_.Close();
}

}  // namespace pelnora::ui
