/*
 * Turns the words of a command line into an Invocation, or into the reason it is refused. Each
 * word is matched against one table of global options, taken as the verb's name, or kept in order
 * as one of the verb's own words, which ParseArgs parses at the end. An option with a value takes
 * it from "--name=value" or from the next word. The first "--" stops option matching for every
 * later word. HelpText builds its option rows from the same table, so a row added there is both
 * parsed and documented.
 */
#include "cli/options.h"

#include "cli/verbs.h"
#include "link/link_state.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <vector>

namespace tarem::cli {

namespace {

using Apply = bool (*)(Options& o, const std::string& value);

// True only when the whole text is a decimal number within [min, max]: "12x" fails because
// from_chars stops at 'x', an empty text or an overflow fails through ec, and "0" fails a min of
// 1.
bool number(const std::string& text, int min, int max, int& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc{} && end == text.data() + text.size() && value >= min && value <= max;
}

// One option: name is compared with the part of a word before '=', shortName with the whole word;
// a non-empty value means the option consumes a value; apply stores into Options and returns false
// to refuse the value.
struct GlobalOption {
    std::string_view name;
    std::string_view shortName; // "-h", or empty
    std::string_view value;     // the placeholder of its value, empty for a switch
    std::string_view help;
    Apply apply;
};

// The order here is the order of the help rows, and find_if takes the first entry that matches.
constexpr std::array<GlobalOption, 13> GlobalOptions{{
    {"--port", "", "PORT", "the serial port: a system name (ttyUSB0) or a device path (/dev/pts/3)",
     [](Options& o, const std::string& v) {
         // An empty value is stored too, but the false return refuses it: "--port=" gives "bad
         // --port ''".
         o.port = v;
         return !v.empty();
     }},
    {"--baud", "", "RATE", "the PC port's rate: 1200 2400 4800 9600 14400 19200 38400 57600",
     [](Options& o, const std::string& v) {
         // The stored index is the rate's position in link::BaudTexts; an unknown rate stores the
         // table's size, and the false return ends the parse before that index is used.
         const auto it = std::find(link::BaudTexts.begin(), link::BaudTexts.end(), v);
         o.baudIndex = static_cast<std::uint8_t>(it - link::BaudTexts.begin());
         return it != link::BaudTexts.end();
     }},
    {"--address", "", "N", "the panel's address, 1 to 247 (default 247)",
     [](Options& o, const std::string& v) {
         int n = 0;
         // Engages the optional first so that number can parse straight into it; on failure the
         // whole parse is refused, so the value left there never counts.
         o.address = n;
         return number(v, 1, 247, *o.address);
     }},
    {"--extra-wait", "", "", "wait longer for every answer (ДОП. ЗАДЕРЖКА ОЖИДАНИЯ ОТВЕТА)",
     [](Options& o, const std::string&) { return o.extraWait = true; }},
    {"--fast-frames", "", "",
     "end an answer once it is complete with a valid CRC, not by 200 ms of silence",
     [](Options& o, const std::string&) { return o.fastFrames = true; }},
    {"--local-echo", "", "",
     "the adapter hears its own transmission (2-wire RS-485): take the echo of each request "
     "off before its answer",
     [](Options& o, const std::string&) { return o.localEcho = true; }},
    {"--demo", "", "", "start a simulated panel (tarem-panel-sim) on a pseudo-terminal and use it",
     [](Options& o, const std::string&) { return o.demo = true; }},
    {"--log", "", "", "print every exchange's traffic-log lines on standard error",
     [](Options& o, const std::string&) { return o.log = true; }},
    {"--json", "", "", "print the facts as one JSON document on standard output",
     [](Options& o, const std::string&) { return o.json = true; }},
    {"--yes", "-y", "",
     "answer yes to the question of a verb that changes the panel for good (archive clear, "
     "factory-reset, upgrade, restore, address, panel-baud); needed when standard input is "
     "not a terminal",
     [](Options& o, const std::string&) { return o.yes = true; }},
    {"--traffic-file", "", "FILE",
     "append every request and answer to FILE with the date and time, written at once",
     [](Options& o, const std::string& v) {
         // As with --port, an empty file name is stored but refused.
         o.trafficFile = v;
         return !v.empty();
     }},
    {"--help", "-h", "", "show this text",
     [](Options& o, const std::string&) { return o.help = true; }},
    {"--version", "-V", "", "show the version",
     [](Options& o, const std::string&) { return o.version = true; }},
}};

} // namespace

std::variant<Invocation, std::string> ParseCommandLine(std::span<const std::string> words) {
    Invocation call;
    // The words after the verb, in order, for ParseArgs.
    std::vector<std::string> verbWords;
    // After "--" every word is the verb's, or the verb itself, never an option.
    std::optional<std::size_t> plainFrom;
    // An option with a value given twice is a mistake: neither value is taken silently.
    std::vector<std::string_view> valuesGiven;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // Only the first "--" is special; a second one is handled as a plain word.
        if (!plainFrom && word == "--") {
            plainFrom = verbWords.size();
            continue;
        }
        // --name=value stands for --name value.
        const std::size_t equals = word.starts_with("--") ? word.find('=') : std::string::npos;
        // "--address=5" gives "--address"; without '=' the substr takes the whole word.
        const std::string name = word.substr(0, equals);
        // "--baud all" is not a rate for the PC port but the search's scan of every rate.
        const bool scanOfEveryRate =
            name == "--baud" &&
            (word.substr(name.size()) == "=all" ||
             (equals == std::string::npos && i + 1 < words.size() && words[i + 1] == "all"));
        // No lookup after "--" or for a scan of every rate, so these words go to the verb branches
        // below; before a verb, a "--baud all" thus becomes an unknown option.
        const auto option =
            plainFrom || scanOfEveryRate
                ? GlobalOptions.end()
                : std::find_if(
                      GlobalOptions.begin(), GlobalOptions.end(), [&](const GlobalOption& o) {
                          return o.name == name || (!o.shortName.empty() && o.shortName == word);
                      });
        if (option != GlobalOptions.end()) {
            std::string value;
            if (!option->value.empty()) {
                // Only options with values are checked, by long name, so "--port a --port=b" is
                // refused while a repeated switch is not.
                if (std::find(valuesGiven.begin(), valuesGiven.end(), option->name) !=
                    valuesGiven.end()) {
                    return name + " is given more than once";
                }
                valuesGiven.push_back(option->name);
                if (equals != std::string::npos) {
                    value = word.substr(equals + 1);
                } else if (i + 1 == words.size()) {
                    return word + " needs " + std::string(option->value);
                } else {
                    // The next word is the value whatever it looks like, so "--port -x" takes "-x"
                    // as the port.
                    value = words[++i];
                }
            } else if (equals != std::string::npos) {
                // A switch written with '=', such as "--yes=1", is refused.
                return name + " takes no value";
            }
            if (!option->apply(call.options, value)) {
                return "bad " + name + " '" + value + "'";
            }
        } else if (call.verb == nullptr && (plainFrom || !word.starts_with("-"))) {
            call.verb = FindVerb(word);
            if (call.verb == nullptr) {
                return "unknown verb '" + word + "'";
            }
        } else if (call.verb != nullptr) {
            verbWords.push_back(word); // the verb's own words and flags
            // In the separate form "all" is taken here with "--baud", so the pair reaches
            // ParseArgs together.
            if (scanOfEveryRate && equals == std::string::npos) {
                verbWords.push_back(words[++i]);
            }
        } else {
            return "unknown option '" + word + "'";
        }
    }
    // --help and --version win over everything: a missing verb, unknown checks and the verb's
    // words are not looked at, and no verb runs.
    if (call.options.help || call.options.version) {
        call.verb = nullptr;
        return call;
    }
    if (call.verb == nullptr) {
        return std::string("no verb given");
    }
    if (call.options.demo && call.options.port) {
        return std::string("--demo and --port exclude each other");
    }
    // The index in verbWords where "--" stood; without "--" it is the end, so every word counts as
    // written before it.
    auto args = ParseArgs(*call.verb, verbWords, plainFrom.value_or(verbWords.size()));
    if (auto* error = std::get_if<std::string>(&args)) {
        return *error;
    }
    call.args = std::get<Args>(std::move(args));
    return call;
}

