#include "link/crc16.h"
#include "search/device_search.h"
#include "support/connection_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <numeric>

using namespace tarem;
using ::testing::ElementsAre;
using Bytes = std::vector<std::uint8_t>;

namespace {

struct Search : test::SimulatedConnection {
    search::DeviceSearch search{frame, link, connection};
    int focusCount = 0;

    Search() {
        search.focusMenuBar = [this] { ++focusCount; };
        link.port().setPortName("COM1");
    }
    void clickDelay(int ms) {
        for (const auto& d : search::DeviceSearch::DelayItems) {
            if (d.delayMs == ms) {
                (frame.*d.item).click();
            }
        }
    }
    void start() { frame.CustomItem5.click(); }
    // The addresses probed, in order.
    std::vector<int> probed() const {
        std::vector<int> a;
        for (const auto& r : line.requests()) {
            a.push_back(r.bytes[0]);
        }
        return a;
    }
    bool windowRestored() {
        return frame.CustomItem5.caption() == "Start" && !frame.TeProgressBar1.visible() &&
               frame.TePageControl1.enabled() && frame.CustomItem1.enabled() &&
               frame.CustomItem2.enabled();
    }
};

std::vector<int> upTo(int last) {
    std::vector<int> a(static_cast<std::size_t>(last));
    std::iota(a.begin(), a.end(), 1);
    return a;
}

} // namespace

TEST(DeviceSearch, StartDisablesTheWindowAndProbesAddressOneFiveMillisecondsLater) {
    Search s;
    s.start();
    EXPECT_EQ(s.frame.CustomItem5.caption(), "Stop");
    EXPECT_FALSE(s.frame.TePageControl1.enabled());
    EXPECT_FALSE(s.frame.CustomItem1.enabled());
    EXPECT_FALSE(s.frame.CustomItem2.enabled());
    EXPECT_TRUE(s.frame.CustomItem4.enabled()) << "the search menu stays usable to stop";
    EXPECT_TRUE(s.frame.TeProgressBar1.visible());
    EXPECT_EQ(s.link.state.DeviceAddress, 0);
    s.loop.advance(4);
    EXPECT_TRUE(s.line.requests().empty());
    s.loop.advance(1);
    ASSERT_EQ(s.line.requests().size(), 1U);
    EXPECT_EQ(s.line.requests()[0].bytes, (Bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A}));
    EXPECT_EQ(s.frame.TeProgressBar1.position(), 1);
    EXPECT_EQ(s.link.state.RequestKind, search::ProbeKind);
}

