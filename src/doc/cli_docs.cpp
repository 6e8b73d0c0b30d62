/*
 * Writes tarem-cli's manual page and its bash completion from the same sources: the --help text,
 * parsed by ParseHelp, and the verb tables behind it. PrintCliDocument recognises the two hidden
 * command lines and prints the matching document to stdout. CliBashCompletion takes the OPTIONS
 * rows for the option names, the options that consume the next word and what completes each value.
 * It then walks every verb for its flags and positional candidates, and splices all of these into
 * a fixed bash script of two functions that the script's last line registers for tarem-cli.
 */
#include "doc/cli_docs.h"

#include "app/settings.h"
#include "cli/options.h"
#include "cli/verbs.h"
#include "config/loop_attributes.h"
#include "doc/help_page.h"
#include "link/link_state.h"

#include <cstdio>
#include <numeric>
#include <tarem_version.h>
#include <vector>

namespace tarem::doc {

namespace {

// Words for compgen -W, one space apart.
template <typename Range, typename Word> std::string wordList(const Range& range, Word word) {
    // The separator goes only between words, so an empty range gives an empty string.
    std::string text;
    for (const auto& item : range) {
        if (!text.empty()) {
            text += ' ';
        }
        text += word(item);
    }
    return text;
}

// A number range short enough to offer every number of (a loop, an output).
constexpr int MaxListedNumbers = 32;

// What completes a parameter's word: a word list, or "@files" / "@ports" for the shell
// function that lists them.
std::string candidates(const cli::Param& p) {
    switch (p.kind) {
    case cli::ParamKind::Choice:
        return wordList(p.choices, [](std::string_view c) { return std::string(c); });
    case cli::ParamKind::Number: {
        // At most 32 numbers are listed: min 1 and max 16 (difference 15) give "1 2 … 16", while
        // 0..100 gives an empty string, so the script offers no words for that position.
        if (p.max - p.min >= MaxListedNumbers) {
            return {};
        }
        std::string text;
        for (int n = p.min; n <= p.max; ++n) {
            text += (text.empty() ? "" : " ") + std::to_string(n);
        }
        return text;
    }
    case cli::ParamKind::Text:
        // Text parameters are told apart only by their placeholder name; any other name completes
        // nothing.
        if (p.name == "FILE") {
            return "@files";
        }
        if (p.name == "NAME") {
            // Indexes 0 … ParameterCount-1, each turned into its parameter key.
            std::vector<std::size_t> indexes(app::ParameterCount);
            std::iota(indexes.begin(), indexes.end(), std::size_t{0});
            return wordList(indexes,
                            [](std::size_t i) { return std::string(app::ParameterKey(i)); });
        }
        if (p.name == "ATTRIBUTE") {
            return wordList(config::LoopColumns,
                            [](const config::LoopAttribute& a) { return std::string(a.name); });
        }
        return {};
    case cli::ParamKind::Flag:
        return {};
    }
    // Reached only for a kind value outside the enumerators listed in the switch.
    return {};
}

// What completes a global option's value, from its name and placeholder in --help.
std::string optionValues(std::string_view name, std::string_view placeholder) {
    // "@ports" makes the shell function offer the existing serial device paths that start with the
    // typed word.
    if (name == "--port") {
        return "@ports";
    }
    if (name == "--baud") {
        return wordList(link::BaudTexts, [](const char* t) { return std::string(t); });
    }
    // Any other option whose placeholder in --help is FILE completes file names.
    if (placeholder == "FILE") {
        return "@files";
    }
    return {};
}

} // namespace

std::string CliManPage() {
    return ManPage(
        {"tarem-cli", "drive the TAREM-16I service tool from the command line", TAREM_VERSION},
        cli::HelpText());
}

std::string CliBashCompletion() {
    // These are the same OPTIONS rows the manual page is made from, so completion and --help list
    // the same options.
    const HelpText help = ParseHelp(cli::HelpText());
    std::string options;
    std::string valueOptions; // a case pattern: the options that take the next word
    std::string valueCases;
    if (const HelpSection* section = FindSection(help, "OPTIONS")) {
        for (const HelpItem& item : section->items) {
            // Rows whose term does not begin with "--" are skipped and are offered nowhere.
            if (!item.term.starts_with("--")) {
                continue;
            }
            // For "--port PORT" the name is "--port" and the placeholder "PORT"; a term without a
            // space is an option that takes no value, so it only joins the option list.
            const auto space = item.term.find(' ');
            const std::string name = item.term.substr(0, space);
            options += (options.empty() ? "" : " ") + name;
            if (space == std::string::npos) {
                continue;
            }
            // Joined with "|", the names form one case pattern such as "--port|--baud". The script
            // uses it to skip an option's value when counting positional words.
            valueOptions += (valueOptions.empty() ? "" : "|") + name;
            // One case arm per value option: after that option, its value is completed and the
            // function returns.
            valueCases += "    " + name + ") _tarem_cli_words \"" +
                          optionValues(name, item.term.substr(space + 1)) + "\"; return ;;\n";
        }
    }
    std::string verbs;
    std::string verbCases;
    for (const cli::Verb& verb : cli::AllVerbs()) {
        verbs += (verbs.empty() ? "" : " ") + std::string(verb.name);
        std::string flags;
        std::string positions;
        // Counts only non-flag parameters, matching $n in the script, which counts the positional
        // words after the verb.
        int position = 0;
        for (const cli::Param& p : verb.params) {
            if (p.kind == cli::ParamKind::Flag) {
                flags += (flags.empty() ? "" : " ") + std::string(p.name);
                continue;
            }
            const std::string words = candidates(p);
            // A parameter without candidates still takes its position, but gets no arm, so words
            // stays empty there.
            if (!words.empty()) {
                positions +=
                    "        " + std::to_string(position) + ") words=\"" + words + "\" ;;\n";
            }
            ++position;
        }
        // Every verb gets an arm that sets its flags, even an empty list, so flags never carry
        // over from another verb.
        verbCases += "    " + std::string(verb.name) + ")\n        flags=\"" + flags + "\"\n";
        if (!positions.empty()) {
            verbCases += "        case $n in\n" + positions + "        esac\n";
        }
        verbCases += "        ;;\n";
    }

    // In the script, the value of an option is completed first, from the previous word. Otherwise
    // the words before the cursor are scanned for the verb and the count of positional words.
    // Before a verb, options or verbs are offered; after it, the verb's flags with the options, or
    // the words for that position.
    return "# bash completion for tarem-cli, written by tarem-cli --print-completion bash\n"
           "# from the tables its --help is made of.\n"
           "\n"
           "# Completes the current word from a word list, or from the files or the serial\n"
           "# ports for \"@files\" and \"@ports\".\n"
           "_tarem_cli_words() {\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]} p\n"
           "    case $1 in\n"
           "    @files)\n"
           "        compopt -o filenames 2>/dev/null\n"
           "        mapfile -t COMPREPLY < <(compgen -f -- \"$cur\") ;;\n"
           "    @ports)\n"
           "        COMPREPLY=()\n"
           "        for p in /dev/serial/by-id/* /dev/ttyUSB* /dev/ttyACM* /dev/ttyS*; do\n"
           "            [[ -e $p && $p == \"$cur\"* ]] && COMPREPLY+=(\"$p\")\n"
           "        done ;;\n"
           "    *)\n"
           "        mapfile -t COMPREPLY < <(compgen -W \"$1\" -- \"$cur\") ;;\n"
           "    esac\n"
           "}\n"
           "\n"
           "_tarem_cli() {\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]} prev=\n"
           "    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
           "    COMPREPLY=()\n"
           "    # The value of an option that takes one.\n"
           "    case $prev in\n" +
           valueCases +
           "    esac\n"
           "    # The verb, and how many of its positional words stand before this one; the\n"
           "    # options may stand before or after the verb.\n"
           "    local i w verb= n=0\n"
           "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
           "        w=${COMP_WORDS[i]}\n"
           "        case $w in\n"
           "        " +
           valueOptions +
           ") ((i++)) ;;\n"
           "        -*) ;;\n"
           "        *) if [[ -z $verb ]]; then verb=$w; else n=$((n + 1)); fi ;;\n"
           "        esac\n"
           "    done\n"
           "    local options=\"" +
           options +
           "\"\n"
           "    if [[ -z $verb ]]; then\n"
           "        if [[ $cur == -* ]]; then\n"
           "            _tarem_cli_words \"$options\"\n"
           "        else\n"
           "            _tarem_cli_words \"" +
           verbs +
           "\"\n"
           "        fi\n"
           "        return\n"
           "    fi\n"
           "    local flags= words=\n"
           "    case $verb in\n" +
           verbCases +
           "    esac\n"
           "    if [[ $cur == -* ]]; then\n"
           "        _tarem_cli_words \"$flags $options\"\n"
           "    else\n"
           "        _tarem_cli_words \"$words\"\n"
           "    fi\n"
           "}\n"
           "complete -F _tarem_cli tarem-cli\n";
}

std::optional<int> PrintCliDocument(std::span<const std::string> words) {
    std::string text;
    // The words must match exactly: "--print-completion zsh" returns nullopt and is left to normal
    // parsing.
    if (words.size() == 1 && words[0] == "--print-man") {
        text = CliManPage();
    } else if (words.size() == 2 && words[0] == "--print-completion" && words[1] == "bash") {
        text = CliBashCompletion();
    } else {
        return std::nullopt;
    }
    // Exit status 1 when writing or flushing stdout fails, 0 otherwise.
    return std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0 ? 1 : 0;
}

} // namespace tarem::doc
