#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

// The simulated panel's register map, baud-rate table and state codes, shared by its source
// files. They are written out here, not taken from the tool's own tables, so that a wrong
// register number or rate in the tool meets a panel that disagrees with it.
namespace tarem::sim::panel {

// Holding registers (MODBUS addresses, counted from 0) and the values the panel acts on.
namespace reg {

// Status block, 0..31.
constexpr std::uint16_t ModelCode = 0; // also takes the broadcast sound-off command
constexpr std::uint16_t PanelAddress = 1;
constexpr std::uint16_t PanelBaud = 2;      // index 1..8 into BaudRates
constexpr std::uint16_t LoopStates1to8 = 3; // 3..18: loops 1 to 16, one register each
constexpr std::uint16_t AsptFlags = 19;
constexpr std::uint16_t Relays = 20;
constexpr std::uint16_t HousingSensor = 21; // 21..24: housing, external input, mains, battery
constexpr std::uint16_t Battery = 24;
constexpr std::uint16_t ArchiveCount = 25;
constexpr std::uint16_t ClockHours = 26; // 26..31: h, min, s, day, month, year % 100
constexpr std::uint16_t ClockRegisterCount = 6;

// Commands (function 6).
constexpr std::uint16_t SoundOff = 32;
constexpr std::uint16_t Reset = 33;      // reset, fault reset, loop reset
constexpr std::uint16_t LoopArming = 34; // loop disarm and arm
constexpr std::uint16_t ArchiveClear = 130;
constexpr std::uint16_t Unlock = 131;       // before a model write or a factory reset
constexpr std::uint16_t FactoryReset = 132; // address 247, 9600 baud, factory parameters

// Configuration, 256..415.
constexpr std::uint16_t LoopAttributes = 256; // 256..383: eight blocks of 16
constexpr std::uint16_t ParameterBlock = 384; // 384..399
constexpr std::uint16_t AsptLoopMasks = 400;  // 400..415

// Event archive: a ring of 1500 nine-byte records, one address each, and its pointers.
constexpr std::uint16_t ArchiveRing = 8192; // 8192..9691
constexpr std::uint16_t ArchiveRingSize = 1500;
constexpr std::uint16_t ArchiveNewest = 9692;
constexpr std::uint16_t ArchiveOldest = 9693;

// Command values.
constexpr std::uint16_t SoundOffCode = 0xA55A;
constexpr std::uint16_t ResetCode = 0xAA55;
constexpr std::uint16_t FaultResetCode = 0xAA01;
constexpr std::uint16_t LoopResetOrDisarmBase = 0xAA60; // + loop - 1
constexpr std::uint16_t LoopArmBase = 0x5560;           // + loop - 1
constexpr std::uint16_t UnlockCode = 0x5C2E;
constexpr std::uint16_t ClearCode = 0xAA55;

constexpr std::uint8_t ModelSixteenLoops = 22;
constexpr std::uint8_t ModelEightLoops = 23;
constexpr std::uint8_t FactoryAddress = 247;
constexpr std::uint8_t BroadcastAddress = 0;

} // namespace reg

// The rates of baud indexes 1..8 in register 2.
constexpr std::array<std::uint32_t, 8> BaudRates{1200,  2400,  4800,  9600,
                                                 14400, 19200, 38400, 57600};

enum class Area { Status, Commands, Config, Ring, Pointers };

struct Region {
    std::uint16_t first;
    std::uint16_t last;
    Area area;
    bool readable;
};

// The panel's register map. Anything outside it is refused with "illegal data address".
constexpr std::array<Region, 6> RegisterMap{{
    // Model, address, baud index, loop states, ASPT flags, relays, supervised inputs,
    // archive count, clock.
    {0, 31, Area::Status, true},
    // Sound off; reset, fault reset, loop reset; loop disarm and arm.
    {32, 34, Area::Commands, false},
    // Archive clear, service unlock, factory reset.
    {130, 132, Area::Commands, false},
    // Loop attributes 256..383, parameters 384..399, ASPT loop masks 400..415.
    {256, 415, Area::Config, true},
    // Archive ring: one address per nine-byte record.
    {8192, 9691, Area::Ring, true},
    // Newest and oldest record address.
    {9692, 9693, Area::Pointers, true},
}};

inline const Region* findRegion(std::uint16_t r) {
    const auto it = std::find_if(RegisterMap.begin(), RegisterMap.end(),
                                 [r](const Region& g) { return r >= g.first && r <= g.last; });
    return it == RegisterMap.end() ? nullptr : &*it;
}

constexpr std::uint16_t RingFirst = reg::ArchiveRing;
constexpr std::uint16_t RingLast = reg::ArchiveRing + reg::ArchiveRingSize - 1;
inline std::uint16_t nextRing(std::uint16_t a) {
    return a >= RingLast ? RingFirst : a + 1;
}

// An RTU frame is at most 256 bytes: address, function, byte count and CRC leave room for
// 27 records of 9 bytes.
constexpr std::uint16_t MaxRecordsPerRead = (256 - 5) / 9;
constexpr std::uint16_t MaxRegistersPerRead = 125;
constexpr std::uint16_t MaxRegistersPerWrite = 123;

// Loop state and supervision codes the commands set.
constexpr std::uint8_t LoopNormal = 3;
constexpr std::uint8_t LoopDisarmed = 129;
constexpr std::uint8_t LoopArmed = 132;
constexpr std::uint8_t SupervisionNormal = 3;
// Relay bits of register 20: "norm" alone, and the fire and security siren (ВИУ) relays.
constexpr std::uint16_t RelayNormOnly = 0x01;
constexpr std::uint16_t RelayViuBits = 0x18;

// The rate of a baud index 1..8, as the panel's register 2 holds it.
inline std::optional<std::uint32_t> baudOfIndex(std::uint16_t index) {
    if (index < 1 || index > BaudRates.size()) {
        return std::nullopt;
    }
    return BaudRates[index - 1];
}

inline std::uint16_t indexOfBaud(std::uint32_t baud) {
    const auto it = std::find(BaudRates.begin(), BaudRates.end(), baud);
    return it == BaudRates.end() ? 0 : static_cast<std::uint16_t>(it - BaudRates.begin() + 1);
}

} // namespace tarem::sim::panel
