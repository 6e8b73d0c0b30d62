/*
 * Decides which verbs ask before they run, and asks on the terminal. ConfirmationQuestion looks up
 * the verb by name in a fixed table and builds the question from the verb's words. A verb that is
 * not in the table, or an entry that returns nullopt for these words, asks nothing. Confirmed lets
 * the verb go on when there is no question or --yes was given. It refuses without asking when
 * standard input is not a terminal; otherwise it reads one line and accepts only y or yes.
 */
#include "cli/confirm.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <string_view>

#include <unistd.h>

namespace tarem::cli {

namespace {

// The words of a verb that hold the value its question names.
std::string word(const Args& args, std::size_t index) {
    // A missing word gives an empty string, so a question still builds; for example, upgrade with
    // no FILE gives "load  into the panel's bootloader, ...".
    return index < args.size() ? args[index].text : std::string{};
}

struct Question {
    std::string_view verb;
    std::optional<std::string> (*ask)(const Args& args);
};

// Only archive clear asks among the archive actions, and restore asks only when it is not a dry
// run; the other four entries always ask.
constexpr std::array<Question, 6> Questions{{
    {"archive",
     [](const Args& a) -> std::optional<std::string> {
         if (word(a, 0) != "clear") {
             return std::nullopt;
         }
         return std::string("erase every record of the panel's event archive");
     }},
    {"factory-reset",
     [](const Args&) -> std::optional<std::string> {
         return std::string("reset the panel to its factory settings (address 247, 9600 baud)");
     }},
    {"upgrade",
     [](const Args& a) -> std::optional<std::string> {
         return "load " + word(a, 0) + " into the panel's bootloader, replacing its firmware";
     }},
    {"restore",
     [](const Args& a) -> std::optional<std::string> {
         // The second word's value 1 marks the dry run, which writes nothing to the panel, so it
         // asks nothing.
         const bool dryRun = a.size() > 1 && a[1].value == 1;
         if (dryRun) {
             return std::nullopt;
         }
         return "write the settings of " + word(a, 0) + " to the panel";
     }},
    {"address",
     [](const Args& a) -> std::optional<std::string> {
         return "give the panel the address " + word(a, 0);
     }},
    {"panel-baud",
     [](const Args& a) -> std::optional<std::string> {
         return "set the panel's line speed to " + word(a, 0) + " baud";
     }},
}};

// Trailing whitespace is stripped, including the newline fgets keeps, and case is lowered. "Yes\n"
// becomes "yes" and is accepted; leading spaces are not stripped, so " y" is refused.
bool yesAnswer(std::string answer) {
    while (!answer.empty() && std::isspace(static_cast<unsigned char>(answer.back())) != 0) {
        answer.pop_back();
    }
    std::transform(answer.begin(), answer.end(), answer.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return answer == "y" || answer == "yes";
}

} // namespace

std::optional<std::string> ConfirmationQuestion(const Verb& verb, const Args& args) {
    const auto it = std::find_if(Questions.begin(), Questions.end(),
                                 [&verb](const Question& q) { return q.verb == verb.name; });
    // A verb with no entry asks nothing.
    return it != Questions.end() ? it->ask(args) : std::nullopt;
}

bool Confirmed(const Verb& verb, const Args& args, bool yes) {
    const auto question = ConfirmationQuestion(verb, args);
    // With no question, or with --yes, the verb goes on without a prompt.
    if (!question || yes) {
        return true;
    }
    // With no terminal to ask on, the refusal names the verb and what it would do.
    if (::isatty(STDIN_FILENO) == 0) {
        std::fprintf(stderr,
                     "tarem-cli: %.*s would %s: give --yes to confirm (standard input is not a "
                     "terminal to ask on); nothing was sent\n",
                     static_cast<int>(verb.name.size()), verb.name.data(), question->c_str());
        return false;
    }
    std::fprintf(stderr, "tarem-cli: %s? [y/N] ", question->c_str());
    // Flushed so the prompt shows before the read blocks.
    std::fflush(stderr);
    // An answer longer than 63 characters is judged by its first 63, which cannot trim to y or
    // yes.
    char line[64] = {};
    const bool answered = std::fgets(line, sizeof line, stdin) != nullptr;
    // End of input counts as no.
    if (!answered || !yesAnswer(line)) {
        std::fputs("tarem-cli: not confirmed; nothing was sent\n", stderr);
        return false;
    }
    return true;
}

} // namespace tarem::cli
