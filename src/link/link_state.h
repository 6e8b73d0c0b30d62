#pragma once

#include <array>
#include <cstdint>

namespace tarem::link {

inline constexpr std::size_t FrameBufferSize = 1028;
inline constexpr std::uint8_t ReadMargin = 12;

// The one exchange in progress and the running operation.
struct LinkState {
    std::uint8_t DeviceAddress = 247;
    std::uint8_t BaudIndex = 3;
    std::array<std::uint8_t, FrameBufferSize> FrameBuffer{};
    std::uint16_t ReceivedCount = 0;
    std::uint8_t ExpectedLength = 0;
    std::uint8_t ReadLength = 0;
    std::uint8_t RequestKind = 0;
    std::uint8_t OperationMode = 0;
    std::uint8_t ActionDeferred = 0;
    std::uint8_t ControlUpdateGuard = 0;
    std::int32_t ErrorCount = 0;

    // Stored beside the exchange state, read by the sequencer's steps.
    std::uint16_t SearchDelay = 150;
    std::int16_t PresetRegister = 83;
    std::int16_t PresetValue = 0;
    std::array<std::uint16_t, 17> AsptWords{};
};

// Request kinds that the link itself gives meaning to.
namespace kind {
inline constexpr std::uint8_t None = 0;
inline constexpr std::uint8_t PlainWrite = 6;
inline constexpr std::uint8_t Bootloader = 200;
inline constexpr std::uint8_t Discard = 255;
} // namespace kind

// Operation codes that reception treats specially.
namespace mode {
inline constexpr std::uint8_t Idle = 0;
inline constexpr std::uint8_t LastTwentyFirst = 64;
inline constexpr std::uint8_t LastTwentyLast = 66;
inline constexpr std::uint8_t DownloadFirst = 67;
inline constexpr std::uint8_t DownloadLast = 68;
inline constexpr std::uint8_t LoopReadFirst = 80;
inline constexpr std::uint8_t LoopReadLast = 87;
inline constexpr std::uint8_t MatrixReadFirst = 89;
inline constexpr std::uint8_t MatrixReadLast = 90;
inline constexpr std::uint8_t MatrixWriteFirst = 144;
inline constexpr std::uint8_t MatrixWriteLast = 160;
inline constexpr std::uint8_t Upgrade = 250;
inline constexpr std::uint8_t Search = 254;
inline constexpr std::uint8_t Polling = 255;
} // namespace mode

// Codes of ReportLinkError.
namespace linkerror {
inline constexpr std::uint8_t Archive = 4;
inline constexpr std::uint8_t Download = 7;
inline constexpr std::uint8_t Upgrade = 250;
inline constexpr std::uint8_t Search = 254;
} // namespace linkerror

// Index of the baud rate in use: 0..7 for 1200..57600.
inline constexpr std::array<std::uint32_t, 8> BaudRates{1200,  2400,  4800,  9600,
                                                        14400, 19200, 38400, 57600};
inline constexpr std::array<const char*, 8> BaudTexts{"1200",  "2400",  "4800",  "9600",
                                                      "14400", "19200", "38400", "57600"};

} // namespace tarem::link
