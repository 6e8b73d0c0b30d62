/*
 * Builds the RS-485/USB settings group and keeps DeviceAddress, BaudIndex and status bar panel 2
 * in step with the panel. Spin edit 1 changes only the local address; the button and the combo box
 * send a function-6 write and tag RequestKind so the dispatcher hands the echo to the decoder
 * registered here for that kind. The write handlers return early unless IdleOnly() holds and
 * DeferIfBusy declines to defer them. Each decoder updates the link's state first, then the
 * controls and panel 2, and the baud decoders apply the PC port's rate through PortDiscovery.
 */
#include "link/connection_settings.h"

#include <algorithm>

namespace tarem::link {

namespace {

std::vector<std::string> baudTextItems() {
    return {BaudTexts.begin(), BaudTexts.end()};
}

std::string baudText(std::uint8_t baudIndex) {
    // Clamped to the last text, so an out-of-range BaudIndex shows the last entry instead of
    // reading past the table.
    return BaudTexts[std::min<std::size_t>(baudIndex, BaudTexts.size() - 1)];
}

std::string address3(std::uint8_t address) {
    return FormatZeroPadded(address, 3);
}

} // namespace

std::string FormatZeroPadded(std::uint16_t value, int width) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width) {
        // 7 at width 3 gives "007"; a value already as wide or wider is left as it is.
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    }
    return digits;
}

ConnectionSettings::ConnectionSettings(ui::WindowFrame& frame, Link& link, ui::Dialogs& dialogs,
                                       PortDiscovery& ports)
    : frame_(frame), TeSComboBox1("TeSComboBox1", &InterfaceGroup, baudTextItems(), 3), link_(link),
      dialogs_(dialogs), ports_(ports) {
    TeSpinEdit1.setMaxLength(3);
    TeSpinEdit2.setMaxLength(3);
    layOut();

    TeSpinEdit1.onChange = [this](ui::Object& s) { TeSpinEdit1Change(s); };
    TeSpinEdit1.onKeyPress = [this](ui::Object& s, int key) { TeSpinEdit1KeyPress(s, key); };
    BUTT_B1.onClick = [this](ui::Object& s) { BUTT_B1Click(s); };
    TeSComboBox1.onChange = [this](ui::Object& s) { TeSComboBox1Change(s); };
    // These kinds are the keys DispatchResponse looks up in writeDecoders_; the two send handlers
    // below set kinds 1 and 2 after their write goes out.
    link_.registerWriteDecoder(kind::AddressChange,
                               [this](const Answer& a) { DecodeAddressReply(a); });
    link_.registerWriteDecoder(kind::BaudChange, [this](const Answer& a) { DecodeBaudReply(a); });
    link_.registerWriteDecoder(kind::FactoryReset,
                               [this](const Answer& a) { DecodeFactoryResetReply(a); });
}

void ConnectionSettings::layOut() {
    InterfaceGroup.setGeometry(428, 128, 428, 92);
    TeLabel4.setGeometry(12, 28, 170, 18);
    TeSComboBox1.setGeometry(190, 24, 96, 24);
    TeLabel5.setGeometry(12, 60, 170, 18);
    TeSpinEdit1.setGeometry(190, 56, 64, 24);
    BUTT_B1.setGeometry(262, 56, 44, 24);
    TeSpinEdit2.setGeometry(314, 56, 64, 24);
}

void ConnectionSettings::showAddress() {
    TeLabel5.setCaption(std::string(AddressCaptionPrefix) + address3(link_.state.DeviceAddress));
}

void ConnectionSettings::TeSpinEdit1Change(ui::Object&) {
    auto& s = link_.state;
    // Only the low byte is kept; the spin edit's range 1..247 fits it anyway.
    s.DeviceAddress = static_cast<std::uint8_t>(TeSpinEdit1.value() & 0xFF);
    frame_.StatusBar1.setPanelText(2, std::string(DevicePrefixLatin) + address3(s.DeviceAddress) +
                                          "; Baud = " + baudText(s.BaudIndex) + ";");
    showAddress();
}

void ConnectionSettings::TeSpinEdit1KeyPress(ui::Object& sender, int key) {
    if (key == ui::SpinEdit::EnterKey) {
        TeSpinEdit1Change(sender);
    }
}

