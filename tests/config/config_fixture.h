#pragma once

#include "config/aspt_page.h"
#include "config/calibration_page.h"
#include "config/loop_page.h"
#include "config/parameters_page.h"
#include "link/connection_settings.h"
#include "link/crc16.h"
#include "link/port_discovery.h"
#include "support/fixed_port_lister.h"
#include "support/memory_files.h"
#include "support/scripted_dialogs.h"
#include "support/simulated_panel.h"
#include "ui/combo_box.h"
#include "ui/toggles.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace tarem::test {

// What went on the line, read back from a request's bytes.
struct SentRequest {
    std::int64_t timeMs;
    std::uint8_t function;
    std::uint16_t reg;   // first register
    std::uint16_t value; // written value, or quantity of a read
};

// The configuration pages and the connection settings on a bare window, talking to the
// simulated panel in virtual time.
struct ConfigFixture : SimulatedPanel {
    ui::FixedClock clock;
    FixedPortLister lister;
    MemoryFiles files;
    ScriptedDialogs dialogs;
    link::PortDiscovery ports{frame, link, lister, files};
    link::ConnectionSettings connection{frame, link, dialogs, ports};
    config::ParametersPage parameters{frame, link, clock};
    config::LoopPage loops{frame, link};
    config::AsptPage aspt{frame, link};
    config::CalibrationPage calibration{frame, link};

    ConfigFixture() {
        ports.ApplyLocalBaudRate(link.state.BaudIndex);
        frame.TeMemo1.changed().subscribe([this] { track(); });
    }

    // The times at which exchanges ended (their closing line was added).
    std::vector<std::int64_t> ends() const { return ends_; }

    std::vector<SentRequest> sent(std::size_t from = 0) const {
        std::vector<SentRequest> out;
        const auto& all = line.requests();
        for (std::size_t i = from; i < all.size(); ++i) {
            const auto& b = all[i].bytes;
            out.push_back({all[i].timeMs, b[1], static_cast<std::uint16_t>((b[2] << 8U) | b[3]),
                           static_cast<std::uint16_t>((b[4] << 8U) | b[5])});
        }
        return out;
    }
    std::size_t requestCount() const { return line.requests().size(); }
    // The function-6 writes among the requests from index `from` on.
    std::vector<SentRequest> writes(std::size_t from = 0) const {
        std::vector<SentRequest> out;
        for (const SentRequest& r : sent(from)) {
            if (r.function == 6) {
                out.push_back(r);
            }
        }
        return out;
    }

    // Runs until no operation, exchange or step is left; false when that takes over 20 s.
    bool settle() {
        return loop.advanceUntil([this] { return link.Idle(); }, 20000);
    }
    // Advances until `count` requests have been written.
    bool advanceToRequest(std::size_t count) {
        return loop.advanceUntil([&] { return requestCount() >= count; }, 20000);
    }
    void show(ui::TabSheet& page) {
        frame.TePageControl1.setActivePage(frame.TeTabSheet3);
        frame.TePageControl1.setActivePage(page);
    }
    bool windowLocked() const {
        return !frame.TePageControl1.enabled() || !frame.CustomItem2.enabled() ||
               !frame.CustomItem4.enabled();
    }
    const std::vector<std::string>& log() const { return frame.TeMemo1.lines(); }

    ui::RadioButton& radio(std::string_view name) {
        return dynamic_cast<ui::RadioButton&>(*frame.Form1.find(name));
    }
    ui::CheckBox& box(std::string_view name) {
        return dynamic_cast<ui::CheckBox&>(*frame.Form1.find(name));
    }

    // The state of every option control and list on a page, in tree order.
    static std::vector<int> snapshot(const ui::Control& root) {
        std::vector<int> out;
        collect(root, out);
        return out;
    }

private:
    void track() {
        const auto& lines = frame.TeMemo1.lines();
        if (lines.size() == lastSize_ && lines.size() != 0 && lines.back() == lastLine_) {
            return;
        }
        lastSize_ = lines.size();
        lastLine_ = lines.empty() ? std::string() : lines.back();
        static const std::vector<std::string> closing{"   : ОК.", "   : TIME OUT.",
                                                      "   : CRC ERROR.", "   : ОШИБКА."};
        if (std::find(closing.begin(), closing.end(), lastLine_) != closing.end()) {
            ends_.push_back(loop.nowMs());
        }
    }
    std::size_t lastSize_ = 0;
    std::string lastLine_;
    std::vector<std::int64_t> ends_;

    static void collect(const ui::Control& c, std::vector<int>& out) {
        if (const auto* r = dynamic_cast<const ui::RadioButton*>(&c)) {
            out.push_back(r->checked() ? 1 : 0);
        } else if (const auto* b = dynamic_cast<const ui::CheckBox*>(&c)) {
            out.push_back(b->checked() ? 1 : 0);
        } else if (const auto* l = dynamic_cast<const ui::ComboBox*>(&c)) {
            out.push_back(l->itemIndex());
        }
        for (const ui::Control* child : c.children()) {
            collect(*child, out);
        }
    }
};

} // namespace tarem::test
