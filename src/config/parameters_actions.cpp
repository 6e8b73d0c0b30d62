/*
 * Wires the parameters page to the link. Each option control named in the Parameters table gets a
 * click handler that writes that parameter's register, the 16-register block read of kind 88 is
 * decoded back into the controls and into readWords_, and the factory reset runs as a two-step
 * operation on the link's sequencer, unlock first and then the reset command. Handlers that start
 * traffic first check IdleOnly or ControlChange, then hand DeferIfBusy a lambda that repeats the
 * same call and return when it reports true.
 */
#include "config/clock_frame.h"
#include "config/parameters_page.h"
#include "config/window_lock.h"
#include "link/connection_settings.h"
#include "link/register_map.h"

namespace tarem::config {

namespace {
constexpr int StartIntervalMs = 20;
constexpr std::size_t BlockSize = 16;
} // namespace

void ParametersPage::attachHandlers() {
    frame_.TeTabSheet2.onShow = [this](ui::Object& s) { TeTabSheet2Show(s); };
    BUTT_A2.onClick = [this](ui::Object& s) { BUTT_A2Click(s); };
    BUTT_A3.onClick = [this](ui::Object& s) { BUTT_A3Click(s); };
    TimeSet_Butt.onClick = [this](ui::Object& s) { TimeSet_ButtClick(s); };
    // The handler keeps a reference to p, which points into the static Parameters table and so
    // stays valid for the whole program.
    for (const Parameter& p : Parameters) {
        for (const ParameterOption& o : p.options) {
            if (o.control.empty()) {
                continue;
            }
            // named finds controls on the form by name, so every control name in the table must
            // match a control declared on the page.
            auto& control = named<ui::Control>(o.control);
            const auto handler = [this, &p, &control](ui::Object&) { ParameterClick(p, control); };
            if (p.checkBox) {
                named<ui::CheckBox>(o.control).onClick = handler;
            } else {
                named<ui::RadioButton>(o.control).onClick = handler;
            }
        }
    }

    // The decoder returns 0 whatever the answer holds.
    link_.registerReadDecoder(
        ParametersKind, [this](const link::Answer& a) { return DecodeParameters(a); }, true);
    // The unlock write is sent without MarkRequest, unlike the reset write, and the step moves
    // straight on to the reset code.
    link_.registerStep(FactoryResetUnlock, [this] {
        link_.SendWriteRegister(link::reg::Unlock, link::reg::UnlockCode);
        link_.ContinueWith(FactoryResetCommand);
    });
    link_.registerStep(FactoryResetCommand, [this] {
        link_.MarkRequest(link_.SendWriteRegister(link::reg::FactoryReset, link::reg::ResetCode),
                          link::kind::FactoryReset);
        link_.StepsDone();
    });
    link_.registerOperation(FactoryResetUnlock, FactoryResetCommand,
                            [this] { SetWindowLocked(frame_, false); });
}

void ParametersPage::TeTabSheet2Show(ui::Object& /*sender*/) {
    if (!link_.IdleOnly() || link_.DeferIfBusy([this](ui::Object& s) { TeTabSheet2Show(s); })) {
        return;
    }
    readParameters();
}

void ParametersPage::BUTT_A2Click(ui::Object& /*sender*/) {
    if (!link_.IdleOnly() || link_.DeferIfBusy([this](ui::Object& s) { BUTT_A2Click(s); })) {
        return;
    }
    readParameters();
}

// All 16 registers come back in one request; the decoder indexes the answer by each parameter's
// register minus ParameterBlock, so every table register must fall within those 16.
void ParametersPage::readParameters() {
    link_.MarkRequest(link_.SendReadRegisters(link::reg::ParameterBlock, BlockSize), ParametersKind,
                      true);
}

void ParametersPage::ParameterClick(const Parameter& parameter, ui::Control& control) {
    if (!link_.ControlChange() || link_.DeferIfBusy([this, &parameter, &control](ui::Object&) {
            ParameterClick(parameter, control);
        })) {
        return;
    }
    // A radio button whose name matches no option of the parameter writes this 0.
    std::uint16_t value = 0;
    // Checked writes the single option's value, 1 for every check box in the table; unchecked
    // writes 0.
    if (parameter.checkBox) {
        value = dynamic_cast<ui::CheckBox&>(control).checked() ? parameter.options[0].value : 0;
    } else {
        // The option whose control name equals the clicked control's name gives the value, so
        // RB_F0 writes 255 and RB_E1 writes 1.
        for (const ParameterOption& o : parameter.options) {
            if (o.control == control.name()) {
                value = o.value;
            }
        }
    }
    link_.MarkRequest(link_.SendWriteRegister(parameter.reg, value), link::kind::PlainWrite);
}

void ParametersPage::BUTT_A3Click(ui::Object& /*sender*/) {
    if (!link_.IdleOnly() || link_.DeferIfBusy([this](ui::Object& s) { BUTT_A3Click(s); })) {
        return;
    }
    link_.StartOperation(FactoryResetUnlock, StartIntervalMs);
}

void ParametersPage::TimeSet_ButtClick(ui::Object& /*sender*/) {
    if (!link_.IdleOnly() || link_.DeferIfBusy([this](ui::Object& s) { TimeSet_ButtClick(s); })) {
        return;
    }
    // Date and time come from one reading of the PC clock.
    const auto frame = ClockFrame(link_.state.DeviceAddress, clock_.now());
    link_.MarkRequest(link_.SendFrame(frame, ClockAnswerLength), link::kind::PlainWrite, true);
}

std::uint8_t ParametersPage::DecodeParameters(const link::Answer& answer) {
    for (std::size_t i = 0; i < Parameters.size(); ++i) {
        const Parameter& p = Parameters[i];
        // The whole word is kept for ReadWord; only its low byte drives the controls.
        readWords_[i] = answer.word(p.reg - link::reg::ParameterBlock);
        const std::uint8_t low = answer.low(p.reg - link::reg::ParameterBlock);
        // For aspt-outputs (ZeroTest) a low byte of 0 selects RB_F1, and any non-zero byte, 255 or
        // 1 alike, selects RB_F0; for fire-duration (ExactCode) a low byte of 0 or 3 selects
        // nothing.
        const ParameterOption* option = DecodedOption(p, low);
        // A check box is checked when its option matched: under ExactCode only for a low byte of
        // 1, under ZeroTest for any non-zero byte.
        if (p.checkBox) {
            named<ui::CheckBox>(p.options[0].control).setChecked(option != nullptr);
        } else if (option != nullptr) {
            named<ui::RadioButton>(option->control).setChecked(true);
        } else {
            // No option matched, so the whole radio group is cleared and no earlier choice stays
            // shown.
            named<ui::RadioButton>(p.options[0].control).group().clear();
        }
    }
    return 0;
}

} // namespace tarem::config
