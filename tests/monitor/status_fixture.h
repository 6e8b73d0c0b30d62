#pragma once

#include "monitor/status_page.h"
#include "support/simulated_panel.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace tarem::test {

// The status page on a link to the simulated panel, in virtual time, with a fixed PC clock.
// It records every line added to the traffic log with the time it was added, so that a
// test can tell when each exchange ended.
struct StatusFixture : SimulatedPanel {
    struct LogLine {
        std::int64_t timeMs;
        std::string text;
    };

    ui::FixedClock clock;
    monitor::StatusPage page{frame, link, clock};
    std::vector<LogLine> added;

    StatusFixture() {
        page.FillStatusGrids();
        frame.TeMemo1.changed().subscribe([this] { track(); });
    }

    // The times at which exchanges ended, with the line that closed each.
    std::vector<LogLine> ends() const {
        static const std::set<std::string> closing{"   : ОК.", "   : TIME OUT.", "   : CRC ERROR.",
                                                   "   : ОШИБКА."};
        std::vector<LogLine> result;
        for (const LogLine& l : added) {
            if (closing.contains(l.text)) {
                result.push_back(l);
            }
        }
        return result;
    }
    const std::vector<sim::SimulatedLine::Request>& requests() const { return line.requests(); }
    const std::vector<std::string>& log() const { return frame.TeMemo1.lines(); }
    std::uint8_t mode() const { return link.state.OperationMode; }

    void startPolling() {
        page.CB_X0.setChecked(true);
        page.BUTT_A1.click();
    }
    // Advances until `count` requests have been written; fails the test after 10 s.
    bool advanceToRequest(std::size_t count) {
        return loop.advanceUntil([&] { return requests().size() >= count; }, 10000);
    }
    // Advances until `count` exchanges have ended.
    bool advanceToEnd(std::size_t count) {
        return loop.advanceUntil([&] { return ends().size() >= count; }, 10000);
    }

private:
    void track() {
        const auto& lines = frame.TeMemo1.lines();
        for (std::size_t i = seen_; i < lines.size(); ++i) {
            added.push_back({loop.nowMs(), lines[i]});
        }
        seen_ = lines.size();
    }
    std::size_t seen_ = 0;
};

// The first six bytes of a request: address, function and two 16-bit words.
inline std::vector<std::uint8_t> head(const sim::SimulatedLine::Request& r) {
    return {r.bytes.begin(), r.bytes.begin() + 6};
}
inline std::vector<std::uint8_t> writeHead(std::uint8_t address, std::uint16_t reg,
                                           std::uint16_t value) {
    return {address,
            6,
            static_cast<std::uint8_t>(reg >> 8U),
            static_cast<std::uint8_t>(reg & 0xFFU),
            static_cast<std::uint8_t>(value >> 8U),
            static_cast<std::uint8_t>(value & 0xFFU)};
}
inline const std::vector<std::uint8_t> StatusRead{0xF7, 0x03, 0x00, 0x00, 0x00, 0x20};

} // namespace tarem::test
