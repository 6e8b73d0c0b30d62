/*
 * Drives the connection-settings controls of a bare window against a simulated panel. It checks
 * what goes out on the line and what the tool keeps afterwards: the local address and rate, the
 * spin boxes, the label, the status-bar panels and the checked baud menu item. A change aimed at
 * the panel is written to the address still in use and takes effect only from the panel's exact
 * echo. Purely local changes send nothing.
 */
#include "link/connection_settings.h"
#include "link/crc16.h"
#include "support/fixed_port_lister.h"
#include "support/memory_files.h"
#include "support/scripted_dialogs.h"
#include "support/simulated_panel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tarem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const std::string Question = "Сменить скорость обмена COM-порта ПК?";

// The connection settings on a bare window, talking to the simulated panel.
struct Connection : test::SimulatedPanel {
    test::FixedPortLister lister;
    test::MemoryFiles files;
    test::ScriptedDialogs dialogs;
    // Declared before settings, which takes it as an argument, so it is constructed first; members
    // are built in declaration order.
    link::PortDiscovery ports{frame, link, lister, files};
    link::ConnectionSettings settings{frame, link, dialogs, ports};

    // The start-up marks the local rate, as the window does.
    Connection() { ports.ApplyLocalBaudRate(link.state.BaudIndex); }

    const std::string& panel2() { return frame.StatusBar1.panelText(2); }
    // Collects the captions of the checked baud menu items; the tests expect exactly one.
    std::vector<std::string> checkedBaudItems() {
        std::vector<std::string> out;
        for (const ui::MenuItem* item : frame.baudItems()) {
            if (item->checked()) {
                out.push_back(item->caption());
            }
        }
        return out;
    }
};

} // namespace

TEST(FormatZeroPadded, PadsToTheWidthAndNeverCuts) {
    struct Case {
        std::uint16_t value;
        int width;
        const char* text;
    };
    // 1234 and 65535 are wider than the requested width and come back whole.
    const Case cases[] = {{5, 3, "005"}, {247, 3, "247"}, {1234, 3, "1234"},
                          {7, 2, "07"},  {0, 4, "0000"},  {65535, 2, "65535"}};
    for (const Case& c : cases) {
        EXPECT_EQ(link::FormatZeroPadded(c.value, c.width), c.text);
    }
}

TEST(ConnectionSettings, EnterInTheAddressFieldSetsTheLocalAddressOnly) {
    Connection c;
    c.settings.TeSpinEdit1.setValue(5);
    // Clears panel 2 so that the text checked below can only come from the Enter handler.
    c.frame.StatusBar1.setPanelText(2, "");
    c.settings.TeSpinEdit1.keyPress(ui::SpinEdit::EnterKey);
    EXPECT_EQ(c.link.state.DeviceAddress, 5);
    EXPECT_EQ(c.settings.TeLabel5.caption(), "АДРЕС ПРИБОРА - 005");
    // This text ends with a semicolon, unlike the text written after the panel's echo, and the
    // tests pin both forms.
    EXPECT_EQ(c.panel2(), "DEVICE : A = 005; Baud = 9600;");
    c.loop.advance(1000);
    EXPECT_THAT(c.line.requests(), IsEmpty());
}

TEST(ConnectionSettings, NewAddressIsSentToTheCurrentOneAndAdoptedFromTheEcho) {
    Connection c;
    c.settings.TeSpinEdit2.setValue(12);
    c.settings.BUTT_B1.click();
    ASSERT_EQ(c.line.requests().size(), 1U);
    // The frame is address 0xF7 (247, the start address), function 6, register 1, value 12, then
    // the CRC, so the request goes to the address still in use.
    EXPECT_THAT(c.line.requests()[0].bytes,
                ElementsAre(0xF7, 0x06, 0x00, 0x01, 0x00, 0x0C, 0xCC, 0x99));
    ASSERT_TRUE(c.finishExchange());

    EXPECT_EQ(c.link.state.DeviceAddress, 12);
    EXPECT_EQ(c.settings.TeSpinEdit1.value(), 12);
    EXPECT_EQ(c.settings.TeLabel5.caption(), "АДРЕС ПРИБОРА - 012");
    EXPECT_EQ(c.panel2(), "DEVICE : A = 012; Baud = 9600");
    EXPECT_EQ(c.frame.TeMemo1.lines().back(), "   : ОК.");
    EXPECT_EQ(c.panel.address(), 12);
}

TEST(ConnectionSettings, PanelBaudRateChangeAsksWhetherToFollow) {
    for (const bool yes : {true, false}) {
        Connection c;
        c.dialogs.answers = {yes};
        // Index 5 goes out to register 2 as value 6.
        c.settings.TeSComboBox1.setItemIndex(5); // "19200"
        ASSERT_EQ(c.line.requests().size(), 1U);
        EXPECT_THAT(c.line.requests()[0].bytes,
                    ElementsAre(0xF7, 0x06, 0x00, 0x02, 0x00, 0x06, 0xBC, 0x9E));
        ASSERT_TRUE(c.finishExchange());

        EXPECT_THAT(c.dialogs.questions, ElementsAre(Question));
        // The tool records the panel's new rate either way; only the answer to the question
        // decides whether the local port follows.
        EXPECT_EQ(c.link.state.BaudIndex, 5);
        EXPECT_EQ(c.panel2(), "DEVICE : \u0410 = 247; Baud = 19200") << "Cyrillic А";
        EXPECT_EQ(c.line.baudRate(), yes ? 19200U : 9600U);
        EXPECT_THAT(c.checkedBaudItems(), ElementsAre(yes ? "19200" : "9600"));
        EXPECT_EQ(c.frame.StatusBar1.panelText(1), yes ? "BaudRate = 19200" : "BaudRate = 9600");

        // Only the tool that followed still reaches the panel.
        c.link.SendReadRegisters(0, 32);
        // With a no, the port stays at 9600 while the panel now runs at 19200, so this exchange
        // ends in a time-out.
        ASSERT_TRUE(c.finishExchange());
        EXPECT_EQ(c.frame.TeMemo1.lines().back(), yes ? "   : ОК." : "   : TIME OUT.");
    }
}

