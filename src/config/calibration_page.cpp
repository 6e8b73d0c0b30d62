/*
 * Lays out the calibration page. The model group holds its two radio buttons and a picture refresh
 * button. The ADC group holds two 2-by-8 grids and two buttons. The zone group holds four
 * subgroups, each a one-column, four-row grid beside four buttons captioned with border
 * resistances. The ADC and zone groups are then disabled together with all their descendants,
 * before the handlers are attached.
 */
#include "config/calibration_page.h"

#include <string>

namespace tarem::config {

namespace {

// Resistances of the zone borders, top to bottom.
constexpr std::array<const char*, 4> ActiveBorders{"8,600 кОм", "3,000 кОм", "1,450 кОм",
                                                   "0,410 кОм"};
constexpr std::array<const char*, 4> PassiveBorders{"9,600 кОм", "2,025 кОм", "0,975 кОм",
                                                    "0,325 кОм"};
constexpr int AdcRows = 8;
constexpr int GridRowHeight = 22;

} // namespace

CalibrationPage::CalibrationPage(ui::WindowFrame& frame, link::Link& link)
    : frame_(frame), link_(link) {
    TeGroupBox10.setGeometry(4, 4, 264, 104);
    RB_D0.setGeometry(14, 30, 18, 18);
    TeLabel73.setGeometry(38, 30, 170, 18);
    RB_D1.setGeometry(14, 62, 18, 18);
    TeLabel74.setGeometry(38, 62, 170, 18);
    TeButton3.setGeometry(214, 36, 36, 36);
    TeButton3.setPicture("refresh");

    TeGroupBox11.setGeometry(4, 114, 264, 306);
    // Eight rows of 22 px plus 4 px give a grid 180 px high.
    ADC1_Grid.setGeometry(8, 24, 120, AdcRows * GridRowHeight + 4);
    ADC2_Grid.setGeometry(136, 24, 120, AdcRows * GridRowHeight + 4);
    for (ui::Grid* grid : {&ADC1_Grid, &ADC2_Grid}) {
        grid->setFixed(1, 0);
        grid->setColumnWidth(0, 56);
        grid->setColumnWidth(1, 60);
    }
    BUTT_K1.setGeometry(8, 212, 120, 30);
    BUTT_K2.setGeometry(136, 212, 120, 30);

    TeGroupBox6.setGeometry(276, 4, 580, 416);
    // Active subgroups sit at x 8 and passive ones at x 292, with loops 1..8 at y 22 and loops
    // 9..16 at y 218. Each subgroup is 280 by 188, so the four tile the 580-by-416 group without
    // overlapping.
    layOutZoneGroup(TeGroupBox12, LA1_Grid, {&BUTT_K_A1, &BUTT_K_A2, &BUTT_K_A3, &BUTT_K_A4},
                    ActiveBorders, 8, 22);
    layOutZoneGroup(TeGroupBox15, LP1_Grid, {&BUTT_K_P1, &BUTT_K_P2, &BUTT_K_P3, &BUTT_K_P4},
                    PassiveBorders, 292, 22);
    layOutZoneGroup(TeGroupBox16, LA2_Grid, {&BUTT_K_A10, &BUTT_K_A20, &BUTT_K_A30, &BUTT_K_A40},
                    ActiveBorders, 8, 218);
    layOutZoneGroup(TeGroupBox3, LP2_Grid, {&BUTT_K_P10, &BUTT_K_P20, &BUTT_K_P30, &BUTT_K_P40},
                    PassiveBorders, 292, 218);

    // Nothing ever enables these two groups: they carry no action.
    disableSubtree(TeGroupBox11);
    disableSubtree(TeGroupBox6);
    attachHandlers();
}

void CalibrationPage::layOutZoneGroup(ui::GroupBox& group, ui::Grid& grid,
                                      std::array<ui::Button*, 4> buttons,
                                      const std::array<const char*, 4>& captions, int x, int y) {
    group.setGeometry(x, y, 280, 188);
    grid.setGeometry(10, 28, 110, 4 * 34);
    grid.setColumnWidth(0, 100);
    // Buttons stack at a 34 px pitch from y 28 (28, 62, 96, 130), matching the grid's height of 4
    // * 34.
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        buttons[i]->setCaption(captions[i]);
        buttons[i]->setGeometry(130, 28 + static_cast<int>(i) * 34, 140, 30);
    }
}

// Recurses depth-first, disabling each control before its children.
void CalibrationPage::disableSubtree(ui::Control& control) {
    control.setEnabled(false);
    for (ui::Control* child : control.children()) {
        disableSubtree(*child);
    }
}

void CalibrationPage::FillAdcGridTitles() {
    for (int row = 0; row < AdcRows; ++row) {
        ADC1_Grid.setCell(0, row, "ШС" + std::to_string(row + 1));
        // Row r of the second grid reads ШС(r + 9): row 0 gives ШС9 and row 7 gives ШС16.
        ADC2_Grid.setCell(0, row, "ШС" + std::to_string(row + 9));
    }
}

} // namespace tarem::config
