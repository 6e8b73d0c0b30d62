#include "link/traffic_recorder.h"
#include "support/link_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarem {
namespace {

using link::WithCrc;
using ::testing::ElementsAre;

// The PC clock at 09:26:53 plus the loop's virtual time (the tests stay within a second).
class LoopClock final : public ui::Clock {
public:
    explicit LoopClock(const ui::EventLoop& loop) : loop_(loop) {}
    ui::LocalDateTime now() const override {
        return {2026, 3, 14, 9, 26, 53, static_cast<int>(loop_.nowMs())};
    }
    // The recorder takes only the time; the formats are not used here.
    std::string shortDate(const ui::LocalDateTime&) const override { return {}; }
    std::string longTime(const ui::LocalDateTime&) const override { return {}; }

private:
    const ui::EventLoop& loop_;
};

// A link on a scripted port whose exchanges are recorded.
struct RecordedLink : test::LinkFixture {
    LoopClock clock{loop};
    std::vector<std::string> record;
    link::TrafficRecorder recorder{link, &clock,
                                   [this](std::string_view line) { record.emplace_back(line); }};

    void advance(int ms) { loop.advance(ms); }
};

TEST(TrafficRecorder, RequestIsRecordedWhenWrittenAndTheRestWhenTheExchangeEnds) {
    RecordedLink f;
    ASSERT_TRUE(f.link.SendReadRegisters(0, 1));
    // Written through: the request is in the record before its answer comes.
    EXPECT_THAT(f.record, ElementsAre("2026-03-14 09:26:53.000 TX : F7 03 00 00 00 01 90 9C "));

    f.advance(40);
    f.port.deliver(WithCrc({0xF7, 0x03, 0x02, 0x00, 0x16}));
    f.advance(5);

    EXPECT_THAT(f.record, ElementsAre("2026-03-14 09:26:53.000 TX : F7 03 00 00 00 01 90 9C ",
                                      "2026-03-14 09:26:53.045 RX : F7 03 02 00 16 F1 9F ",
                                      "2026-03-14 09:26:53.045    : ОК."));
}

TEST(TrafficRecorder, EveryExchangeOfTheSessionIsKeptWhileThePaneShowsOnlyTheLast) {
    RecordedLink f;
    ASSERT_TRUE(f.link.SendWriteRegister(33, 0xAA55));
    f.advance(500); // no answer
    // A late answer after the time-out: the pane's time-out line gives way to it, and the
    // record goes on from there without repeating the request.
    f.port.deliver(WithCrc({0xF7, 0x06, 0x00, 0x21, 0xAA, 0x55}));
    f.advance(5);
    f.port.failOpen = true;
    f.port.setPortName("ttyUSB9");
    EXPECT_FALSE(f.link.SendWriteRegister(32, 0xA55A));

    EXPECT_THAT(f.lines(), ElementsAre("TX : F7 06 00 20 A5 5A 67 FD ",
                                       "RX :", "   : ОШИБКА ОТКРЫТИЯ ПОРТА ttyUSB9",
                                       "   : No such file or directory"));
    EXPECT_THAT(f.record, ElementsAre("2026-03-14 09:26:53.000 TX : F7 06 00 21 AA 55 73 C9 ",
                                      "2026-03-14 09:26:53.500 RX :",
                                      "2026-03-14 09:26:53.500    : TIME OUT.",
                                      "2026-03-14 09:26:53.505 RX : F7 06 00 21 AA 55 73 C9 ",
                                      "2026-03-14 09:26:53.505    : ОК.",
                                      "2026-03-14 09:26:53.505 TX : F7 06 00 20 A5 5A 67 FD ",
                                      "2026-03-14 09:26:53.505 RX :",
                                      "2026-03-14 09:26:53.505    : ОШИБКА ОТКРЫТИЯ ПОРТА ttyUSB9",
                                      "2026-03-14 09:26:53.505    : No such file or directory"));
}

TEST(TrafficRecorder, WithoutAClockTheLinesAreThePanesOwn) {
    test::LinkFixture f;
    std::vector<std::string> record;
    link::TrafficRecorder recorder{f.link, nullptr,
                                   [&](std::string_view line) { record.emplace_back(line); }};
    ASSERT_TRUE(f.link.SendBroadcastWrite(0, 0xA55A));
    f.loop.advance(500);

    EXPECT_EQ(record, f.lines());
}

} // namespace
} // namespace tarem
