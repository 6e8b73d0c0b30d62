#pragma once

#include "sim/calendar.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tarem::sim {

// A fault the program applies to every Nth request it would answer.
enum class LineFault { None, NoAnswer, BadCrc, StrayBytes, Split, Late, Exception, WrongCount };

struct Options {
    std::optional<std::string> device; // serve a serial device instead of a new pty
    std::uint8_t address = 247;
    std::uint32_t baud = 9600;
    std::uint16_t model = 22;
    int archive = 0;
    // When the first sample record happened; by default the records end about now.
    std::optional<DateTime> archiveStart;
    LineFault fault = LineFault::None;
    int faultEvery = 1;
    int turnaroundMs = 5;
    bool bootloader = false;
    bool autoBootloader = false;
    int bootTrailingByte = 0;
    int bootSilent = 0;
    std::optional<std::string> imageOut;
    std::optional<std::string> expectImage;
    bool echo = false; // every request comes back to the master before the answer
    bool verbose = false;
    bool help = false;
    bool version = false;
};

// Parses the command line (without the program name); on failure error says why.
std::optional<Options> parseOptions(std::span<const std::string_view> args, std::string& error);

extern const char* const HelpText;

} // namespace tarem::sim
