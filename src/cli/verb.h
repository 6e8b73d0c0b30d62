#pragma once

#include "cli/outcome.h"

#include <QJsonObject>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarem::cli {

class Session;

// One word of a verb's command line: a choice from a list, a number in a range, a flag, or
// any text (a file name, a name from the window).
enum class ParamKind { Choice, Number, Flag, Text };

struct Param {
    ParamKind kind;
    std::string_view name; // the flag itself ("--watch"), or the placeholder shown ("N")
    std::span<const std::string_view> choices = {};
    int min = 0;
    int max = 0;
    bool optional = false; // a choice or number that may be left out (a flag always may)
    // The value of the flag just before it in the table ("--delay MS"): it takes the word
    // after that flag, and only that word.
    bool ofFlag = false;
};

// A parsed word: the text given, and the choice's index, the number, or 1 for a flag given
// (0 when it was not).
struct Arg {
    std::string text;
    int value = 0;
};
using Args = std::vector<Arg>; // one per Param, in the table's order

// What a verb prints: plain lines, and the same facts for --json.
struct Report {
    std::vector<std::string> lines;
    QJsonObject json;
};

// A verb: it sets the model's controls or presses its buttons as a click would (start),
// the session waits until the operation is idle again, and report reads the model's texts.
struct Verb {
    std::string_view name;
    std::string_view help;
    std::span<const Param> params;
    void (*start)(Session& session, const Args& args);
    void (*report)(Session& session, const Args& args, Report& out);
    // The index of the flag that keeps the verb running until it is interrupted, reporting
    // after every exchange; -1 for none.
    int watchParam = -1;
    // How the operation ended when that is not the worst of its exchanges (a reading that
    // retries failed requests); nullptr for the worst exchange.
    Outcome (*judge)(Session& session, const Args& args, Outcome worst) = nullptr;
    // The verb shows the system's serial ports: they are read even when --port names one.
    bool listsPorts = false;
    // The index of the FILE the verb writes, which "-" sends to standard output; -1 for none.
    int fileParam = -1;
};

// The verb's words parsed against its parameters, or the reason they do not fit. A flag
// that takes the next word may be written --flag=WORD. The words from plainFrom on are
// never flags (they followed "--").
std::variant<Args, std::string> ParseArgs(const Verb& verb, std::span<const std::string> words,
                                          std::size_t plainFrom = SIZE_MAX);
// "loop reset|disarm|arm N", as --help shows it.
std::string Synopsis(const Verb& verb);

// The name that stands for standard output where a verb writes a file.
inline constexpr std::string_view StandardOutputName = "-";
// The verb writes its FILE to standard output ("-").
bool WritesToStandardOutput(const Verb& verb, const Args& args);

} // namespace tarem::cli
