/*
 * Turns the command-line arguments, without the program name, into an Options value, and holds the
 * help text. parseOptions walks the arguments once: each flag sets a bool, and every other option
 * takes the next argument as its value. Numbers go through number(), which takes only the whole
 * string as a decimal inside a closed range. An unknown option or a bad value stops the parse,
 * leaves the reason in error and returns no Options. A repeated option overwrites the earlier one.
 * Fault kinds are looked up in a fixed name table, and dates are checked for layout, field ranges
 * and finally isValid.
 */
#include "sim/options.h"

#include "sim/panel_map.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

namespace tarem::sim {

const char* const HelpText =
    R"(Usage: tarem-panel-sim [options]

Serves a simulated TAREM-16I panel (MODBUS-RTU slave, functions 3, 6 and 16, and its
bootloader) on a new pseudo-terminal, or on a serial device. The first line written to
standard output is the path of the port to connect to. Stops cleanly on SIGINT or SIGTERM.

Options:
  --device PATH     serve on this serial device (raw 8N1) instead of a new pseudo-terminal
  --address N       slave address, 1 to 247 (default 247)
  --baud RATE       1200, 2400, 4800, 9600, 14400, 19200, 38400 or 57600 (default 9600);
                    on a serial device the line follows the panel's baud-rate register
  --model CODE      22 (16 loops, default) or 23 (8 loops)
  --archive N       fill the event archive with N sample records, one a minute;
                    more than 1500 wrap the ring
  --archive-start T
                    the time of the first sample record, YYYY-MM-DDTHH:MM:SS with a year
                    of 2000 to 2099 (default: the records end about now)
  --fault KIND[:N]  apply a fault to every Nth request (default every one); KIND is
                    no-answer, bad-crc, stray-bytes (3 bytes before the answer),
                    split (a 300 ms pause after 4 bytes), late (answer after 4000 ms),
                    exception (illegal data address, the panel does not act) or
                    wrong-count (a read answered with 20 data bytes, whatever was asked,
                    and a valid CRC)
  --turnaround MS   delay between a request and its answer, 0 to 1000 (default 5)
  --echo            play a 2-wire RS-485 adapter that hears the master's own
                    transmission: every byte read comes straight back, so each request
                    reaches the master, byte for byte, before the panel's answer;
                    with --fault no-answer the echo comes back alone, as from an
                    adapter with no panel behind it
  --bootloader      start in the bootloader: 115200 baud, frames of 515, 19 and 8 bytes,
                    each answered 07 A5
  --auto-bootloader
                    a bootloader flash frame 0 reaching the MODBUS slave restarts the
                    panel into its bootloader, which takes it (as a technician would
                    restart the panel before an upgrade)
  --boot-trailing-byte N
                    answer the next N bootloader frames 07 A5 00 (no acknowledgement)
  --boot-silent N   lose the next N bootloader frames: no answer
  --image-out PATH  when the bootloader takes the finish frame, write the image it has
                    assembled to PATH (61440 flash bytes, then 2048 EEPROM bytes) and
                    say on standard error whether the flash CRC matches its three copies
  --expect-image PATH
                    when the bootloader takes the finish frame, compare the image it has
                    assembled with this packed image file and say whether they match
  --verbose         log every request and answer in hex on standard error
  --help            show this text
  --version         show the program's version

Exit status: 0 after SIGINT or SIGTERM, 1 when the port cannot be opened or fails,
2 for a bad option.
)";

namespace {

// LineFault::None has no name here, so the command line cannot choose it. It stays the default
// when --fault is not given.
constexpr std::array<std::pair<std::string_view, LineFault>, 7> FaultNames{{
    {"no-answer", LineFault::NoAnswer},
    {"bad-crc", LineFault::BadCrc},
    {"stray-bytes", LineFault::StrayBytes},
    {"split", LineFault::Split},
    {"late", LineFault::Late},
    {"exception", LineFault::Exception},
    {"wrong-count", LineFault::WrongCount},
}};

// For example, "247" with the range 1..247 gives 247. "24x" fails because from_chars stops before
// the x. An empty string, a leading "+" or a value too large for long also fail, since from_chars
// reports an error for each.
std::optional<long> number(std::string_view text, long min, long max) {
    long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || value < min || value > max) {
        return std::nullopt;
    }
    return value;
}

// Without a colon the whole text is the kind, and faultEvery keeps its default of 1. "bad-crc:3"
// faults every third request. "late:" and "split:0" fail, because the count must be a number from
// 1 to 1000000.
bool parseFault(std::string_view text, Options& o) {
    const auto colon = text.find(':');
    const std::string_view name = text.substr(0, colon);
    const auto it = std::find_if(FaultNames.begin(), FaultNames.end(),
                                 [name](const auto& f) { return f.first == name; });
    if (it == FaultNames.end()) {
        return false;
    }
    o.fault = it->second;
    if (colon != std::string_view::npos) {
        const auto every = number(text.substr(colon + 1), 1, 1'000'000);
        if (!every) {
            return false;
        }
        o.faultEvery = static_cast<int>(*every);
    }
    return true;
}

