#include "link/register_map.h"
#include "monitor/status_decoder.h"
#include "monitor/status_page.h"

#include <algorithm>

namespace tarem::monitor {

namespace {
constexpr std::string_view StopCaption = "СТОП";
constexpr std::string_view ReadCaption = "ЗАПРОС ПАРАМЕТРОВ";
constexpr int StartIntervalMs = 20;
constexpr int PollIntervalMs = 1000;
} // namespace

void StatusPage::BUTT_A1Click(ui::Object& /*sender*/) {
    if (!link_.IdleOrPolling()) {
        return;
    }
    if (BUTT_A1.caption() == StopCaption) {
        link_.EndOperation();
        link_.Timer_Programm.setInterval(StartIntervalMs);
        return;
    }
    if (CB_X0.checked()) {
        if (link_.state.OperationMode != link::mode::Idle) {
            return;
        }
        BUTT_A1.setCaption(std::string(StopCaption));
        CB_X0.setEnabled(false);
        setOtherPagesVisible(false);
        frame_.CustomItem2.setEnabled(false);
        frame_.CustomItem4.setEnabled(false);
        link_.StartOperation(link::mode::Polling, StartIntervalMs);
        return;
    }
    if (link_.DeferIfBusy([this](ui::Object& sender) { BUTT_A1Click(sender); })) {
        return;
    }
    sendStatusRead();
}

void StatusPage::EndPolling() {
    BUTT_A1.setCaption(std::string(ReadCaption));
    CB_X0.setEnabled(true);
    setOtherPagesVisible(true);
    frame_.CustomItem2.setEnabled(true);
    frame_.CustomItem4.setEnabled(true);
}

void StatusPage::PollStep() {
    link_.Timer_Programm.setInterval(PollIntervalMs);
    if (link_.state.RequestKind != link::kind::None) {
        return; // the end of the outstanding exchange restarts the sequencer
    }
    sendStatusRead();
}

void StatusPage::sendStatusRead() {
    link_.MarkRequest(link_.SendReadRegisters(link::reg::StatusBlock, link::reg::StatusBlockSize),
                      StatusKind, true);
}

void StatusPage::CommandClick(const Command& command, ui::Object& /*sender*/) {
    if (!link_.IdleOrPolling()) {
        return;
    }
    if (link_.DeferIfBusy([this, &command](ui::Object& s) { CommandClick(command, s); })) {
        return;
    }
    const bool sent = command.broadcast ? link_.SendBroadcastWrite(command.reg, command.value)
                                        : link_.SendWriteRegister(command.reg, command.value);
    if (!link_.MarkRequest(sent, link::kind::PlainWrite)) {
        commandNotSent();
    }
}

void StatusPage::LoopButtonClick(const LoopButton& button, ui::Object& sender) {
    if (!link_.IdleOrPolling()) {
        return;
    }
    // The mode boxes are tested before the guard: with none checked nothing is sent, and
    // the guard must not pause a running poll that no exchange would then resume.
    const LoopMode* mode = checkedMode();
    if (mode == nullptr) {
        if (&sender == &link_.Timer_Wait) {
            // A replay whose box was unchecked meanwhile: drop it and let polling go on.
            link_.Timer_Wait.stop();
            if (link_.state.OperationMode != link::mode::Idle) {
                link_.Timer_Programm.start();
            }
        }
        return;
    }
    if (link_.DeferIfBusy([this, &button](ui::Object& s) { LoopButtonClick(button, s); })) {
        return;
    }
    if (!link_.MarkRequest(link_.SendWriteRegister(mode->reg, LoopCommandValue(*mode, button.loop)),
                           link::kind::PlainWrite)) {
        commandNotSent();
    }
}

void StatusPage::commandNotSent() {
    // The guard paused polling for this command and no exchange will resume it: the
    // port has failed, so polling ends and the window is restored. The port error line
    // stays in the log.
    if (link_.state.OperationMode != link::mode::Idle) {
        link_.EndOperation();
    }
}

void StatusPage::ModeBoxClick(ui::Object& sender) {
    auto& clicked = dynamic_cast<ui::CheckBox&>(sender);
    if (!clicked.checked()) {
        return;
    }
    for (const LoopMode& mode : LoopModes) {
        auto& box = named<ui::CheckBox>(mode.box);
        if (&box != &clicked) {
            box.setChecked(false);
        }
    }
}

const LoopMode* StatusPage::checkedMode() {
    const auto* it = std::find_if(LoopModes.begin(), LoopModes.end(), [this](const LoopMode& m) {
        return named<ui::CheckBox>(m.box).checked();
    });
    return it != LoopModes.end() ? it : nullptr;
}

void StatusPage::setOtherPagesVisible(bool visible) {
    for (ui::TabSheet* page : {&frame_.TeTabSheet2, &frame_.TeTabSheet1, &frame_.TeTabSheet4,
                               &frame_.TeTabSheet5, &frame_.TeTabSheet6}) {
        frame_.TePageControl1.setPageVisible(*page, visible);
    }
}

} // namespace tarem::monitor
