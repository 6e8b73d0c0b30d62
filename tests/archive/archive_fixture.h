#pragma once

#include "app/tform1.h"
#include "archive/archive_ring.h"
#include "archive/event_texts.h"
#include "archive/windows1251.h"
#include "link/crc16.h"
#include "sim/simulated_line.h"
#include "support/fixed_port_lister.h"
#include "support/memory_files.h"
#include "support/scripted_dialogs.h"
#include "ui/virtual_event_loop.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarem::test {

// The whole window on the simulated panel, in virtual time, showing the archive page, with
// the PC clock at 9:05:07 on 3.12.2024 and the files in memory.
struct ArchiveWindow {
    static constexpr const char* Path = "/home/tech/archive.txt";

    ui::VirtualEventLoop loop;
    sim::PanelSimulator panel;
    sim::SimulatedLine line{loop, panel};
    ui::FixedClock clock{ui::LocalDateTime{2024, 12, 3, 9, 5, 7, 0}};
    ScriptedDialogs dialogs;
    MemoryFiles files;
    FixedPortLister lister;
    app::TForm1 form{loop, line, app::Services{clock, dialogs, files, lister}};
    archive::ArchivePage& page = form.archive;
    ui::WindowFrame& frame = form.frame;

    ArchiveWindow() {
        form.FormCreate(1080);
        frame.TePageControl1.setActivePage(frame.TeTabSheet5);
    }

    // A record that tells which ring address it was read from.
    static sim::PanelSimulator::Record recordAt(std::int32_t address) {
        const auto a = static_cast<unsigned>(address);
        return {static_cast<std::uint8_t>(a % 34),
                3,
                5,
                static_cast<std::uint8_t>(a / 3600 % 24),
                static_cast<std::uint8_t>(a / 60 % 60),
                static_cast<std::uint8_t>(a % 60),
                static_cast<std::uint8_t>(1 + a % 28),
                static_cast<std::uint8_t>(1 + a % 12),
                24};
    }
    static archive::ArchiveRecord textRecordAt(std::int32_t address) {
        const auto r = recordAt(address);
        return archive::ArchiveRecord::FromBytes(std::span<const std::uint8_t, 9>(r));
    }
    // Ring addresses from `first` on, going round the ring.
    static std::vector<std::int32_t> addresses(std::int32_t first, std::int32_t count) {
        std::vector<std::int32_t> result;
        for (std::int32_t i = 0; i < count; ++i) {
            result.push_back(archive::RingFirst +
                             (first - archive::RingFirst + i) % archive::RingSize);
        }
        return result;
    }

    // Every record of the ring is recordAt its address; the pointers and count as given.
    void fillRing(std::uint16_t newest, std::uint16_t oldest, std::uint16_t count) {
        for (std::int32_t a = archive::RingFirst; a <= archive::RingLast; ++a) {
            panel.setRecord(static_cast<std::uint16_t>(a), recordAt(a));
        }
        panel.setArchive(newest, oldest, count);
    }

    std::uint8_t mode() const { return form.link.state.OperationMode; }
    bool idle() const { return form.link.Idle(); }
    // Runs until the operation has ended and no answer is awaited.
    bool runToIdle(int limitMs = 600000) {
        return loop.advanceUntil([this] { return idle(); }, limitMs);
    }
    bool runUntil(const std::function<bool()>& done, int limitMs = 600000) {
        return loop.advanceUntil(done, limitMs);
    }

    // Start register and quantity of every function-3 request, in order.
    struct Read {
        std::uint16_t first;
        std::uint16_t quantity;
        friend bool operator==(const Read&, const Read&) = default;
    };
    std::vector<Read> reads() const {
        std::vector<Read> result;
        for (const auto& r : line.requests()) {
            if (r.bytes.size() >= 6 && r.bytes[1] == 3) {
                result.push_back({static_cast<std::uint16_t>(r.bytes[2] << 8U | r.bytes[3]),
                                  static_cast<std::uint16_t>(r.bytes[4] << 8U | r.bytes[5])});
            }
        }
        return result;
    }

    // The download file as the disk holds it.
    std::string fileBytes() const { return files.text(Path); }
    // What the file holds when it has the header and the records of these addresses.
    std::string expectedFile(const std::vector<std::int32_t>& addressesRead) const {
        std::string bytes;
        for (const auto& l : archive::FileHeader("9:05:07", "03.12.2024")) {
            bytes += archive::ToWindows1251(l) + "\r\n";
        }
        std::int32_t number = 1;
        for (const std::int32_t a : addressesRead) {
            bytes += archive::ToWindows1251(archive::FileLine(textRecordAt(a), number++)) + "\r\n";
        }
        return bytes;
    }
    // Chooses the file in the save dialog and clicks the download button.
    void startDownload() {
        dialogs.chosenFiles.push_back(std::string(Path));
        page.File_ButtA.click();
    }
    const std::vector<std::string>& log() const { return frame.TeMemo1.lines(); }
};

// A function-3 answer of the panel with these data bytes.
inline std::vector<std::uint8_t> readAnswer(const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> frame{0xF7, 0x03, static_cast<std::uint8_t>(data.size())};
    frame.insert(frame.end(), data.begin(), data.end());
    return link::WithCrc(std::move(frame));
}

// Answers that carry no records: each fails its step like a lost answer, so a panel that
// keeps giving them ends the operation after the twenty-first instead of being asked for
// ever.
enum class Unusable { Exception, NoRecords, PartOfARecord, CutRecord, OtherFunction };

inline void queueUnusable(ArchiveWindow& w, Unusable u, int times) {
    for (int i = 0; i < times; ++i) {
        switch (u) {
        case Unusable::Exception:
            w.line.queueFault(sim::SimulatedLine::Fault::ExceptionAnswer);
            break;
        case Unusable::NoRecords:
            w.line.queueAnswer(link::WithCrc({0xF7, 0x03, 0x00}));
            break;
        case Unusable::PartOfARecord:
            w.line.queueAnswer(link::WithCrc({0xF7, 0x03, 0x04, 1, 2, 3, 4}));
            break;
        case Unusable::CutRecord: // claims a record, carries four of its bytes
            w.line.queueAnswer(link::WithCrc({0xF7, 0x03, 0x09, 1, 2, 3, 4}));
            break;
        case Unusable::OtherFunction:
            w.line.queueAnswer(link::WithCrc({0xF7, 0x04, 0x02, 0x00, 0x01}));
            break;
        }
    }
}

inline constexpr Unusable AllUnusable[] = {Unusable::Exception, Unusable::NoRecords,
                                           Unusable::PartOfARecord, Unusable::CutRecord,
                                           Unusable::OtherFunction};

} // namespace tarem::test