std::string HelpText() {
    std::string text = "Usage: tarem-cli [options] VERB [arguments]\n\n"
                       "Drives the ТАРЕМ-16И service tool's window model from the command line:\n"
                       "the same requests, the same traffic-log lines, no display needed.\n\n"
                       "Options:\n";
    // Heads are padded to 26 columns; with the two leading blanks the help starts at column 28.
    constexpr std::size_t HelpColumn = 26;
    auto row = [&text](std::string head, std::string_view help) {
        // A head of 26 characters or more keeps its own line and its help goes on the next,
        // indented to column 28.
        if (head.size() >= HelpColumn) {
            head += "\n" + std::string(HelpColumn + 2, ' ');
        } else {
            head.resize(HelpColumn, ' ');
        }
        text += "  " + head + std::string(help) + "\n";
    };
    for (const GlobalOption& o : GlobalOptions) {
        // "-h, --help" when there is a short name.
        const std::string names = o.shortName.empty()
                                      ? std::string(o.name)
                                      : std::string(o.shortName) + ", " + std::string(o.name);
        row(names + (o.value.empty() ? "" : " " + std::string(o.value)), o.help);
    }
    row("--NAME=VALUE", "the same as --NAME VALUE, for every option that takes a value");
    row("--", "ends the options: every word after it is the verb's (a FILE named -x)");
    text += "\nVerbs:\n";
    for (const Verb& v : AllVerbs()) {
        row(Synopsis(v), v.help);
    }
    text += NamesHelp();
    text += "\nExit status: 0 when the operation ended well; 1 when the panel did not answer or\n"
            "answered with an error; 2 for a usage error, a port that cannot be opened or a\n"
            "file that cannot be read or written (a traffic file too). A file that is not a\n"
            "regular file (a device, a FIFO) is refused; an existing file is overwritten only\n"
            "with --force.\n";
    return text;
}

} // namespace tarem::cli
