// The link's real reception over a pty: the Qt serial port and Qt event loop talking to
// tarem-panel-sim in a child process.

#include "e2e/panel_process.h"
#include "link/link.h"
#include "platform/qt_event_loop.h"
#include "platform/qt_serial_port.h"

#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace tarem {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

constexpr std::uint8_t StatusKind = 3;
constexpr int ExchangeLimitMs = 3000;

class PanelOverPty : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(panel.nodePath().empty()) << "tarem-panel-sim did not start";
        port.setPortName(panel.nodePath());
        link.registerReadDecoder(
            StatusKind,
            [this](const link::Answer& a) {
                answer.assign(a.frame.begin(), a.frame.end());
                answeredAtMs = loop.nowMs();
                return std::uint8_t{0};
            },
            false);
    }

    bool sendStatusRead() {
        const bool sent = link.SendReadRegisters(0, 32);
        link.state.RequestKind = StatusKind;
        sentAtMs = loop.nowMs();
        return sent;
    }

    bool waitForLastLine(std::string_view line) {
        return QTest::qWaitFor([&] { return !memo.lines().empty() && memo.lines().back() == line; },
                               ExchangeLimitMs);
    }

    test::PanelProcess panel;
    qt::QtEventLoop loop;
    qt::QtSerialPort port;
    ui::Memo memo{"TeMemo1", nullptr};
    link::Link link{loop, port, memo};
    std::vector<std::uint8_t> answer;
    std::int64_t sentAtMs = -1;
    std::int64_t answeredAtMs = -1;
};

TEST_F(PanelOverPty, StatusBlockIsReadThroughTheRealReception) {
    ASSERT_TRUE(sendStatusRead());
    ASSERT_TRUE(waitForLastLine(link::msg::Ok)) << memo.lines().back();

    // Address 247, function 3, 64 data bytes and the CRC: it passed the CRC check.
    ASSERT_EQ(answer.size(), 69U);
    EXPECT_EQ(answer[0], 0xF7);
    EXPECT_EQ(answer[1], 0x03);
    EXPECT_EQ(answer[2], 64);
    // The answer is shorter than the read length, so only the silence after it ends it.
    EXPECT_GE(answeredAtMs - sentAtMs, link::SerialPort::SilenceMs);
    EXPECT_LT(answeredAtMs - sentAtMs, link::Link::ResponseTimeout(link.state.BaudIndex));

    EXPECT_THAT(memo.lines(),
                ElementsAre("TX : F7 03 00 00 00 20 50 84 ", StartsWith("RX : F7 03 40 "),
                            StartsWith("     "), std::string(link::msg::Ok)));
    EXPECT_FALSE(port.isOpen());
}

TEST_F(PanelOverPty, MissingPortIsReportedAsAPortError) {
    port.setPortName("/dev/tarem-no-such-port");

    EXPECT_FALSE(sendStatusRead());

    EXPECT_EQ(memo.lines().end()[-2],
              std::string(link::msg::PortOpenError) + "/dev/tarem-no-such-port");
    EXPECT_EQ(memo.lines().back(), "   : " + port.errorString()) << "the system's reason";
    EXPECT_FALSE(port.errorString().empty());
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(link.Timer_Rx.running());
}

TEST_F(PanelOverPty, PanelKilledMidExchangeEndsInTimeOut) {
    panel.freeze();
    ASSERT_TRUE(sendStatusRead());
    panel.kill();

    // The vanished far end closes the port at once, well before the time-out ends the
    // exchange; left open, its error would repeat for ever.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !port.isOpen(); }, ExchangeLimitMs));
    EXPECT_TRUE(link.Timer_Rx.running());

    ASSERT_TRUE(waitForLastLine(link::msg::Timeout)) << memo.lines().back();
    EXPECT_TRUE(answer.empty());
    EXPECT_FALSE(link.Timer_Rx.running());

    // The pty went with the panel: the next request reports the port, and nothing hangs.
    EXPECT_FALSE(sendStatusRead());
    EXPECT_THAT(memo.lines().end()[-2], StartsWith(std::string(link::msg::PortOpenError)));
}

} // namespace
} // namespace tarem