// "YYYY-MM-DDTHH:MM:SS" in the 2000s.
std::optional<DateTime> parseDateTime(std::string_view text) {
    // The separators are checked first, so each field below can be cut out at a fixed offset and
    // width.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':') {
        return std::nullopt;
    }
    // These ranges are loose: a day of 31 passes in any month. isValid decides on the whole time.
    // The year is kept as its offset from 2000, so 2031 is stored as 31.
    const auto year = number(text.substr(0, 4), 2000, 2099);
    const auto month = number(text.substr(5, 2), 1, 12);
    const auto day = number(text.substr(8, 2), 1, 31);
    const auto hour = number(text.substr(11, 2), 0, 23);
    const auto minute = number(text.substr(14, 2), 0, 59);
    const auto second = number(text.substr(17, 2), 0, 59);
    if (!year || !month || !day || !hour || !minute || !second) {
        return std::nullopt;
    }
    const DateTime t{static_cast<int>(*hour),   static_cast<int>(*minute),
                     static_cast<int>(*second), static_cast<int>(*day),
                     static_cast<int>(*month),  static_cast<int>(*year - 2000)};
    return isValid(t) ? std::optional(t) : std::nullopt;
}

} // namespace

std::optional<Options> parseOptions(std::span<const std::string_view> args, std::string& error) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // "-h" is the one short spelling accepted.
        if (arg == "--help" || arg == "-h") {
            o.help = true;
            continue;
        }
        if (arg == "--version") {
            o.version = true;
            continue;
        }
        if (arg == "--bootloader") {
            o.bootloader = true;
            continue;
        }
        if (arg == "--auto-bootloader") {
            o.autoBootloader = true;
            continue;
        }
        if (arg == "--echo") {
            o.echo = true;
            continue;
        }
        if (arg == "--verbose") {
            o.verbose = true;
            continue;
        }
        // Anything that is not a flag needs a value. A last argument with none fails here even if
        // its name is unknown, so the message covers both cases.
        if (i + 1 >= args.size()) {
            error = "unknown option or missing value: " + std::string(arg);
            return std::nullopt;
        }
        // The next argument is taken as the value even if it looks like an option. "--device
        // --verbose" makes "--verbose" the device path.
        const std::string_view value = args[++i];
        bool ok = true;
        if (arg == "--device") {
            o.device = std::string(value);
        } else if (arg == "--address") {
            const auto v = number(value, 1, 247);
            ok = v.has_value();
            // On a bad value 0 is stored, but the parse then returns without Options, so it is
            // never used.
            o.address = static_cast<std::uint8_t>(v.value_or(0));
        } else if (arg == "--baud") {
            // The range check lets 1..115200 through, but the rate must also be in the panel's
            // table: 14400 has index 5 and passes, while 115200 gives index 0 and fails.
            const auto v = number(value, 1, 115200);
            ok = v && panel::indexOfBaud(static_cast<std::uint32_t>(*v)) != 0;
            o.baud = static_cast<std::uint32_t>(v.value_or(0));
        } else if (arg == "--model") {
            const auto v = number(value, 22, 23);
            ok = v.has_value();
            o.model = static_cast<std::uint16_t>(v.value_or(0));
        } else if (arg == "--archive") {
            const auto v = number(value, 0, 1'000'000);
            ok = v.has_value();
            o.archive = static_cast<int>(v.value_or(0));
        } else if (arg == "--archive-start") {
            o.archiveStart = parseDateTime(value);
            ok = o.archiveStart.has_value();
        } else if (arg == "--turnaround") {
            const auto v = number(value, 0, 1000);
            ok = v.has_value();
            o.turnaroundMs = static_cast<int>(v.value_or(0));
        } else if (arg == "--boot-trailing-byte" || arg == "--boot-silent") {
            const auto v = number(value, 0, 1'000'000);
            ok = v.has_value();
            (arg == "--boot-silent" ? o.bootSilent : o.bootTrailingByte) =
                static_cast<int>(v.value_or(0));
        } else if (arg == "--image-out") {
            o.imageOut = std::string(value);
        } else if (arg == "--expect-image") {
            o.expectImage = std::string(value);
        } else if (arg == "--fault") {
            ok = parseFault(value, o);
        } else {
            error = "unknown option: " + std::string(arg);
            return std::nullopt;
        }
        if (!ok) {
            error = "bad value for " + std::string(arg) + ": " + std::string(value);
            return std::nullopt;
        }
    }
    return o;
}

} // namespace tarem::sim
