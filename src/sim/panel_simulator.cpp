/*
 * Implements the simulated panel's MODBUS side. process() sends a frame either to the bootloader
 * or to processModbus, which checks length, CRC and address and passes functions 3, 6 and 16 to
 * readRegisters, writeRegister and writeRegisters. Register numbers map through reg() and setReg()
 * onto the model, address, baud index, a clock, the status block, the config block and the archive
 * pointers. The clock is a second count plus the millisecond time it was set, so it moves only
 * with the times given to process(), setClock() or setNow(). Address and baud changes left in the
 * pending fields by a request are applied after its answer is built.
 */
#include "sim/panel_simulator.h"

#include "link/crc16.h"
#include "sim/calendar.h"
#include "sim/panel_map.h"
#include "sim/rtu_frame.h"

#include <algorithm>
#include <optional>

namespace tarem::sim {

using namespace panel;

PanelSimulator::PanelSimulator()
    : ring_(reg::ArchiveRingSize, Record{}), flash_(FlashSize, 0xFF), eeprom_(EepromSize, 0xFF) {
    for (int loop = 1; loop <= 16; ++loop) {
        setLoopState(loop, LoopNormal);
    }
    status_[reg::Relays] = RelayNormOnly;
    for (std::uint16_t r = reg::HousingSensor; r <= reg::Battery; ++r) {
        status_[r] = SupervisionNormal;
    }
    // The address and baud are taken from the pending fields as factoryReset leaves them, applied
    // at once, and the fields cleared so a later process() does not apply them again.
    factoryReset();
    address_ = pendingAddress_;
    baud_ = pendingBaud_;
    pendingAddress_ = 0;
    pendingBaud_ = 0;
    setClock(12, 0, 0, 1, 1, 25, 0);
}

std::uint32_t PanelSimulator::baudRate() const {
    return bootloader_ ? BootloaderBaud : baud_;
}

void PanelSimulator::setNow(std::int64_t nowMs) {
    nowMs_ = nowMs;
}

std::int64_t PanelSimulator::clockSeconds() const {
    const std::int64_t elapsed = nowMs_ - clockBaseMs_;
    // Rounds toward negative infinity: elapsed -1 ms gives -((1 + 999) / 1000) = -1 s, so a time
    // just before the base reads the previous second; 1500 ms gives 1 s.
    const std::int64_t seconds = elapsed >= 0 ? elapsed / 1000 : -((-elapsed + 999) / 1000);
    return clockBase_ + seconds;
}

void PanelSimulator::setClock(int h, int m, int s, int day, int month, int year2,
                              std::int64_t nowMs) {
    nowMs_ = nowMs;
    clockBaseMs_ = nowMs;
    clockBase_ = toSeconds(DateTime{h, m, s, day, month, year2});
}

// The clock registers lie inside the status block's range, so they must be tested before status_;
// an unmapped register reads 0.
std::uint16_t PanelSimulator::reg(std::uint16_t r) const {
    if (r == reg::ModelCode) {
        return model_;
    }
    if (r == reg::PanelAddress) {
        return address_;
    }
    if (r == reg::PanelBaud) {
        return indexOfBaud(baud_);
    }
    if (r >= reg::ClockHours && r < reg::ClockHours + reg::ClockRegisterCount) {
        const DateTime t = fromSeconds(clockSeconds());
        const std::array<int, 6> fields{t.hour, t.minute, t.second, t.day, t.month, t.year2};
        // The offset picks the field: ClockHours + 4 reads the month.
        return static_cast<std::uint16_t>(fields[r - reg::ClockHours]);
    }
    if (r < status_.size()) {
        return status_[r];
    }
    if (r >= reg::LoopAttributes && r < reg::LoopAttributes + config_.size()) {
        return config_[r - reg::LoopAttributes];
    }
    if (r == reg::ArchiveNewest) {
        return newest_;
    }
    if (r == reg::ArchiveOldest) {
        return oldest_;
    }
    return 0;
}

// A baud index that baudOfIndex does not know is ignored; an invalid clock value is dropped by
// setClockField, leaving the clock as it was.
void PanelSimulator::setReg(std::uint16_t r, std::uint16_t v) {
    if (r == reg::ModelCode) {
        model_ = v;
    } else if (r == reg::PanelAddress) {
        address_ = static_cast<std::uint8_t>(v);
    } else if (r == reg::PanelBaud) {
        if (const auto baud = baudOfIndex(v)) {
            baud_ = *baud;
        }
    } else if (r >= reg::ClockHours && r < reg::ClockHours + reg::ClockRegisterCount) {
        setClockField(r, v);
    } else if (r < status_.size()) {
        status_[r] = v;
    } else if (r >= reg::LoopAttributes && r < reg::LoopAttributes + config_.size()) {
        config_[r - reg::LoopAttributes] = v;
    } else if (r == reg::ArchiveNewest) {
        newest_ = v;
    } else if (r == reg::ArchiveOldest) {
        oldest_ = v;
    }
}

void PanelSimulator::setLoopState(int loop, std::uint8_t code) {
    // Loops outside 1..16 are ignored; loop 9 lands at LoopStates1to8 + 8.
    if (loop >= 1 && loop <= 16) {
        status_[reg::LoopStates1to8 + loop - 1] = code;
    }
}

bool PanelSimulator::setClockField(std::uint16_t r, std::uint16_t v) {
    // Starts from the current reading so only one field changes; the date is checked whole, so day
    // 31 while the month is 2 is refused. The default case takes offset 5, the year.
    DateTime t = fromSeconds(clockSeconds());
    const int value = v;
    switch (r - reg::ClockHours) {
    case 0:
        t.hour = value;
        break;
    case 1:
        t.minute = value;
        break;
    case 2:
        t.second = value;
        break;
    case 3:
        t.day = value;
        break;
    case 4:
        t.month = value;
        break;
    default:
        t.year2 = value;
        break;
    }
    if (!isValid(t)) {
        return false;
    }
    // Restarting the clock at nowMs_ makes it count on from the new value.
    setClock(t.hour, t.minute, t.second, t.day, t.month, t.year2, nowMs_);
    return true;
}

// --- Frames ---

std::vector<std::uint8_t> PanelSimulator::process(std::span<const std::uint8_t> request,
                                                  std::int64_t nowMs) {
    // Set first so any clock register in the answer reads the time the request ended.
    nowMs_ = nowMs;
    if (!bootloader_ && enterOnUpgrade_ && isFirstFlashFrame(request)) {
        // The same frame then falls through to processBootloader, which takes it as the first
        // upgrade frame.
        enterBootloader();
    }
    if (bootloader_) {
        return processBootloader(request);
    }
    // Cleared so only a change made by this request is applied below.
    pendingAddress_ = 0;
    pendingBaud_ = 0;
    auto answer = processModbus(request);
    if (pendingAddress_ != 0) {
        address_ = pendingAddress_;
    }
    if (pendingBaud_ != 0) {
        baud_ = pendingBaud_;
    }
    pendingAddress_ = 0;
    pendingBaud_ = 0;
    return answer;
}

std::vector<std::uint8_t> PanelSimulator::processModbus(std::span<const std::uint8_t> frame) {
    // Short frames, bad CRCs and other addresses get no answer at all, not an exception.
    if (frame.size() < 4 || !rtu::crcOk(frame)) {
        return {};
    }
    const std::uint8_t addr = frame[0];
    if (addr != reg::BroadcastAddress && addr != address_) {
        return {};
    }
    const bool broadcast = addr == reg::BroadcastAddress;
    std::vector<std::uint8_t> answer;
    switch (frame[1]) {
    case 0x03:
        // A broadcast read is ignored; broadcast writes are carried out but their answer is
        // dropped below.
        if (broadcast) {
            return {};
        }
        answer = readRegisters(frame);
        break;
    case 0x06:
        answer = writeRegister(frame);
        break;
    case 0x10:
        answer = writeRegisters(frame);
        break;
    default:
        answer = rtu::exceptionAnswer(addr, frame[1], IllegalFunction);
        break;
    }
    return broadcast ? std::vector<std::uint8_t>{} : answer;
}

std::vector<std::uint8_t> PanelSimulator::readRegisters(std::span<const std::uint8_t> frame) {
    if (frame.size() != 8) {
        return {};
    }
    const std::uint8_t addr = frame[0];
    const std::uint16_t first = rtu::word(frame, 2);
    const std::uint16_t quantity = rtu::word(frame, 4);
    // As every MODBUS slave does, a quantity out of range is refused before the address.
    if (quantity < 1 || quantity > MaxRegistersPerRead) {
        return rtu::exceptionAnswer(addr, 0x03, IllegalDataValue);
    }
    const Region* region = findRegion(first);
    if (region == nullptr || !region->readable) {
        return rtu::exceptionAnswer(addr, 0x03, IllegalDataAddress);
    }
    // answer[2] holds the byte count and is filled in once the data is appended.
    std::vector<std::uint8_t> answer{addr, 0x03, 0};
    if (region->area == Area::Ring) {
        // Quantity counts records; the read runs on past the end of the ring to its start.
        if (quantity > MaxRecordsPerRead) {
            return rtu::exceptionAnswer(addr, 0x03, IllegalDataValue);
        }
        std::uint16_t at = first;
        // Each record adds 9 bytes, so 3 records give a byte count of 27.
        for (std::uint16_t i = 0; i < quantity; ++i, at = nextRing(at)) {
            const Record& rec = record(at);
            answer.insert(answer.end(), rec.begin(), rec.end());
        }
    } else {
        // Summed in int, so a range past 0xFFFF is refused rather than wrapping; first 256 with
        // quantity 160 ends at 415.
        if (first + quantity - 1 > region->last) {
            return rtu::exceptionAnswer(addr, 0x03, IllegalDataAddress);
        }
        for (std::uint16_t i = 0; i < quantity; ++i) {
            rtu::appendWord(answer, reg(static_cast<std::uint16_t>(first + i)));
        }
    }
    // Two bytes per register: 3 registers give a count of 6.
    answer[2] = static_cast<std::uint8_t>(answer.size() - 3);
    return link::WithCrc(std::move(answer));
}

std::vector<std::uint8_t> PanelSimulator::writeRegister(std::span<const std::uint8_t> frame) {
    if (frame.size() != 8) {
        return {};
    }
    const std::uint8_t code = applyWrite(rtu::word(frame, 2), rtu::word(frame, 4));
    if (code != 0) {
        return rtu::exceptionAnswer(frame[0], 0x06, code);
    }
    // Success echoes the request unchanged.
    return {frame.begin(), frame.end()};
}

std::vector<std::uint8_t> PanelSimulator::writeRegisters(std::span<const std::uint8_t> frame) {
    // Address, function, first, quantity, byte count and CRC make 9 bytes; 2 registers need a byte
    // count of 4 and a 13-byte frame.
    if (frame.size() < 9 || frame.size() != 9U + frame[6]) {
        return {};
    }
    const std::uint8_t addr = frame[0];
    const std::uint16_t first = rtu::word(frame, 2);
    const std::uint16_t quantity = rtu::word(frame, 4);
    if (quantity < 1 || quantity > MaxRegistersPerWrite || frame[6] != 2 * quantity) {
        return rtu::exceptionAnswer(addr, 0x10, IllegalDataValue);
    }
    const auto writable = [](std::uint16_t r) {
        const bool clock = r >= reg::ClockHours && r < reg::ClockHours + reg::ClockRegisterCount;
        const Region* region = findRegion(r);
        return clock || (region != nullptr && region->area == Area::Config);
    };
    // Every address is checked before anything is changed; r is 32-bit so first + quantity beyond
    // 0xFFFF is caught.
    for (std::uint32_t r = first; r < first + quantity; ++r) {
        if (r > 0xFFFF || !writable(static_cast<std::uint16_t>(r))) {
            return rtu::exceptionAnswer(addr, 0x10, IllegalDataAddress);
        }
    }
    // Any function-16 write that passes the address check clears the unlock.
    unlocked_ = false;
    // The clock registers are taken together, so a new date is checked as a whole.
    DateTime t = fromSeconds(clockSeconds());
    bool clockWritten = false;
    for (std::uint16_t i = 0; i < quantity; ++i) {
        const auto r = static_cast<std::uint16_t>(first + i);
        const std::uint16_t v = rtu::word(frame, 7 + 2 * i);
        // writable admits only clock and config registers, and the clock lies below
        // LoopAttributes, so anything else here is a clock field.
        if (r >= reg::LoopAttributes) {
            config_[r - reg::LoopAttributes] = v;
            continue;
        }
        clockWritten = true;
        // Fields not written keep the current reading, so writing only the hours leaves the date
        // as it was.
        std::array<int*, 6> fields{&t.hour, &t.minute, &t.second, &t.day, &t.month, &t.year2};
        *fields[r - reg::ClockHours] = v;
    }
    if (clockWritten) {
        if (!isValid(t)) {
            return rtu::exceptionAnswer(addr, 0x10, IllegalDataValue);
        }
        setClock(t.hour, t.minute, t.second, t.day, t.month, t.year2, nowMs_);
    }
    // The answer repeats the first register and the quantity.
    std::vector<std::uint8_t> answer{addr, 0x10};
    rtu::appendWord(answer, first);
    rtu::appendWord(answer, quantity);
    return link::WithCrc(std::move(answer));
}

} // namespace tarem::sim
