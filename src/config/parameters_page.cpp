/*
 * Lays out the parameters page. The five group boxes get fixed pixel positions, caption labels are
 * created into captions_, and the option controls declared in the header are placed beside or
 * under those captions, followed by the three buttons. Each layOut function handles one or two
 * groups and puts every option through placeOption, so all options share one size and vertical
 * offset. Captions are owned by the page through captions_, while the option controls and groups
 * are members. attachHandlers runs last, once every control has been placed.
 */
#include "config/parameters_page.h"

#include <array>

namespace tarem::config {

namespace {

// Option controls carry no text of their own, so each is a 16-pixel square.
constexpr int OptionSize = 16;

// Relay "ПЦН-НОРМА": one row per register, closed and open option columns.
constexpr int PcnClosedX = 252;
constexpr int PcnOpenX = 342;
// Rows start at 38 and step by 28 (38, 66, 94); each option is placed 5 pixels lower and
// placeOption adds 1 more, so the options land at y 44, 72 and 100.
constexpr int PcnFirstRowY = 38;
constexpr int PcnRowPitch = 28;

// Outputs "ВИУ": the option columns stand under "ПОЖ." and "ОХР." of the group caption.
constexpr int FireX = 306;
// The security column stands 42 pixels to the right of the fire column at 306.
constexpr int SecurityX = 348;
constexpr int OptionLabelX = 116;
// Option rows step by 18 pixels: signal types sit at y 24, 42, 60, 78 and 96, durations at 120 and
// 138, and sound-off at 166.
constexpr int OptionPitch = 18;
constexpr int SignalTypeY = 24;
constexpr int DurationY = 120;
constexpr int SoundOffY = 166;

using namespace captions;

// Every option sits one pixel below the y of its row.
void placeOption(ui::Control& option, int x, int y) {
    option.setGeometry(x, y + 1, OptionSize, OptionSize);
}

} // namespace

ParametersPage::ParametersPage(ui::WindowFrame& frame, link::Link& link, const ui::Clock& clock)
    : frame_(frame), link_(link), clock_(clock) {
    layOutPcn();
    layOutViu();
    layOutExtra();
    layOutSingleRows();
    // The right column starts at x 428, the same x as the indication and АСПТ output groups above
    // it.
    TimeSet_Butt.setGeometry(428, 230, 428, 34);
    BUTT_A2.setGeometry(428, 382, 210, 34);
    BUTT_A3.setGeometry(646, 382, 210, 34);
    attachHandlers();
}

// The label is owned by captions_; align defaults to left, as the header declares.
void ParametersPage::addCaption(ui::Control& parent, std::string name, std::string text, ui::Rect r,
                                ui::Align align) {
    captions_.push_back(std::make_unique<ui::Label>(std::move(name), &parent, std::move(text)));
    captions_.back()->setGeometry(r);
    captions_.back()->setAlignment(align);
}

void ParametersPage::layOutPcn() {
    PcnGroup.setGeometry(4, 4, 416, 124);
    // Column captions are 80 pixels wide and start 32 pixels left of the option's x, so both are
    // centred on the same line: 252-32 = 220, centre 260, and the option at 252 also has its
    // centre at 252+8 = 260.
    addCaption(PcnGroup, "PcnClosedCaption", PcnClosed, {PcnClosedX - 32, 18, 80, 16},
               ui::Align::Center);
    addCaption(PcnGroup, "PcnOpenCaption", PcnOpen, {PcnOpenX - 32, 18, 80, 16}, ui::Align::Center);
    // Each row holds its closed and then its open button, in the same order as the options of
    // pcn-fire, pcn-disarmed and pcn-delay in the table.
    const std::array<std::array<ui::RadioButton*, 2>, 3> rows{
        {{&RB_B0, &RB_B1}, {&RB_B2, &RB_B3}, {&RB_B4, &RB_B5}}};
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int y = PcnFirstRowY + static_cast<int>(r) * PcnRowPitch;
        addCaption(PcnGroup, "PcnRowCaption" + std::to_string(r + 1), PcnRows[r],
                   {12, y, 200, PcnRowPitch});
        placeOption(*rows[r][0], PcnClosedX, y + 5);
        placeOption(*rows[r][1], PcnOpenX, y + 5);
    }
}

