#pragma once

#include "link/link.h"
#include "monitor/commands.h"
#include "monitor/status_decoder.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/grid.h"
#include "ui/services.h"
#include "ui/toggles.h"
#include "ui/window_frame.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace tarem::monitor {

// The page "СТАТУС": the decoded panel state, the single and cyclic status read, and the
// control commands. It also owns the tool bar's broadcast sound-off button's handler.
class StatusPage {
public:
    StatusPage(ui::WindowFrame& frame, link::Link& link, const ui::Clock& clock);
    StatusPage(const StatusPage&) = delete;
    StatusPage& operator=(const StatusPage&) = delete;

    // The fixed texts and placeholders of the three grids (a window creation step).
    void FillStatusGrids();

    ui::GroupBox StatusGroup;
    ui::Label TeLabel1;
    ui::CheckBox CB_X0;
    ui::CheckBox DelayCBox;
    ui::Button BUTT_A1;
    ui::Grid StatusGrid_A;
    ui::Grid StatusGrid_B;
    ui::Grid StatusGrid_C;
    ui::CheckBox CB_Y0;
    ui::CheckBox CB_Y1;
    ui::CheckBox CB_Y2;
    ui::Button BUTT_X1A, BUTT_X2A, BUTT_X3A, BUTT_X4A;
    ui::Button BUTT_X1B, BUTT_X2B, BUTT_X3B, BUTT_X4B;
    ui::Button BUTT_X1C, BUTT_X2C, BUTT_X3C, BUTT_X4C;
    ui::Button BUTT_X1D, BUTT_X2D, BUTT_X3D, BUTT_X4D;
    ui::Button BUTT_A7;
    ui::Button BUTT_A6;
    ui::Button BUTT_A8;

    // The values of TeLabel1's clock line since the first accepted status answer.
    std::optional<ShownClock> PanelClock;

    // Handlers.
    void BUTT_A1Click(ui::Object& sender);
    void CommandClick(const Command& command, ui::Object& sender);
    void LoopButtonClick(const LoopButton& button, ui::Object& sender);
    void ModeBoxClick(ui::Object& sender);
    std::uint8_t DecodeStatus(const link::Answer& answer);
    // The sequencer's step while polling.
    void PollStep();
    // Undoes what polling changed in the window, at every kind of end.
    void EndPolling();

private:
    void layOut();
    void attachHandlers();
    void sendStatusRead();
    void commandNotSent();
    const LoopMode* checkedMode();
    // A control of the window by a name from this page's tables.
    template <typename T> T& named(std::string_view name) {
        return dynamic_cast<T&>(*frame_.Form1.find(name));
    }
    void setOtherPagesVisible(bool visible);

    ui::WindowFrame& frame_;
    link::Link& link_;
    const ui::Clock& clock_;
};

} // namespace tarem::monitor
