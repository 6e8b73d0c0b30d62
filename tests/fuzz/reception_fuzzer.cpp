// Feeds arbitrary answers to reception and dispatch, with the whole window model behind them
// so that every page's decoder and every operation's failure handler is reached.
//
// Input: byte 0 is the request kind, byte 1 picks the running operation, byte 2 the request
// that went out, byte 3 where the answer is cut into two reads; the rest is the answer.

#include "app/tform1.h"
#include "support/fixed_port_lister.h"
#include "support/memory_files.h"
#include "support/packed_image.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_port.h"
#include "ui/virtual_event_loop.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace {

using namespace tarem;

// The operation codes a running tool can be in when an answer arrives.
constexpr auto OperationModes = std::to_array<std::uint8_t>(
    {0,   1,   2,   3,   4,   64,  65,  66,  67,  68,  80,  81,  82,  83,
     84,  85,  86,  87,  89,  90,  144, 145, 146, 147, 148, 149, 150, 151,
     152, 153, 154, 155, 156, 157, 158, 159, 160, 254, 255, 250});

constexpr std::uint8_t Upgrade = 250;
constexpr std::uint8_t Search = 254;
constexpr const char* ImagePath = "/fuzz/firmware.hex";

// The requests whose answers are awaited: reads of each block the tool asks for, and writes.
struct Request {
    bool write;
    std::uint16_t reg;
    std::uint16_t value; // the quantity of a read
};
constexpr std::array<Request, 12> Requests{{
    {false, 0, 32},
    {false, 0, 1},
    {false, 25, 1},
    {false, 9692, 2},
    {false, 8192, 1},
    {false, 8192, 20},
    {false, 256, 16},
    {false, 384, 16},
    {false, 400, 16},
    {true, 1, 12},
    {true, 2, 6},
    {true, 132, 0xAA55},
}};

struct Harness {
    ui::VirtualEventLoop loop;
    test::ScriptedPort port;
    ui::FixedClock clock{ui::LocalDateTime{2025, 6, 1, 12, 0, 0, 0}};
    test::ScriptedDialogs dialogs;
    test::MemoryFiles files;
    test::FixedPortLister lister;
    app::TForm1 form{loop, port, app::Services{clock, dialogs, files, lister}};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) {
        return 0;
    }
    const std::span<const std::uint8_t> input(data, size);
    Harness h;
    h.form.FormCreate(1080);
    auto& link = h.form.link;
    const std::uint8_t mode = OperationModes[input[1] % OperationModes.size()];
    if (mode == Upgrade || mode == Search) {
        // These keep state of their own: started from their menus, their first request out.
        if (mode == Upgrade) {
            h.files.files[ImagePath] = test::PackedImage(48);
            h.dialogs.chosenFiles.emplace_back(ImagePath);
            h.form.frame.CustomItem13.click();
        } else {
            h.form.frame.CustomItem5.click();
        }
        h.loop.advanceUntil([&] { return link.Timer_Rx.running(); }, 100);
        if (!link.Timer_Rx.running()) {
            return 0;
        }
    } else {
        link.state.OperationMode = mode;
        const Request& r = Requests[input[2] % Requests.size()];
        const bool sent = r.write ? link.SendWriteRegister(r.reg, r.value)
                                  : link.SendReadRegisters(r.reg, r.value);
        if (!sent) {
            return 0;
        }
        link.state.RequestKind = input[0];
    }

    const auto answer = input.subspan(4);
    const std::size_t cut = std::min<std::size_t>(input[3], answer.size());
    h.loop.advance(10);
    h.port.deliver({answer.begin(), answer.begin() + static_cast<std::ptrdiff_t>(cut)});
    if (cut < answer.size()) {
        h.port.deliver({answer.begin() + static_cast<std::ptrdiff_t>(cut), answer.end()});
    }
    // The end of the exchange, then a few of the steps that may follow it (each unanswered).
    h.loop.advance(3000);
    return 0;
}
