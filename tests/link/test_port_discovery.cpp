/*
 * Drives PortDiscovery against a scripted port, a lister whose list can be absent (refused) or
 * empty, and in-memory files. It checks the PORT1 menu that discovery builds, which item is
 * checked, the name set on the link's port, status panel 0 and the TeMemo1 log. A refused list
 * logs its failure and then reads comports.txt with messages; an empty list reads the same file
 * without messages, except its errors. The baud-rate tests check that each menu item changes only
 * the rate, and that 4800 baud gives a 700 ms answer timeout.
 */
#include "link/port_discovery.h"
#include "support/fixed_port_lister.h"
#include "support/memory_files.h"
#include "support/scripted_port.h"
#include "support/simulated_panel.h"
#include "ui/virtual_event_loop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using namespace tarem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// These are the log lines expected when the system refuses the list and the file is read instead;
// MissingFile is the line logged when that file is absent.
const std::string Denied = "   : РЕЕСТР - ОШИБКА ДОСТУПА К СПИСКУ COM-ПОРТОВ.";
const std::string FromFile = "   : ЗАПРОС СПИСКА ИЗ ФАЙЛА \"COMPORTS.TXT\".....";
const std::string FileOk = "   : OK.";
// The file name's first letter is the Cyrillic С.
const std::string MissingFile = "   : ФАЙЛ \"\u0421OMPORTS.TXT\": - No such file or directory.";

// Members are built in declaration order, so the loop, port and frame exist before link, and link,
// lister and files exist before discovery, which is given references to them.
struct Discovery {
    ui::VirtualEventLoop loop;
    test::ScriptedPort port;
    ui::WindowFrame frame;
    link::Link link{loop, port, frame.TeMemo1};
    test::FixedPortLister lister;
    test::MemoryFiles files;
    link::PortDiscovery discovery{frame, link, lister, files};

    // Returns the menu captions in item order.
    std::vector<std::string> captions() {
        std::vector<std::string> out;
        for (const ui::MenuItem* item : frame.PORT1.items()) {
            out.push_back(item->caption());
        }
        return out;
    }
    // Returns the captions of checked items only; the tests expect at most one.
    std::vector<std::string> checked() {
        std::vector<std::string> out;
        for (const ui::MenuItem* item : frame.PORT1.items()) {
            if (item->checked()) {
                out.push_back(item->caption());
            }
        }
        return out;
    }
    const std::vector<std::string>& log() { return frame.TeMemo1.lines(); }
};

} // namespace

TEST(PortDiscovery, MarksTheCurrentPortElseCom1ElseTheFirst) {
    struct Case {
        std::vector<std::string> ports;
        std::string current;
        std::string marked;
    };
    // The current port is kept if it is listed, otherwise COM1 if it is listed, otherwise the
    // first entry. For example, current COM9 among COM5, COM1 and COM7 marks COM1, while current
    // COM1 missing from COM3, COM4 marks COM3.
    const Case cases[] = {
        {{"COM3", "COM4"}, "COM1", "COM3"},
        {{"COM1", "COM3", "COM4"}, "COM4", "COM4"},
        {{"COM5", "COM1", "COM7"}, "COM9", "COM1"},
    };
    for (const Case& c : cases) {
        Discovery d;
        d.port.setPortName(c.current);
        d.lister.ports = c.ports;
        d.discovery.DiscoverPorts();
        EXPECT_EQ(d.captions(), c.ports);
        EXPECT_THAT(d.checked(), ElementsAre(c.marked));
        EXPECT_EQ(d.port.portName(), c.marked);
        EXPECT_EQ(d.frame.StatusBar1.panelText(0), c.marked);
        // A fresh memo holds just the TX and RX headers, and a list from the system adds nothing
        // to it.
        EXPECT_THAT(d.log(), ElementsAre("TX :", "RX :")) << "the system list logs nothing";
    }
}

TEST(PortDiscovery, RefusedListFallsBackToTheFirstTenLinesOfTheFile) {
    Discovery d;
    d.lister.ports = std::nullopt;
    std::string text;
    // Twelve CRLF-ended lines are written. Only the first ten become items, with the CR dropped
    // from each name.
    for (int i = 1; i <= 12; ++i) {
        text += "/dev/ttyS" + std::to_string(i) + "\r\n";
    }
    d.files.put("comports.txt", text);
    d.discovery.DiscoverPorts();

    std::vector<std::string> expected;
    for (int i = 1; i <= 10; ++i) {
        expected.push_back("/dev/ttyS" + std::to_string(i));
    }
    EXPECT_EQ(d.captions(), expected);
    EXPECT_THAT(d.checked(), ElementsAre("/dev/ttyS1"));
    EXPECT_EQ(d.port.portName(), "/dev/ttyS1");
    EXPECT_THAT(d.log(), ElementsAre(Denied, FromFile, FileOk));
}

