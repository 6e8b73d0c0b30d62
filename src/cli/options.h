#pragma once

#include "cli/verb.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace tarem::cli {

// The options that hold for every verb.
struct Options {
    std::optional<std::string> port;
    std::optional<std::uint8_t> baudIndex;
    std::optional<int> address;
    bool extraWait = false;
    bool fastFrames = false;
    bool localEcho = false;
    bool demo = false;
    bool log = false;
    bool json = false;
    bool yes = false;
    std::optional<std::string> trafficFile;
    bool help = false;
    bool version = false;
};

// A whole command line: the options and the verb with its words parsed.
struct Invocation {
    Options options;
    const Verb* verb = nullptr; // none with --help or --version
    Args args;
};

// The command line without the program name, or the reason it is refused. Options may
// stand before or after the verb.
std::variant<Invocation, std::string> ParseCommandLine(std::span<const std::string> words);

// The text of --help: the options and every verb.
std::string HelpText();

} // namespace tarem::cli
