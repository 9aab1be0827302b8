// The maximized-size editor form: owns the per-monitor maximized-size table,
// loads it at creation, recomputes it when shown, stores the editor's bounds
// on OK and saves the table at every close.
#pragma once

#include <array>
#include <cstdint>

#include "platform/Platform.h"
#include "platform/Ui.h"

namespace pelnora::ui {

class TMaxConfigForm {
public:
    static constexpr int kSlotCount = 10;

    TMaxConfigForm(platform::Platform& platform, platform::EditorWindow& window);

    // Handlers; errors leave them as exceptions (the host shows the box).
    void FormCreate();
    void FormShow();
    void FormCloseQuery(bool& canClose);
    void WMEXITSIZEMOVE();
    void TBResetClick();
    void TBHeightM50Click();
    void TBHeightP50Click();
    void TBWidthM50Click();
    void TBWidthP50Click();
    void TBOKClick();
    void TBCancelClick();

    // Shows the editor modally; returns when it has closed.
    void ShowModal();

    // The slot of a monitor index, or false for an index without a slot.
    bool Slot(int monitorIndex, platform::Bounds& out) const;
    bool Initial(int slot) const { return FInit.at(static_cast<std::size_t>(slot)); }

    std::array<std::int32_t, kSlotCount> MTop{};
    std::array<std::int32_t, kSlotCount> MLeft{};
    std::array<std::int32_t, kSlotCount> MWidth{};
    std::array<std::int32_t, kSlotCount> MHeight{};

private:
    platform::Platform& platform_;
    platform::EditorWindow& window_;
    std::array<bool, kSlotCount> FInit{};
};

// The one editor form, filled by start-up before the message loop runs.
extern TMaxConfigForm* MaxConfigForm;

}  // namespace pelnora::ui