void ConnectionSettings::BUTT_B1Click(ui::Object&) {
    // While an operation runs and a reception is pending, DeferIfBusy keeps this click to run
    // again later and returns true; otherwise it returns false and the write goes out now.
    if (!link_.IdleOnly() || link_.DeferIfBusy([this](ui::Object& s) { BUTT_B1Click(s); })) {
        return;
    }
    auto& s = link_.state;
    s.ControlUpdateGuard = 1;
    // The request goes to the address shown in TeSpinEdit1; the new address comes from
    // TeSpinEdit2.
    s.DeviceAddress = static_cast<std::uint8_t>(TeSpinEdit1.value() & 0xFF);
    if (link_.SendWriteRegister(reg::PanelAddress,
                                static_cast<std::uint16_t>(TeSpinEdit2.value()))) {
        // The kind is set only when the write was sent, so a failed send leaves no decoder waiting
        // for an echo.
        s.RequestKind = kind::AddressChange;
    }
}

void ConnectionSettings::TeSComboBox1Change(ui::Object&) {
    if (!link_.IdleOnly() || link_.DeferIfBusy([this](ui::Object& s) { TeSComboBox1Change(s); })) {
        return;
    }
    link_.state.ControlUpdateGuard = 1;
    if (link_.SendWriteRegister(reg::PanelBaud,
                                static_cast<std::uint16_t>(TeSComboBox1.itemIndex() + 1))) {
        link_.state.RequestKind = kind::BaudChange;
    }
}

void ConnectionSettings::DecodeAddressReply(const Answer& answer) {
    // The written value's low byte: the new address.
    link_.SetDeviceAddress(answer.low(1));
    const auto& s = link_.state;
    TeSpinEdit1.setValue(s.DeviceAddress);
    showAddress();
    frame_.StatusBar1.setPanelText(2, std::string(DevicePrefixLatin) + address3(s.DeviceAddress) +
                                          "; Baud = " + baudText(s.BaudIndex));
}

void ConnectionSettings::DecodeBaudReply(const Answer& answer) {
    // An echoed value of 0 wraps to 255 and, like any index past BaudRates, falls back to 3.
    const auto index = static_cast<std::uint8_t>(answer.low(1) - 1);
    link_.SetBaudIndex(index < BaudRates.size() ? index : 3);
    const auto& s = link_.state;
    frame_.StatusBar1.setPanelText(2, std::string(DevicePrefixCyrillic) +
                                          std::to_string(s.DeviceAddress) +
                                          "; Baud = " + baudText(s.BaudIndex));
    // The panel has already taken the new rate; the PC port follows only if the user agrees.
    if (dialogs_.askYesNo(std::string(BaudChangeQuestion))) {
        ports_.ApplyLocalBaudRate(s.BaudIndex);
    }
}

void ConnectionSettings::DecodeFactoryResetReply(const Answer& answer) {
    // Kind 3 is also the status read's kind: a late echo of some other write arriving
    // during a status read must not switch the link settings. Only the echo of the reset
    // command itself (register 132 := 0xAA55) does.
    if (answer.word(0) != reg::FactoryReset || answer.word(1) != reg::ResetCode) {
        return;
    }
    link_.SetDeviceAddress(reg::FactoryAddress);
    TeSpinEdit1.setValue(reg::FactoryAddress);
    showAddress();
    link_.SetBaudIndex(3);
    // Fixed text, not built from state: it has to agree with reg::FactoryAddress and index 3 set
    // just above.
    frame_.StatusBar1.setPanelText(2, std::string(DevicePrefixLatin) + "247; Baud = 9600");
    ports_.ApplyLocalBaudRate(link_.state.BaudIndex);
}

void ConnectionSettings::RefreshLinkStatus() {
    auto& s = link_.state;
    const auto items = frame_.baudItems();
    // The checked menu item's position is the index into BaudRates; with no item checked the
    // port's rate is left unchanged.
    const auto checked = std::find_if(items.begin(), items.end(),
                                      [](const ui::MenuItem* i) { return i->checked(); });
    if (checked != items.end()) {
        link_.port().setBaudRate(BaudRates[static_cast<std::size_t>(checked - items.begin())]);
    }
    // Clamped before baudText and later readers use it.
    if (s.BaudIndex >= BaudRates.size()) {
        s.BaudIndex = 3;
    }
    frame_.StatusBar1.setPanelText(2, std::string(DevicePrefixCyrillic) +
                                          address3(s.DeviceAddress) +
                                          "; Baud = " + baudText(s.BaudIndex));
}

} // namespace tarem::link
