#include "config/loop_page.h"
#include "config/window_lock.h"
#include "link/register_map.h"

#include <algorithm>

namespace tarem::config {

namespace {

constexpr int StartIntervalMs = 20;
constexpr std::uint16_t BlockSize = 16;

std::uint16_t blockFirstRegister(std::uint8_t kind) {
    return static_cast<std::uint16_t>(link::reg::LoopAttributes +
                                      BlockSize * (kind - LoopPage::FirstBlockKind));
}

} // namespace

void LoopPage::attachHandlers() {
    frame_.TeTabSheet1.onShow = [this](ui::Object& s) { TeTabSheet1Show(s); };
    BUTT_C1.onClick = [this](ui::Object& s) { BUTT_C1Click(s); };
    for (auto& box : boxes_) {
        box->onChange = [this](ui::Object& s) { MyCBoxChange(s); };
    }
    for (std::uint8_t kind = FirstBlockKind; kind <= LastBlockKind; ++kind) {
        link_.registerReadDecoder(
            kind, [this, kind](const link::Answer& a) { return DecodeLoopAttributes(kind, a); },
            true);
        link_.registerStep(kind, [this, kind] { ReadBlockStep(kind); });
    }
    // A block whose request fails is passed over: the next block is read all the same.
    link_.registerOperation(FirstBlockKind, LastBlockKind, link::Link::FailurePolicy::PassOver(),
                            [this](link::EndCause) { SetWindowLocked(frame_, false); });
}

void LoopPage::BUTT_C1Click(ui::Object& /*sender*/) {
    if (!link_.IdleOnly() || link_.DeferIfBusy([this](ui::Object& s) { BUTT_C1Click(s); })) {
        return;
    }
    SetWindowLocked(frame_, true);
    link_.StartOperation(FirstBlockKind, StartIntervalMs);
}

void LoopPage::ReadBlockStep(std::uint8_t code) {
    // A block whose request fails is skipped: the sequencer goes on after its exchange.
    link_.MarkRequest(link_.SendReadRegisters(blockFirstRegister(code), BlockSize), code, true);
    if (code < LastBlockKind) {
        link_.ContinueWith(static_cast<std::uint8_t>(code + 1));
    } else {
        // The page is usable again once the last request is out, before its answer.
        SetWindowLocked(frame_, false);
        link_.StepsDone();
    }
}

std::uint8_t LoopPage::DecodeLoopAttributes(std::uint8_t requestKind, const link::Answer& answer) {
    const int column = ColumnOfBlock(blockFirstRegister(requestKind));
    if (column < 0) {
        return 0;
    }
    const auto limit = LoopColumns[static_cast<std::size_t>(column)].choices.size();
    for (int loop = 1; loop <= LoopCount; ++loop) {
        // The high byte is not part of the value.
        const std::uint8_t value = answer.low(static_cast<std::size_t>(loop - 1));
        CBox(loop, column).setItemIndex(value < limit ? value : -1);
    }
    return 0;
}

void LoopPage::MyCBoxChange(ui::Object& sender) {
    if (!link_.ControlChange()) {
        return;
    }
    const auto it = std::find_if(boxes_.begin(), boxes_.end(),
                                 [&sender](const auto& box) { return box.get() == &sender; });
    if (it == boxes_.end()) {
        return;
    }
    ui::ComboBox& box = **it;
    // A list that shows no entry has no value to write.
    if (box.itemIndex() < 0) {
        return;
    }
    if (link_.DeferIfBusy([this, &box](ui::Object&) { MyCBoxChange(box); })) {
        return;
    }
    const auto index = static_cast<int>(it - boxes_.begin());
    const int loop = index / AttributeCount + 1;
    const int column = index % AttributeCount;
    const std::uint16_t reg = static_cast<std::uint16_t>(
        LoopColumns[static_cast<std::size_t>(column)].firstRegister + (loop - 1));
    link_.MarkRequest(link_.SendWriteRegister(reg, static_cast<std::uint16_t>(box.itemIndex())),
                      link::kind::PlainWrite);
}

} // namespace tarem::config