void ParametersPage::layOutViu() {
    ViuGroup.setGeometry(4, 132, 416, 194);
    addCaption(ViuGroup, "ViuSignalCaption", ViuSignal, {12, SignalTypeY, 100, 30});
    const std::array<ui::RadioButton*, 5> fireSignal{&RB_C0, &RB_C1, &RB_C2, &RB_C10, &RB_C11};
    const std::array<ui::RadioButton*, 3> securitySignal{&RB_C5, &RB_C6, &RB_C7};
    // The loop runs over all five signal types; the fire column gets a button on every row, the
    // security column only on the first three, so at k 3 and 4 only fire buttons are placed.
    for (std::size_t k = 0; k < SignalTypes.size(); ++k) {
        const int y = SignalTypeY + static_cast<int>(k) * OptionPitch;
        addCaption(ViuGroup, "ViuSignalOption" + std::to_string(k + 1), SignalTypes[k],
                   {OptionLabelX, y, 170, 18});
        placeOption(*fireSignal[k], FireX, y);
        if (k < securitySignal.size()) {
            placeOption(*securitySignal[k], SecurityX, y);
        }
    }
    addCaption(ViuGroup, "ViuDurationCaption", ViuDuration, {12, DurationY, 104, 30});
    const std::array<ui::RadioButton*, 2> fireDuration{&RB_C3, &RB_C4};
    const std::array<ui::RadioButton*, 2> securityDuration{&RB_C8, &RB_C9};
    for (std::size_t k = 0; k < Durations.size(); ++k) {
        const int y = DurationY + static_cast<int>(k) * OptionPitch;
        addCaption(ViuGroup, "ViuDurationOption" + std::to_string(k + 1), Durations[k],
                   {OptionLabelX, y, 170, 18});
        placeOption(*fireDuration[k], FireX, y);
        placeOption(*securityDuration[k], SecurityX, y);
    }
    // The defaults: fire "НЕОГР." and security "5 МИН.".
    addCaption(ViuGroup, "ViuFireDefaultMark", "*", {FireX + 20, DurationY, 12, 18});
    addCaption(ViuGroup, "ViuSecurityDefaultMark", "*",
               {SecurityX + 20, DurationY + OptionPitch, 12, 18});
    addCaption(ViuGroup, "ViuSoundOffCaption", ViuSoundOff, {12, SoundOffY, 280, 18});
    // The two sound-off check boxes share a single row at y 166, in the fire and security columns.
    placeOption(CB_C1, FireX, SoundOffY);
    placeOption(CB_C2, SecurityX, SoundOffY);
}

void ParametersPage::layOutExtra() {
    ExtraGroup.setGeometry(4, 330, 416, 90);
    const std::array<ui::CheckBox*, 3> boxes{&CB_D0, &CB_D1, &CB_D2};
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        // Rows sit at y 22, 44 and 66; here each check box stands left of its caption, unlike the
        // other groups, where the caption comes first.
        const int y = 22 + static_cast<int>(k) * 22;
        placeOption(*boxes[k], 12, y);
        addCaption(ExtraGroup, "ExtraCaption" + std::to_string(k + 1), ExtraSwitches[k],
                   {36, y, 370, 18});
    }
}

void ParametersPage::layOutSingleRows() {
    DisarmedGroup.setGeometry(428, 4, 428, 50);
    addCaption(DisarmedGroup, "DisarmedRowCaption", DisarmedRow, {12, 24, 130, 18});
    // RB_E1 (flash, writes 1) is placed left of RB_E2 (no indication, writes 0), the reverse of
    // their order in the table.
    placeOption(RB_E1, 150, 24);
    addCaption(DisarmedGroup, "DisarmedFlashCaption", DisarmedFlash, {172, 24, 90, 18});
    placeOption(RB_E2, 270, 24);
    addCaption(DisarmedGroup, "DisarmedNoneCaption", DisarmedNone, {292, 24, 130, 18});

    // The row caption is long: the two options stand one above the other beside it.
    AsptOutputsGroup.setGeometry(428, 58, 428, 66);
    AsptOutputsGroup.setHint("СОСТОЯНИЕ ВЫХОДОВ АСПТ, ПРИВЯЗАННЫХ К ТЕХНОЛОГИЧЕСКИМ ШС В "
                             "СОСТОЯНИИ \"НОРМА\"");
    addCaption(AsptOutputsGroup, "AsptOutputsRowCaption", AsptOutputsRow, {12, 32, 230, 18});
    // RB_F0 (closed, writes 255) sits at y 22 and RB_F1 (open, writes 0) at y 42, so the row
    // caption at y 32 falls between them.
    placeOption(RB_F0, 260, 22);
    addCaption(AsptOutputsGroup, "AsptOutputsClosedCaption", AsptOutputsClosed, {282, 22, 130, 18});
    placeOption(RB_F1, 260, 42);
    addCaption(AsptOutputsGroup, "AsptOutputsOpenCaption", AsptOutputsOpen, {282, 42, 130, 18});
}

} // namespace tarem::config
