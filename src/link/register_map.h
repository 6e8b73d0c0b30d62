#pragma once

#include <cstdint>

// The panel's holding registers as the tool uses them (MODBUS addresses, counted from 0).
namespace tarem::link::reg {

// Status block: registers 0 to 31, read as one block of 32.
inline constexpr std::uint16_t StatusBlock = 0;
inline constexpr std::uint16_t StatusBlockSize = 32;
inline constexpr std::uint16_t ModelCode = 0;    // 22 = 16 loops, 23 = 8 loops; broadcast sound off
inline constexpr std::uint16_t PanelAddress = 1; // 1..247
inline constexpr std::uint16_t PanelBaud = 2;    // 1..8 = 1200..57600
inline constexpr std::uint16_t LoopStates1to8 = 3;   // 3..10, low byte: loop state code
inline constexpr std::uint16_t LoopStates9to16 = 11; // 11..18
inline constexpr std::uint16_t AsptFlags = 19;       // low byte loops 1-8, high byte loops 9-16
inline constexpr std::uint16_t Relays = 20;          // low byte bits 0..4
inline constexpr std::uint16_t HousingSensor = 21;   // supervision code
inline constexpr std::uint16_t ExternalInput = 22;   // supervision code
inline constexpr std::uint16_t MainsSupply = 23;     // supervision code
inline constexpr std::uint16_t Battery = 24;         // supervision code
inline constexpr std::uint16_t ArchiveCount = 25;    // number of archive records
inline constexpr std::uint16_t ClockHours = 26;      // 26..31: h, min, s, day, month, year % 100
inline constexpr std::uint16_t ClockRegisterCount = 6;

// Commands (function 6).
inline constexpr std::uint16_t SoundOff = 32; // 0xA55A
inline constexpr std::uint16_t Reset =
    33; // 0xAA55 reset, 0xAA01 fault reset, 0xAA60+n-1 loop reset
inline constexpr std::uint16_t LoopArming = 34;    // 0xAA60+n-1 disarm, 0x5560+n-1 arm
inline constexpr std::uint16_t ArchiveClear = 130; // 0xAA55
inline constexpr std::uint16_t Unlock = 131;       // 0x5C2E before a model write or factory reset
inline constexpr std::uint16_t FactoryReset = 132; // 0xAA55: address 247, 9600 baud

// Configuration.
inline constexpr std::uint16_t LoopAttributes = 256; // 256..383: eight blocks of 16
inline constexpr std::uint16_t ParameterBlock = 384; // 384..399
inline constexpr std::uint16_t AsptGroupMask = 397;
inline constexpr std::uint16_t AsptLoopMasks = 400; // 400..415

// Event archive: a ring of 1500 nine-byte records, one address each.
inline constexpr std::uint16_t ArchiveRing = 8192; // 8192..9691
inline constexpr std::uint16_t ArchiveRingSize = 1500;
inline constexpr std::uint16_t ArchiveNewest = 9692;
inline constexpr std::uint16_t ArchiveOldest = 9693;

// Command values.
inline constexpr std::uint16_t SoundOffCode = 0xA55A;
inline constexpr std::uint16_t ResetCode = 0xAA55;
inline constexpr std::uint16_t FaultResetCode = 0xAA01;
inline constexpr std::uint16_t LoopResetOrDisarmBase = 0xAA60;
inline constexpr std::uint16_t LoopArmBase = 0x5560;
inline constexpr std::uint16_t UnlockCode = 0x5C2E;
inline constexpr std::uint16_t ClearCode = 0xAA55;

inline constexpr std::uint8_t ModelSixteenLoops = 22;
inline constexpr std::uint8_t ModelEightLoops = 23;
inline constexpr std::uint8_t FactoryAddress = 247;
inline constexpr std::uint8_t BroadcastAddress = 0;

} // namespace tarem::link::reg
