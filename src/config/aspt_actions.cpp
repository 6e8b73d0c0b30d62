#include "config/aspt_page.h"
#include "config/window_lock.h"
#include "link/register_map.h"

namespace tarem::config {

namespace {
constexpr int StartIntervalMs = 20;
constexpr std::uint16_t BlockSize = 16;
// The group mask's place in the parameter block.
constexpr std::size_t GroupMaskIndex = link::reg::AsptGroupMask - link::reg::ParameterBlock;
} // namespace

void AsptPage::attachHandlers() {
    frame_.TeTabSheet4.onShow = [this](ui::Object& s) { TeTabSheet4Show(s); };
    TeButton2.onClick = [this](ui::Object& s) { TeButton2Click(s); };
    TeButton1.onClick = [this](ui::Object& s) { TeButton1Click(s); };

    link_.registerReadDecoder(
        MatrixKind, [this](const link::Answer& a) { return DecodeAsptMatrix(a); }, true);
    link_.registerReadDecoder(
        GroupKind, [this](const link::Answer& a) { return DecodeAsptGroup(a); }, true);
    link_.registerStep(MatrixKind, [this] { ReadMatrixStep(); });
    link_.registerStep(GroupKind, [this] { ReadGroupStep(); });
    for (std::uint8_t code = FirstWrite; code <= GroupWrite; ++code) {
        link_.registerStep(code, [this, code] { WriteStep(code); });
    }
    // A failure may be handled when the code has already moved one step on, so each
    // operation's end covers all of its codes.
    link_.registerOperation(MatrixKind, GroupKind, [this] { SetWindowLocked(frame_, false); });
    link_.registerOperation(FirstWrite, GroupWrite, [this] { SetWindowLocked(frame_, false); });
}

void AsptPage::TeTabSheet4Show(ui::Object& /*sender*/) {
    if (!link_.IdleOnly()) {
        return;
    }
    if (link_.DeferIfBusy([this](ui::Object& s) { TeTabSheet4Show(s); })) {
        return;
    }
    startRead();
}

void AsptPage::TeButton2Click(ui::Object& /*sender*/) {
    // Another operation (the model preset and the factory reset leave the page usable) is
    // never cut short, or the register it was about to write would never be written.
    if (!link_.IdleOnly() || link_.DeferIfBusy([this](ui::Object& s) { TeButton2Click(s); })) {
        return;
    }
    startRead();
}

void AsptPage::startRead() {
    SetWindowLocked(frame_, true);
    link_.StartOperation(MatrixKind, StartIntervalMs);
}

void AsptPage::ReadMatrixStep() {
    link_.MarkRequest(link_.SendReadRegisters(link::reg::AsptLoopMasks, BlockSize), MatrixKind,
                      true);
    link_.ContinueWith(GroupKind);
}

void AsptPage::ReadGroupStep() {
    link_.MarkRequest(link_.SendReadRegisters(link::reg::ParameterBlock, BlockSize), GroupKind,
                      true);
    // The page is usable again once the last request is out, before its answer.
    SetWindowLocked(frame_, false);
    link_.StepsDone();
}

void AsptPage::showMask(int column, std::uint16_t mask) {
    for (int output = 1; output <= Outputs; ++output) {
        CB_X(column, output).setChecked(((mask >> (output - 1)) & 1U) != 0);
    }
}

std::uint8_t AsptPage::DecodeAsptMatrix(const link::Answer& answer) {
    for (int loop = 1; loop < GroupColumn; ++loop) {
        showMask(loop, answer.word(static_cast<std::size_t>(loop - 1)));
    }
    return 0;
}

std::uint8_t AsptPage::DecodeAsptGroup(const link::Answer& answer) {
    showMask(GroupColumn, answer.word(GroupMaskIndex));
    return 0;
}

void AsptPage::TeButton1Click(ui::Object& /*sender*/) {
    for (int column = 1; column <= Columns; ++column) {
        std::uint16_t word = 0;
        for (int output = 1; output <= Outputs; ++output) {
            if (CB_X(column, output).checked()) {
                word = static_cast<std::uint16_t>(word | (1U << (output - 1)));
            }
        }
        link_.SetAsptWord(static_cast<std::size_t>(column - 1), word);
    }
    if (!link_.ControlChange() || link_.DeferIfBusy([this](ui::Object& s) { TeButton1Click(s); })) {
        return;
    }
    SetWindowLocked(frame_, true);
    link_.StartOperation(FirstWrite, StartIntervalMs);
}

void AsptPage::WriteStep(std::uint8_t code) {
    const auto index = static_cast<std::size_t>(code - FirstWrite);
    if (code < GroupWrite) {
        link_.SendWriteRegister(static_cast<std::uint16_t>(link::reg::AsptLoopMasks + index),
                                link_.state.AsptWords[index]);
        link_.ContinueWith(static_cast<std::uint8_t>(code + 1));
        return;
    }
    link_.SendWriteRegister(link::reg::AsptGroupMask, link_.state.AsptWords[index]);
    SetWindowLocked(frame_, false);
    link_.StepsDone();
}

} // namespace tarem::config