TEST(PortDiscovery, FileErrorsAreLoggedInBlueAndLeaveThePortAlone) {
    struct Case {
        std::optional<std::vector<std::string>> ports;
        std::vector<std::string> log;
    };
    // Both a refused and an empty list fall back to the file. When the file is missing, the menu
    // stays empty, the port keeps COM2, status panel 0 stays blank and the memo turns blue.
    const Case cases[] = {
        {std::nullopt, {Denied, FromFile, MissingFile}},
        // An empty system list reads the file silently; only its error is shown.
        {std::vector<std::string>{}, {MissingFile}},
    };
    for (const Case& c : cases) {
        Discovery d;
        d.port.setPortName("COM2");
        d.lister.ports = c.ports;
        d.discovery.DiscoverPorts();
        EXPECT_THAT(d.captions(), IsEmpty());
        EXPECT_EQ(d.log(), c.log);
        EXPECT_EQ(d.frame.TeMemo1.color(), ui::Blue);
        EXPECT_EQ(d.port.portName(), "COM2");
        EXPECT_EQ(d.frame.StatusBar1.panelText(0), "");
    }
}

TEST(PortDiscovery, LinesThatCannotNameAPortAreSkippedWithALineEach) {
    Discovery d;
    d.port.setPortName("COM2");
    d.lister.ports = std::nullopt;
    std::string text = "/dev/ttyUSB0\n";
    text += "\n";                                      // empty
    text += std::string(300, 'A') + "\n";              // longer than any device name
    text += std::string("COM\0\x01\x1B[2J", 9) + "\n"; // control characters
    text += "\xC0\xAF\xFF\xFE\n";                      // not UTF-8
    text += "/dev/ttyПорт\r\n";                        // UTF-8 Cyrillic is a name like any other
    d.files.put("comports.txt", text);
    d.discovery.DiscoverPorts();

    EXPECT_THAT(d.captions(), ElementsAre("/dev/ttyUSB0", "/dev/ttyПорт"));
    const std::string skipped = "   : ФАЙЛ \"\u0421OMPORTS.TXT\": - строка ";
    EXPECT_THAT(d.log(), ElementsAre(Denied, FromFile, skipped + "2 не является именем порта.",
                                     skipped + "3 не является именем порта.",
                                     skipped + "4 не является именем порта.",
                                     skipped + "5 не является именем порта.", FileOk));
    // Neither COM2 nor COM1 is listed, so the first item is chosen.
    EXPECT_EQ(d.port.portName(), "/dev/ttyUSB0");

    // Read silently from an empty system list, the file shows its skipped lines once.
    d.lister.ports = std::vector<std::string>{};
    d.discovery.DiscoverPorts();
    d.discovery.DiscoverPorts();
    // After the two rebuilds from an empty list, the log holds four lines, one for each skipped
    // file line, rather than eight.
    EXPECT_EQ(d.log().size(), 4U);
    EXPECT_THAT(d.captions(), ElementsAre("/dev/ttyUSB0", "/dev/ttyПорт"));
}

TEST(PortDiscovery, EmptySystemListUsesTheFileWithoutMessages) {
    Discovery d;
    d.lister.ports = std::vector<std::string>{};
    d.files.put("comports.txt", "COM8\nCOM1\n");
    d.discovery.DiscoverPorts();
    EXPECT_THAT(d.captions(), ElementsAre("COM8", "COM1"));
    // COM1 is marked although it is listed second, by the COM1 rule. The file's order is kept in
    // the menu.
    EXPECT_THAT(d.checked(), ElementsAre("COM1"));
    EXPECT_THAT(d.log(), ElementsAre("TX :", "RX :"));
}

TEST(PortDiscovery, RebuildingTwiceDuplicatesNothingAndPicksUpNewPorts) {
    Discovery d;
    d.lister.ports = std::vector<std::string>{"COM1", "COM3"};
    d.discovery.DiscoverPorts();
    // A second rebuild replaces the items instead of appending to them.
    d.discovery.DiscoverPorts();
    EXPECT_THAT(d.captions(), ElementsAre("COM1", "COM3"));
    EXPECT_THAT(d.checked(), ElementsAre("COM1"));

    d.lister.ports->push_back("/dev/ttyUSB0");
    // A port added to the list since the last rebuild is appended in list order.
    d.discovery.DiscoverPorts();
    EXPECT_THAT(d.captions(), ElementsAre("COM1", "COM3", "/dev/ttyUSB0"));
}