// The panel's answer replaces the request only when it is the request's own echo: an altered
// value (0 as an address would make every later write a broadcast, 248..255 an address the
// spin box cannot show, 0 or 9 a rate the panel has not got) changes nothing.
TEST(ConnectionSettings, AnAnswerThatIsNotTheEchoChangesNothing) {
    struct Case {
        std::uint16_t reg;
        std::uint8_t echoed;
    };
    for (const Case k : {Case{2, 9}, Case{2, 0}, Case{1, 0}, Case{1, 250}}) {
        Connection c;
        // WithCrc gives the altered frame a valid CRC, so it differs from the echo only in its
        // value.
        c.line.queueAnswer(
            link::WithCrc({0xF7, 0x06, 0x00, static_cast<std::uint8_t>(k.reg), 0x00, k.echoed}));
        const std::string panel2Before = c.panel2();
        if (k.reg == 2) {
            c.settings.TeSComboBox1.setItemIndex(7);
        } else {
            c.settings.TeSpinEdit2.setValue(12);
            c.settings.BUTT_B1.click();
        }
        ASSERT_TRUE(c.finishExchange());
        const std::string what = std::to_string(k.reg) + ":" + std::to_string(k.echoed);
        // 3 and 247 are the start values, and index 3 is 9600.
        EXPECT_EQ(c.link.state.BaudIndex, 3) << what;
        EXPECT_EQ(c.link.state.DeviceAddress, 247) << what;
        EXPECT_EQ(c.settings.TeSpinEdit1.value(), 247) << what;
        EXPECT_EQ(c.panel2(), panel2Before) << what;
        EXPECT_THAT(c.dialogs.questions, IsEmpty()) << what;
        EXPECT_EQ(c.frame.TeMemo1.lines().back(), "   : НЕВЕРНЫЙ ОТВЕТ.") << what;
    }
}

TEST(ConnectionSettings, FactoryResetEchoReturnsTo247At9600WithoutAQuestion) {
    Connection c;
    // Panel and tool are first matched at address 12 and 19200, so the reset has something to
    // undo.
    c.panel.setAddress(12);
    c.panel.setBaudRate(19200);
    c.settings.TeSpinEdit1.setValue(12);
    c.frame.BR_19200.click();

    c.link.SendWriteRegister(131, 0x5C2E);
    ASSERT_TRUE(c.finishExchange());
    // Register 131 is written before 132, and the reset is taken from the echo of the second write
    // while RequestKind says FactoryReset.
    c.link.SendWriteRegister(132, 0xAA55);
    c.link.state.RequestKind = link::kind::FactoryReset;
    ASSERT_TRUE(c.finishExchange());

    EXPECT_THAT(c.dialogs.questions, IsEmpty());
    EXPECT_EQ(c.link.state.DeviceAddress, 247);
    EXPECT_EQ(c.link.state.BaudIndex, 3);
    EXPECT_EQ(c.settings.TeSpinEdit1.value(), 247);
    EXPECT_EQ(c.settings.TeLabel5.caption(), "АДРЕС ПРИБОРА - 247");
    EXPECT_EQ(c.panel2(), "DEVICE : A = 247; Baud = 9600");
    EXPECT_EQ(c.frame.StatusBar1.panelText(1), "BaudRate = 9600");
    EXPECT_THAT(c.checkedBaudItems(), ElementsAre("9600"));
    EXPECT_EQ(c.line.baudRate(), 9600U);

    // The read succeeds, so the simulated panel has also gone back to 247 at 9600.
    c.link.SendReadRegisters(0, 32);
    ASSERT_TRUE(c.finishExchange());
    EXPECT_EQ(c.frame.TeMemo1.lines().back(), "   : ОК.");
}

TEST(ConnectionSettings, RefreshRestoresPanel2AndThePortRateOfTheCheckedItem) {
    Connection c;
    c.settings.TeSpinEdit1.setValue(5);
    c.frame.BR_38400.click();
    // Port rate, link index and panel 2 are put out of step with the checked 38400 item. Index 9
    // is beyond the rates, and the refresh brings it back to 3.
    c.line.setBaudRate(9600);
    c.link.state.BaudIndex = 9;
    c.frame.StatusBar1.setPanelText(2, "ЧТЕНИЕ АРХИВА : ОШИБКИ -> 03");
    c.settings.RefreshLinkStatus();
    EXPECT_EQ(c.line.baudRate(), 38400U);
    EXPECT_EQ(c.link.state.BaudIndex, 3);
    // The address shown is the spin box's 5, even though Enter was never pressed.
    EXPECT_EQ(c.panel2(), "DEVICE : \u0410 = 005; Baud = 9600");
}

TEST(ConnectionSettings, PanelRequestsAreRefusedWhileAnOperationRuns) {
    Connection c;
    // With an operation code set, neither the address button nor the rate box sends anything, even
    // a second later.
    c.link.state.OperationMode = link::mode::Polling;
    c.settings.TeSpinEdit2.setValue(12);
    c.settings.BUTT_B1.click();
    c.settings.TeSComboBox1.setItemIndex(5);
    c.loop.advance(1000);
    EXPECT_THAT(c.line.requests(), IsEmpty());
}
