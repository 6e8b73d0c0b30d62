#pragma once

#include "link/link.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/grid.h"
#include "ui/toggles.h"
#include "ui/window_frame.h"

#include <array>
#include <cstdint>

namespace tarem::config {

// The page "КАЛИБРОВКА": the device type group, and the ADC and zone calibration groups,
// which are shown but created disabled with everything in them.
class CalibrationPage {
public:
    static constexpr std::uint8_t ModelKind = 41;
    // The preset write: unlock, then PresetValue to PresetRegister.
    static constexpr std::uint8_t PresetUnlock = 1;
    static constexpr std::uint8_t PresetWrite = 2;

    // Builds the page, attaches its handlers and registers the model decoder and the
    // preset write's steps with the link.
    CalibrationPage(ui::WindowFrame& frame, link::Link& link);
    CalibrationPage(const CalibrationPage&) = delete;
    CalibrationPage& operator=(const CalibrationPage&) = delete;

    // Column 0 of the ADC grids: "ШС1".."ШС8" and "ШС9".."ШС16" (a window creation step).
    void FillAdcGridTitles();

    // Handlers.
    void TeTabSheet6Show(ui::Object& sender);
    void TeButton3Click(ui::Object& sender);
    // RB_D0 or RB_D1 became checked: writes its model code through the preset write.
    void ModelClick(ui::RadioButton& button, std::uint8_t modelCode);
    std::uint8_t DecodeModel(const link::Answer& answer);

private:
    ui::WindowFrame& frame_;
    link::Link& link_;

public:
    ui::GroupBox TeGroupBox10{"TeGroupBox10", &frame_.TeTabSheet6, "  ТИП ПРИБОРА  "};
    ui::RadioGroup modelGroup;
    ui::RadioButton RB_D0{"RB_D0", &TeGroupBox10, modelGroup}; // ModelCode 22
    ui::Label TeLabel73{"TeLabel73", &TeGroupBox10, "ТАРЕМ-16И - 16ШС"};
    ui::RadioButton RB_D1{"RB_D1", &TeGroupBox10, modelGroup}; // ModelCode 23
    ui::Label TeLabel74{"TeLabel74", &TeGroupBox10, "ТАРЕМ-16И - 8ШС"};
    ui::Button TeButton3{"TeButton3", &TeGroupBox10, " "};

    ui::GroupBox TeGroupBox11{"TeGroupBox11", &frame_.TeTabSheet6, "  АЦП  "};
    ui::Grid ADC1_Grid{"ADC1_Grid", &TeGroupBox11, 2, 8};
    ui::Grid ADC2_Grid{"ADC2_Grid", &TeGroupBox11, 2, 8};
    ui::Button BUTT_K1{"BUTT_K1", &TeGroupBox11, "ШС1..8"};
    ui::Button BUTT_K2{"BUTT_K2", &TeGroupBox11, "ШС9..16"};

    ui::GroupBox TeGroupBox6{"TeGroupBox6", &frame_.TeTabSheet6, "  КАЛИБРОВКА ГРАНИЦ ЗОН  "};
    ui::GroupBox TeGroupBox12{"TeGroupBox12", &TeGroupBox6, "   ШС1..8  - АКТИВ   "};
    ui::Grid LA1_Grid{"LA1_Grid", &TeGroupBox12, 1, 4};
    ui::Button BUTT_K_A1{"BUTT_K_A1", &TeGroupBox12};
    ui::Button BUTT_K_A2{"BUTT_K_A2", &TeGroupBox12};
    ui::Button BUTT_K_A3{"BUTT_K_A3", &TeGroupBox12};
    ui::Button BUTT_K_A4{"BUTT_K_A4", &TeGroupBox12};
    ui::GroupBox TeGroupBox15{"TeGroupBox15", &TeGroupBox6, "   ШС1..8  - ПАССИВ   "};
    ui::Grid LP1_Grid{"LP1_Grid", &TeGroupBox15, 1, 4};
    ui::Button BUTT_K_P1{"BUTT_K_P1", &TeGroupBox15};
    ui::Button BUTT_K_P2{"BUTT_K_P2", &TeGroupBox15};
    ui::Button BUTT_K_P3{"BUTT_K_P3", &TeGroupBox15};
    ui::Button BUTT_K_P4{"BUTT_K_P4", &TeGroupBox15};
    ui::GroupBox TeGroupBox16{"TeGroupBox16", &TeGroupBox6, "   ШС9..16  - АКТИВ   "};
    ui::Grid LA2_Grid{"LA2_Grid", &TeGroupBox16, 1, 4};
    ui::Button BUTT_K_A10{"BUTT_K_A10", &TeGroupBox16};
    ui::Button BUTT_K_A20{"BUTT_K_A20", &TeGroupBox16};
    ui::Button BUTT_K_A30{"BUTT_K_A30", &TeGroupBox16};
    ui::Button BUTT_K_A40{"BUTT_K_A40", &TeGroupBox16};
    ui::GroupBox TeGroupBox3{"TeGroupBox3", &TeGroupBox6, "   ШС9..16  - ПАССИВ   "};
    ui::Grid LP2_Grid{"LP2_Grid", &TeGroupBox3, 1, 4};
    ui::Button BUTT_K_P10{"BUTT_K_P10", &TeGroupBox3};
    ui::Button BUTT_K_P20{"BUTT_K_P20", &TeGroupBox3};
    ui::Button BUTT_K_P30{"BUTT_K_P30", &TeGroupBox3};
    ui::Button BUTT_K_P40{"BUTT_K_P40", &TeGroupBox3};

private:
    void layOutZoneGroup(ui::GroupBox& group, ui::Grid& grid, std::array<ui::Button*, 4> buttons,
                         const std::array<const char*, 4>& captions, int x, int y);
    void disableSubtree(ui::Control& control);
    void attachHandlers();
};

} // namespace tarem::config