TEST(PortDiscovery, KeepsAtMostThirtyTwoItems) {
    Discovery d;
    d.lister.ports = std::vector<std::string>{};
    // Of the 33 ports, COM33 is dropped, because the menu keeps only the first 32.
    for (int i = 1; i <= 33; ++i) {
        d.lister.ports->push_back("COM" + std::to_string(i));
    }
    d.discovery.DiscoverPorts();
    EXPECT_EQ(d.captions().size(), 32U);
    EXPECT_EQ(d.captions().back(), "COM32");
}

TEST(PortDiscovery, ChoosingAPortUnchecksEveryItemAndShowsItsName) {
    Discovery d;
    d.lister.ports = std::vector<std::string>{"COM1", "COM3"};
    d.discovery.DiscoverPorts();
    // A click sets the port name and status panel 0 at once, but it clears every check. The
    // clicked port is marked by the next rebuild.
    d.frame.PORT1.items()[1]->click();
    EXPECT_THAT(d.checked(), IsEmpty()) << "the new port is marked by the next rebuild";
    EXPECT_EQ(d.port.portName(), "COM3");
    EXPECT_EQ(d.frame.StatusBar1.panelText(0), "COM3");

    d.discovery.DiscoverPorts();
    EXPECT_THAT(d.checked(), ElementsAre("COM3"));
}

TEST(PortDiscovery, NamingThePortInUseAgainLeavesTheAnswerInProgressIntact) {
    // A press on the menu bar while an answer comes in, or a click on the current port.
    const std::function<void(link::PortDiscovery&, ui::MenuItem&)> actions[] = {
        [](link::PortDiscovery& d, ui::MenuItem&) { d.DiscoverPorts(); },
        [](link::PortDiscovery&, ui::MenuItem& current) { current.click(); },
    };
    for (const auto& action : actions) {
        test::SimulatedPanel p;
        // The five members of SimulatedPanel are bound by position.
        auto& [loop, panel, line, frame, link] = p;
        test::FixedPortLister lister;
        test::MemoryFiles files;
        link::PortDiscovery discovery{frame, link, lister, files};
        // The panel's list marks COM1, the port the exchange below uses.
        discovery.DiscoverPorts();
        ASSERT_EQ(line.portName(), "COM1");

        ASSERT_TRUE(link.SendReadRegisters(0, 32));
        loop.advance(50); // the 69-byte answer is half way in
        // The action either rebuilds the menu or clicks the item already in use, while the answer
        // is arriving. The port name does not change, so the exchange must finish as if nothing
        // happened.
        action(discovery, *frame.PORT1.items().front());
        // The receive timer stops within 1000 ms of virtual time, and the answer ends with the OK
        // line rather than an error.
        ASSERT_TRUE(loop.advanceUntil([&] { return !link.Timer_Rx.running(); }, 1000));
        EXPECT_EQ(frame.TeMemo1.lines().back(), "   : ОК.");
    }
}

TEST(BaudRateMenu, EachItemSetsTheLocalRateAlone) {
    // Rates are listed in menu order, so an item's index is the BaudIndex it stores.
    const std::uint32_t rates[] = {1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600};
    for (std::uint8_t index = 0; index < 8; ++index) {
        Discovery d;
        const std::string panel2 = d.frame.StatusBar1.panelText(2);
        d.frame.baudItems()[index]->click();
        for (std::uint8_t other = 0; other < 8; ++other) {
            EXPECT_EQ(d.frame.baudItems()[other]->checked(), other == index);
        }
        EXPECT_EQ(d.frame.StatusBar1.panelText(1), "BaudRate = " + std::to_string(rates[index]));
        EXPECT_EQ(d.port.baudRate(), rates[index]);
        EXPECT_EQ(d.link.state.BaudIndex, index);
        // Status panel 2 is left as it was, and nothing is sent to the port, so the rate changes
        // only locally.
        EXPECT_EQ(d.frame.StatusBar1.panelText(2), panel2);
        EXPECT_THAT(d.port.written, IsEmpty());
    }
}

TEST(BaudRateMenu, At4800TheNextRequestWaits700Ms) {
    Discovery d;
    d.frame.BR_4800.click();
    ASSERT_TRUE(d.link.SendReadRegisters(0, 32));
    // At 4800 baud the RX placeholder is still the last line at 699 ms. One more millisecond adds
    // the TIME OUT line.
    d.loop.advance(699);
    EXPECT_EQ(d.log().back(), "RX :");
    d.loop.advance(1);
    EXPECT_EQ(d.log().back(), "   : TIME OUT.");
}
