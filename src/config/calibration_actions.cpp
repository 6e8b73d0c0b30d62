/*
 * Connects the calibration page to the link. Showing TeTabSheet6 or pressing TeButton3 reads the
 * one register at ModelCode as a ModelKind request, and DecodeModel shows the answer in RB_D0 or
 * RB_D1. Clicking either radio button stores its model code as the preset and runs a two-step
 * operation: an unlock write, then the preset write. The end of that operation unlocks the window.
 */
#include "config/calibration_page.h"
#include "config/window_lock.h"
#include "link/register_map.h"

namespace tarem::config {

namespace {
constexpr int StartIntervalMs = 20;
} // namespace

void CalibrationPage::attachHandlers() {
    frame_.TeTabSheet6.onShow = [this](ui::Object& s) { TeTabSheet6Show(s); };
    TeButton3.onClick = [this](ui::Object& s) { TeButton3Click(s); };
    RB_D0.onClick = [this](ui::Object&) { ModelClick(RB_D0, link::reg::ModelSixteenLoops); };
    RB_D1.onClick = [this](ui::Object&) { ModelClick(RB_D1, link::reg::ModelEightLoops); };

    link_.registerReadDecoder(
        ModelKind, [this](const link::Answer& a) { return DecodeModel(a); }, true);
    // The unlock write goes out first, and ContinueWith makes PresetWrite the next step, so the
    // model write follows the unlock.
    link_.registerStep(PresetUnlock, [this] {
        link_.SendWriteRegister(link::reg::Unlock, link::reg::UnlockCode);
        link_.ContinueWith(PresetWrite);
    });
    link_.registerStep(PresetWrite, [this] {
        // The register and the value come from the link state that SetPreset filled in ModelClick.
        const auto& s = link_.state;
        link_.SendWriteRegister(static_cast<std::uint16_t>(s.PresetRegister),
                                static_cast<std::uint16_t>(s.PresetValue));
        link_.StepsDone();
    });
    link_.registerOperation(PresetUnlock, PresetWrite, [this] { SetWindowLocked(frame_, false); });
}

void CalibrationPage::TeTabSheet6Show(ui::Object& /*sender*/) {
    if (!link_.IdleOnly() || link_.DeferIfBusy([this](ui::Object& s) { TeTabSheet6Show(s); })) {
        return;
    }
    link_.MarkRequest(link_.SendReadRegisters(link::reg::ModelCode, 1), ModelKind, true);
}

void CalibrationPage::TeButton3Click(ui::Object& sender) {
    // The refresh is the page's own read.
    TeTabSheet6Show(sender);
}

void CalibrationPage::ModelClick(ui::RadioButton& button, std::uint8_t modelCode) {
    // A busy link queues the click, to be replayed later with the same button and code.
    if (!link_.ControlChange() || link_.DeferIfBusy([this, &button, modelCode](ui::Object&) {
            ModelClick(button, modelCode);
        })) {
        return;
    }
    link_.SetPreset(link::reg::ModelCode, modelCode);
    link_.StartOperation(PresetUnlock, StartIntervalMs);
}

std::uint8_t CalibrationPage::DecodeModel(const link::Answer& answer) {
    const std::uint16_t model = answer.word(0);
    if (model == link::reg::ModelSixteenLoops) {
        RB_D0.setChecked(true);
    } else if (model == link::reg::ModelEightLoops) {
        RB_D1.setChecked(true);
    } else {
        // Any other code leaves neither button checked.
        modelGroup.clear();
    }
    return 0;
}

} // namespace tarem::config
