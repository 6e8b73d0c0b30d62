#pragma once

#include "link/link.h"
#include "link/port_discovery.h"
#include "link/register_map.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/control.h"
#include "ui/services.h"
#include "ui/window_frame.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tarem::link {

// Request kinds of the connection settings' function-6 echoes.
namespace kind {
inline constexpr std::uint8_t AddressChange = 1;
inline constexpr std::uint8_t BaudChange = 2;
inline constexpr std::uint8_t FactoryReset = 3;
} // namespace kind

// The number in decimal with at least `width` digits, zero-filled on the left.
std::string FormatZeroPadded(std::uint16_t value, int width);

// Panel 2 of the status bar begins with one of these: the Latin A for most writers, the
// Cyrillic А for the baud-rate echo and the refresh after an operation.
inline constexpr std::string_view DevicePrefixLatin = "DEVICE : A = ";
inline constexpr std::string_view DevicePrefixCyrillic = "DEVICE : А = ";
inline constexpr std::string_view AddressCaptionPrefix = "АДРЕС ПРИБОРА - ";
inline constexpr std::string_view BaudChangeQuestion = "Сменить скорость обмена COM-порта ПК?";

// The group "  ПАРАМЕТРЫ ИНТЕРФЕЙСА RS-485 / USB " on the page "ПРОГРАММИРОВАНИЕ": the
// address the tool talks to, a new address for the panel, the panel's baud rate, and the
// status bar texts that show the link settings.
class ConnectionSettings {
public:
    // Builds the group in its start state, then attaches the handlers and registers the
    // decoders of the three echoes with the link.
    ConnectionSettings(ui::WindowFrame& frame, Link& link, ui::Dialogs& dialogs,
                       PortDiscovery& ports);
    ConnectionSettings(const ConnectionSettings&) = delete;
    ConnectionSettings& operator=(const ConnectionSettings&) = delete;

private:
    ui::WindowFrame& frame_;

public:
    ui::GroupBox InterfaceGroup{"InterfaceGroup", &frame_.TeTabSheet2,
                                "  ПАРАМЕТРЫ ИНТЕРФЕЙСА RS-485 / USB "};
    ui::Label TeLabel4{"TeLabel4", &InterfaceGroup, "СКОРОСТЬ ПЕРЕДАЧИ"};
    ui::ComboBox TeSComboBox1;
    ui::Label TeLabel5{"TeLabel5", &InterfaceGroup, "АДРЕС ПРИБОРА - 247"};
    ui::SpinEdit TeSpinEdit1{"TeSpinEdit1", &InterfaceGroup, 1, 247, 247};
    ui::SpinEdit TeSpinEdit2{"TeSpinEdit2", &InterfaceGroup, 1, 247, 247};
    ui::Button BUTT_B1{"BUTT_B1", &InterfaceGroup, "-->"};

    // Local address change: DeviceAddress follows TeSpinEdit1. No request.
    void TeSpinEdit1Change(ui::Object& sender);
    // Enter in TeSpinEdit1 runs the local address change.
    void TeSpinEdit1KeyPress(ui::Object& sender, int key);
    // Sends the new address (TeSpinEdit2) to the panel at TeSpinEdit1.
    void BUTT_B1Click(ui::Object& sender);
    // Sends the chosen baud rate to the panel.
    void TeSComboBox1Change(ui::Object& sender);

    // The panel's echoes (function 6) of the address, baud-rate and factory-reset writes.
    void DecodeAddressReply(const Answer& answer);
    void DecodeBaudReply(const Answer& answer);
    void DecodeFactoryResetReply(const Answer& answer);

    // Restores panel 2 and the port's baud rate after an operation used panel 2.
    void RefreshLinkStatus();

private:
    void layOut();
    void showAddress();

    Link& link_;
    ui::Dialogs& dialogs_;
    PortDiscovery& ports_;
};

} // namespace tarem::link
