#pragma once

#include "config/parameter_table.h"
#include "link/link.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/services.h"
#include "ui/toggles.h"
#include "ui/window_frame.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarem::config {

// The device parameters on the page "ПРОГРАММИРОВАНИЕ": five groups of option controls
// (radio buttons and check boxes without text of their own, each in a captioned row), the
// read and factory-reset buttons, and the clock button. The page's left column holds the
// relay, output and additional groups; the right column the indication and АСПТ output
// groups above the interface settings (placed by the connection settings) and the buttons.
class ParametersPage {
public:
    static constexpr std::uint8_t ParametersKind = 88;
    // The factory reset's operation codes: unlock, then the reset command.
    static constexpr std::uint8_t FactoryResetUnlock = 3;
    static constexpr std::uint8_t FactoryResetCommand = 4;

    // Builds the page, attaches its handlers and registers its decoder and the factory
    // reset's steps with the link.
    ParametersPage(ui::WindowFrame& frame, link::Link& link, const ui::Clock& clock);
    ParametersPage(const ParametersPage&) = delete;
    ParametersPage& operator=(const ParametersPage&) = delete;

private:
    ui::WindowFrame& frame_;

public:
    // Relay "ПЦН-НОРМА": registers 390, 391, 392; closed writes 0, open 1.
    ui::GroupBox PcnGroup{"PcnGroup", &frame_.TeTabSheet2,
                          "  ЛОГИКА РАБОТЫ ВЫХОДА \"ПЦН-НОРМА\"  "};
    ui::RadioGroup pcnFireGroup, pcnDisarmedGroup, pcnDelayGroup;
    ui::RadioButton RB_B0{"RB_B0", &PcnGroup, pcnFireGroup};
    ui::RadioButton RB_B1{"RB_B1", &PcnGroup, pcnFireGroup};
    ui::RadioButton RB_B2{"RB_B2", &PcnGroup, pcnDisarmedGroup};
    ui::RadioButton RB_B3{"RB_B3", &PcnGroup, pcnDisarmedGroup};
    ui::RadioButton RB_B4{"RB_B4", &PcnGroup, pcnDelayGroup};
    ui::RadioButton RB_B5{"RB_B5", &PcnGroup, pcnDelayGroup};

    // Outputs "ВИУ", fire (ПОЖ.) and security (ОХР.) columns: signal type 386 / 387,
    // duration 384 / 385, switched off by the sound-off button 388 / 389.
    ui::GroupBox ViuGroup{"ViuGroup", &frame_.TeTabSheet2,
                          "  ЛОГИКА РАБОТЫ ВЫХОДОВ \"ВИУ\"                     ПОЖ.  ОХР.  "};
    ui::RadioGroup fireSignalGroup, fireDurationGroup, securitySignalGroup, securityDurationGroup;
    ui::RadioButton RB_C0{"RB_C0", &ViuGroup, fireSignalGroup};
    ui::RadioButton RB_C1{"RB_C1", &ViuGroup, fireSignalGroup};
    ui::RadioButton RB_C2{"RB_C2", &ViuGroup, fireSignalGroup};
    ui::RadioButton RB_C10{"RB_C10", &ViuGroup, fireSignalGroup};
    ui::RadioButton RB_C11{"RB_C11", &ViuGroup, fireSignalGroup};
    ui::RadioButton RB_C3{"RB_C3", &ViuGroup, fireDurationGroup};
    ui::RadioButton RB_C4{"RB_C4", &ViuGroup, fireDurationGroup};
    ui::RadioButton RB_C5{"RB_C5", &ViuGroup, securitySignalGroup};
    ui::RadioButton RB_C6{"RB_C6", &ViuGroup, securitySignalGroup};
    ui::RadioButton RB_C7{"RB_C7", &ViuGroup, securitySignalGroup};
    ui::RadioButton RB_C8{"RB_C8", &ViuGroup, securityDurationGroup};
    ui::RadioButton RB_C9{"RB_C9", &ViuGroup, securityDurationGroup};
    ui::CheckBox CB_C1{"CB_C1", &ViuGroup};
    ui::CheckBox CB_C2{"CB_C2", &ViuGroup};