// A 7-byte answer ends by 200 ms of silence, so with 100, 150 and 200 ms every answer
// comes after its probe has timed out and the next probe has gone out: the panel is
// still found at its own address. At 247 there is no next probe to carry the answer.
TEST(DeviceSearch, FindsThePanelAtItsAddressWithEveryDelay) {
    struct Case {
        int address;
        std::uint16_t model;
        int delayMs;
        const char* message;
    };
    const char* const Found22 = "   : ОБНАРУЖЕН ПРИБОР <ТАРЕМ-16И V2> ПО АДРЕСУ ";
    const char* const Found23 = "   : ОБНАРУЖЕН ПРИБОР <ТАРЕМ-16И-01 V2> ПО АДРЕСУ ";
    const Case cases[] = {
        {5, 22, 100, Found22},   {5, 22, 150, Found22},   {5, 22, 200, Found22},
        {5, 22, 250, Found22},   {5, 22, 300, Found22},   {5, 22, 350, Found22},
        {247, 23, 150, Found23}, {247, 23, 350, Found23}, {1, 23, 150, Found23},
        {99, 22, 100, Found22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "address " << c.address << ", " << c.delayMs << " ms");
        Search s;
        s.panel.setAddress(static_cast<std::uint8_t>(c.address));
        s.panel.setModel(c.model);
        s.clickDelay(c.delayMs);
        s.start();
        ASSERT_TRUE(s.runToIdle(300'000));

        char digits[4];
        std::snprintf(digits, sizeof digits, "%03d", c.address);
        const auto& lines = s.frame.TeMemo1.lines();
        ASSERT_GE(lines.size(), 2U);
        EXPECT_EQ(lines[lines.size() - 2], std::string(c.message) + digits);
        EXPECT_EQ(lines.back(), "   : ОК.");
        EXPECT_EQ(s.link.state.DeviceAddress, c.address);
        EXPECT_EQ(s.connection.TeSpinEdit1.value(), c.address);
        EXPECT_TRUE(s.windowRestored());
        EXPECT_GE(s.focusCount, 1);
        EXPECT_TRUE(s.line.isOpen()) << "the next exchange uses the open port";

        // Every address up to the panel's was probed once, in order; a late answer is
        // waited for, so no further probe goes out.
        EXPECT_EQ(s.probed(), upTo(c.address));
    }
}

// A fast panel on a fast line: its answer ends 4 ms after the probe, so its read ends
// 204 ms after, just after a 200 ms wait ran out and before the next probe could carry a
// request kind for it. The scan waits for that read rather than losing the answer.
TEST(DeviceSearch, AnAnswerEndingJustAfterItsProbeTimedOutIsStillDecoded) {
    Search s;
    s.line.turnaroundMs = 0;
    s.panel.setBaudRate(57600);
    s.line.setBaudRate(57600);
    s.panel.setAddress(5);
    s.clickDelay(200);
    s.start();
    ASSERT_TRUE(s.runToIdle(10'000));
    EXPECT_EQ(s.link.state.DeviceAddress, 5);
    EXPECT_EQ(s.frame.TeMemo1.lines().end()[-2],
              "   : ОБНАРУЖЕН ПРИБОР <ТАРЕМ-16И V2> ПО АДРЕСУ 005");
    EXPECT_EQ(s.probed(), upTo(5));
}

// A slow panel answers a probe after its wait has run out: its answer begins just before
// the next probe is written, or comes in while the next address is probed, or just as that
// probe's wait runs out. The answer names its own address, so the scan still finds the
// panel there, at every turnaround.
TEST(DeviceSearch, ASlowPanelsAnswerToAnEarlierProbeStillFindsIt) {
    for (const int delay : {100, 150}) {
        for (int turnaround = delay - 20; turnaround <= 2 * delay + 20; turnaround += 2) {
            SCOPED_TRACE(testing::Message() << delay << " ms, turnaround " << turnaround << " ms");
            Search s;
            s.line.turnaroundMs = turnaround;
            s.panel.setAddress(5);
            s.clickDelay(delay);
            s.start();
            ASSERT_TRUE(s.runToIdle(10'000));
            EXPECT_EQ(s.link.state.DeviceAddress, 5);
            EXPECT_EQ(s.frame.TeMemo1.lines().end()[-2],
                      "   : ОБНАРУЖЕН ПРИБОР <ТАРЕМ-16И V2> ПО АДРЕСУ 005");
            EXPECT_TRUE(s.windowRestored());
        }
    }
}

// Asked to find every panel, the scan goes on after one to the last address, lists each
// panel once, and talks to the first found; the window's scan ends at the first.
TEST(DeviceSearch, FindingEveryPanelGoesOnToTheLastAddress) {
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "every panel" : "the first panel");
        Search s;
        s.panel.setAddress(5);
        s.search.findAll = all;
        s.clickDelay(100);
        s.start();
        ASSERT_TRUE(s.runToIdle(60'000));
        ASSERT_EQ(s.search.found().size(), 1U);
        EXPECT_EQ(s.search.found()[0].address, 5);
        EXPECT_TRUE(s.search.found()[0].sixteenLoops());
        EXPECT_EQ(s.link.state.DeviceAddress, 5);
        EXPECT_EQ(s.probed().size(), all ? 247U : 5U);
        ASSERT_TRUE(s.link.LastEnd().has_value());
        EXPECT_EQ(s.link.LastEnd()->second, link::EndCause::Completed);
        EXPECT_TRUE(s.windowRestored());
    }
}

// No panel answers: 247 probes, each SearchDelay + 5 ms after the previous, and the
// failure of the last ends the scan at address 247 with the port closed.
TEST(DeviceSearch, AnEmptyBusIsScannedToTheLastAddressAtTheChosenPace) {
    for (const int delay : {150, 350}) {
        SCOPED_TRACE(delay);
        Search s;
        s.panel.enterBootloader(); // it answers no MODBUS request
        s.clickDelay(delay);
        s.connection.TeSpinEdit1.setValue(12);
        const std::int64_t t0 = s.loop.nowMs();
        s.start();
        ASSERT_TRUE(s.runToIdle(247 * (delay + 5) + 10));

        EXPECT_EQ(s.loop.nowMs() - t0, 247 * (delay + 5));
        EXPECT_EQ(s.probed(), upTo(247));
        const auto& r = s.line.requests();
        for (std::size_t i = 1; i < r.size(); ++i) {
            ASSERT_EQ(r[i].timeMs - r[i - 1].timeMs, delay + 5) << "probe " << i + 1;
        }
        EXPECT_THAT(s.frame.TeMemo1.lines(),
                    ElementsAre("TX : F7 03 00 00 00 01 90 9C ",
                                "RX :", "   : ПРИБОР <ТАРЕМ-16И> НЕ ОБНАРУЖЕН..."));
        EXPECT_EQ(s.link.state.DeviceAddress, 247);
        EXPECT_EQ(s.connection.TeSpinEdit1.value(), 247);
        EXPECT_FALSE(s.line.isOpen());
        EXPECT_TRUE(s.windowRestored());
        EXPECT_EQ(s.focusCount, 1);
    }
}

// A device at 3 that answers register 0 with 7 and one at 4 that refuses are passed over,
// late or not; the panel at 6 is found.
TEST(DeviceSearch, OtherDevicesAndRefusalsArePassedOver) {
    for (const int delay : {150, 300}) {
        SCOPED_TRACE(delay);
        Search s;
        s.panel.setAddress(6);
        s.clickDelay(delay);
        s.start();
        ASSERT_TRUE(s.loop.advanceUntil([&] { return s.line.requests().size() == 2; }, 10'000));
        s.line.queueAnswer(link::WithCrc({0x03, 0x03, 0x02, 0x00, 0x07}));
        s.line.queueAnswer(link::WithCrc({0x04, 0x83, 0x02}));
        ASSERT_TRUE(s.runToIdle(10'000));
        EXPECT_EQ(s.link.state.DeviceAddress, 6);
        EXPECT_EQ(s.frame.TeMemo1.lines().end()[-2],
                  "   : ОБНАРУЖЕН ПРИБОР <ТАРЕМ-16И V2> ПО АДРЕСУ 006");
        EXPECT_EQ(s.probed()[5], 6);
    }
}

TEST(DeviceSearch, StopLeavesTheLastAddressPolledAndTheAwaitedProbeEndsAsASingleRead) {
    Search s;
    s.panel.enterBootloader();
    s.start();
    ASSERT_TRUE(
        s.loop.advanceUntil([&] { return s.frame.TeProgressBar1.position() == 57; }, 60'000));
    s.loop.advance(20);
    const std::size_t linesBefore = s.frame.TeMemo1.lines().size();
    s.frame.CustomItem5.click();

    EXPECT_EQ(s.link.state.OperationMode, link::mode::Idle);
    EXPECT_EQ(s.link.state.DeviceAddress, 57);
    EXPECT_EQ(s.connection.TeSpinEdit1.value(), 57);
    EXPECT_TRUE(s.windowRestored());
    EXPECT_EQ(s.focusCount, 1);
    EXPECT_TRUE(s.line.isOpen());
    EXPECT_EQ(s.frame.TeMemo1.lines().size(), linesBefore);

    ASSERT_TRUE(s.finishExchange());
    EXPECT_EQ(s.frame.TeMemo1.lines().back(), "   : TIME OUT.");
    EXPECT_FALSE(s.line.isOpen());
    s.loop.advance(1000);
    EXPECT_EQ(s.line.requests().size(), 57U);
}

// A panel's answer that comes after the user stopped the scan is still decoded.
TEST(DeviceSearch, AnAnswerAfterStopStillSetsTheAddress) {
    Search s;
    s.panel.setAddress(3);
    s.clickDelay(250); // long enough for the answer's closing silence
    s.start();
    ASSERT_TRUE(s.loop.advanceUntil([&] { return s.line.requests().size() == 3; }, 10'000));
    s.loop.advance(20); // the answer is in, its closing silence is not over
    s.frame.CustomItem5.click();
    EXPECT_EQ(s.connection.TeSpinEdit1.value(), 3);
    ASSERT_TRUE(s.runToIdle(1000));
    EXPECT_EQ(s.link.state.DeviceAddress, 3);
    EXPECT_EQ(s.frame.TeMemo1.lines().end()[-2],
              "   : ОБНАРУЖЕН ПРИБОР <ТАРЕМ-16И V2> ПО АДРЕСУ 003");
}

TEST(DeviceSearch, ADelayChosenDuringTheScanAppliesFromTheNextProbe) {
    Search s;
    s.panel.enterBootloader();
    s.start();
    ASSERT_TRUE(s.loop.advanceUntil([&] { return s.line.requests().size() == 10; }, 10'000));
    s.clickDelay(300);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(s.frame.delayItems()[i]->checked(), i == 4) << i;
    }
    EXPECT_EQ(s.link.state.SearchDelay, 300);
    ASSERT_TRUE(s.loop.advanceUntil([&] { return s.line.requests().size() == 13; }, 10'000));
    const auto& r = s.line.requests();
    EXPECT_EQ(r[10].timeMs - r[9].timeMs, 155) << "the probe out waits as it was sent";
    EXPECT_EQ(r[11].timeMs - r[10].timeMs, 305);
    EXPECT_EQ(r[12].timeMs - r[11].timeMs, 305);
}

// A probe that cannot be written ends the scan with the window usable again.
TEST(DeviceSearch, APortThatFailsMidScanEndsItWithTheWindowRestored) {
    Search s;
    s.panel.enterBootloader();
    s.start();
    ASSERT_TRUE(s.loop.advanceUntil([&] { return s.line.requests().size() == 4; }, 10'000));
    s.line.setFailWrite(true);
    s.loop.advance(1000);
    EXPECT_EQ(s.link.state.OperationMode, link::mode::Idle);
    EXPECT_TRUE(s.windowRestored());
    EXPECT_EQ(s.frame.TeMemo1.lines().end()[-2], "   : ОШИБКА ОТКРЫТИЯ ПОРТА COM1");
    EXPECT_EQ(s.frame.TeMemo1.lines().back(), "   : Input/output error");
    EXPECT_EQ(s.line.requests().size(), 4U);
}

// The scan ends with the probe of the last address, whatever answers there: an adapter that
// echoes every request with no panel behind it, a device that refuses, another kind of
// device, or an answer naming the broadcast address. It never probes past 247 or the
// broadcast address, and never takes 0 for the panel's address.
TEST(DeviceSearch, TheScanEndsAtTheLastAddressWhateverAnswersThere) {
    auto probe = [](int address) {
        return link::WithCrc({static_cast<std::uint8_t>(address), 0x03, 0x00, 0x00, 0x00, 0x01});
    };
    struct Case {
        const char* what;
        bool echoEverywhere;
        Bytes atLast;
    };
    const Case cases[] = {
        {"an echoing adapter", true, probe(247)},
        {"a refusal", false, link::WithCrc({0xF7, 0x83, 0x02})},
        {"another device", false, link::WithCrc({0xF7, 0x03, 0x02, 0x00, 0x07})},
        {"the broadcast address", false, link::WithCrc({0x00, 0x03, 0x02, 0x00, 0x16})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Search s;
        s.panel.enterBootloader(); // it answers no MODBUS request
        for (int a = 1; a < 247; ++a) {
            s.line.queueAnswer(c.echoEverywhere ? probe(a) : Bytes{});
        }
        s.line.queueAnswer(c.atLast);
        for (int a = 248; a < 260; ++a) {
            s.line.queueAnswer(probe(a));
        }
        s.start();
        ASSERT_TRUE(s.runToIdle(247 * 1000));
        s.loop.advance(2000);
        EXPECT_EQ(s.probed(), upTo(247));
        EXPECT_EQ(s.frame.TeMemo1.lines().back(), "   : ПРИБОР <ТАРЕМ-16И> НЕ ОБНАРУЖЕН...");
        EXPECT_EQ(s.link.state.DeviceAddress, 247);
        EXPECT_EQ(s.connection.TeSpinEdit1.value(), 247);
        EXPECT_TRUE(s.windowRestored());
    }
}
