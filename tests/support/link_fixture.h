#pragma once

#include "link/crc16.h"
#include "link/link.h"
#include "support/scripted_port.h"
#include "ui/memo.h"
#include "ui/virtual_event_loop.h"

#include <cstdint>
#include <vector>

namespace tarem::test {

// A link on a scripted port in virtual time.
struct LinkFixture {
    ui::VirtualEventLoop loop;
    ScriptedPort port;
    ui::Memo memo{"TeMemo1", nullptr};
    link::Link link{loop, port, memo};

    const std::vector<std::string>& lines() const { return memo.lines(); }
    // The answer arrives `afterMs` from now, then reception ends the exchange 5 ms later.
    void answer(std::vector<std::uint8_t> bytes, int afterMs = 10) {
        loop.advance(afterMs);
        port.deliver(std::move(bytes));
    }
};

} // namespace tarem::test