    // Additional switches: 394, 395, 396.
    ui::GroupBox ExtraGroup{"ExtraGroup", &frame_.TeTabSheet2, "  ДОП.ПАРАМЕТРЫ  "};
    ui::CheckBox CB_D0{"CB_D0", &ExtraGroup};
    ui::CheckBox CB_D1{"CB_D1", &ExtraGroup};
    ui::CheckBox CB_D2{"CB_D2", &ExtraGroup};

    // Indication of a disarmed loop: 393.
    ui::GroupBox DisarmedGroup{"DisarmedGroup", &frame_.TeTabSheet2,
                               "  РЕЖИМ ИНДИКАЦИИ \"СНЯТО С ОХРАНЫ\"  "};
    ui::RadioGroup disarmedIndicationGroup;
    ui::RadioButton RB_E1{"RB_E1", &DisarmedGroup, disarmedIndicationGroup};
    ui::RadioButton RB_E2{"RB_E2", &DisarmedGroup, disarmedIndicationGroup};

    // Technological АСПТ outputs in the state "НОРМА": 398.
    ui::GroupBox AsptOutputsGroup{"AsptOutputsGroup", &frame_.TeTabSheet2,
                                  "  ТЕХНОЛОГИЧЕСКИЕ ВЫХОДЫ АСПТ  "};
    ui::RadioGroup asptOutputsStateGroup;
    ui::RadioButton RB_F0{"RB_F0", &AsptOutputsGroup, asptOutputsStateGroup};
    ui::RadioButton RB_F1{"RB_F1", &AsptOutputsGroup, asptOutputsStateGroup};

    ui::Button TimeSet_Butt{"TimeSet_Butt", &frame_.TeTabSheet2, "УСТАНОВКА ВРЕМЕНИ / ДАТЫ"};
    ui::Button BUTT_A2{"BUTT_A2", &frame_.TeTabSheet2, "&ЗАПРОС ПАРАМЕТРОВ"};
    ui::Button BUTT_A3{"BUTT_A3", &frame_.TeTabSheet2, "СБРОС К ЗАВ.НАСТР."};

    // Handlers.
    void TeTabSheet2Show(ui::Object& sender);
    void BUTT_A2Click(ui::Object& sender);
    // A radio button became checked, or a check box changed: writes its register at once.
    void ParameterClick(const Parameter& parameter, ui::Control& control);
    void BUTT_A3Click(ui::Object& sender);
    void TimeSet_ButtClick(ui::Object& sender);
    std::uint8_t DecodeParameters(const link::Answer& answer);
    // The parameter's whole register word as last read from the panel (by its index in the
    // parameter table); nothing before the first read. The controls show only what its low
    // byte selects, so a word no option writes still shows as some option, or as none.
    std::optional<std::uint16_t> ReadWord(std::size_t index) const { return readWords_.at(index); }

    // The caption labels of the rows and options, by name.
    const std::vector<std::unique_ptr<ui::Label>>& captions() const { return captions_; }

private:
    void addCaption(ui::Control& parent, std::string name, std::string text, ui::Rect r,
                    ui::Align align = ui::Align::Left);
    void layOutPcn();
    void layOutViu();
    void layOutExtra();
    void layOutSingleRows();
    void attachHandlers();
    void readParameters();
    template <typename T> T& named(std::string_view name) {
        return dynamic_cast<T&>(*frame_.Form1.find(name));
    }

    link::Link& link_;
    const ui::Clock& clock_;

    std::vector<std::unique_ptr<ui::Label>> captions_;
    std::array<std::optional<std::uint16_t>, Parameters.size()> readWords_{};
};

} // namespace tarem::config
