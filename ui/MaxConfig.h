// The maximized-size editor form: owns the per-monitor maximized-size table,
// loads it at creation, recomputes it when shown, stores the editor's bounds
// on OK and saves the table at every close.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/Platform.h"
#include "platform/Ui.h"
#include "settings/SettingsFile.h"
#include "slots/SlotTable.h"

namespace pelnora::ui {

using slots::SlotTable;

class TMaxConfigForm {
public:
    static constexpr int kSlotCount = SlotTable::kSlotCount;
    // Steps of the 縦/横 buttons, in pixels.
    static constexpr int kSizeStep = 50;

    // The table is filled by the creation handler and saved at every close,
    // into the settings file.
    TMaxConfigForm(platform::Platform& platform, platform::EditorWindow& window, SlotTable& table,
                   settings::SettingsFile& settingsFile);

    // Handlers; errors leave them as exceptions (the host shows the box).
    void FormCreate();
    void FormShow();
    // Saves the table; also asked by the host before a log-off or shutdown.
    void FormCloseQuery(bool& canClose);
    void WMEXITSIZEMOVE();
    void TBResetClick();
    void TBHeightM50Click();
    void TBHeightP50Click();
    void TBWidthM50Click();
    void TBWidthP50Click();
    void TBOKClick();
    void TBCancelClick();

    // Shows the editor modally; returns when it has closed. A second call
    // while it is shown does nothing.
    void ShowModal();
    // Asks the close query (which saves), then hides the window and ends the
    // modal showing. When the save fails the editor closes all the same and
    // the error leaves as an exception for the host to show; the table in
    // memory keeps its values.
    void Close();

    bool Slot(int monitorIndex, platform::Bounds& out) const {
        return table_.Slot(platform_.screen, monitorIndex, out);
    }
    bool Initial(int slot) const { return FInit.at(static_cast<std::size_t>(slot)); }

    // The editor's caption for a monitor index.
    static std::wstring CaptionFor(int monitorIndex);

private:
    SlotTable& table_;

public:
    // The table's fields, under the names the form has always given them.
    std::array<std::int32_t, kSlotCount>& MTop = table_.MTop;
    std::array<std::int32_t, kSlotCount>& MLeft = table_.MLeft;
    std::array<std::int32_t, kSlotCount>& MWidth = table_.MWidth;
    std::array<std::int32_t, kSlotCount>& MHeight = table_.MHeight;

private:
    // Monitor i's work area grown by the sizing frame on every side; false
    // when there is no monitor i.
    bool WorkAreaRectangle(int monitorIndex, platform::Bounds& out);
    // The slots that follow their monitor take its work area as it is now.
    void Recompute();
    int WindowMonitorIndex();

    // Whether the monitors of the slots were read from the file at creation.
    bool monitorsRead_ = false;
    platform::Platform& platform_;
    platform::EditorWindow& window_;
    settings::SettingsFile& settingsFile_;
    bool showing_ = false;
    std::array<bool, kSlotCount>& FInit = table_.FInit;
    std::array<bool, kSlotCount>& CreationBounds = table_.CreationBounds;
};

}  // namespace pelnora::ui
