/*
 * Parses a verb's command-line words against its Param table and renders that table as the
 * synopsis that --help shows. ParseArgs first splits each --flag=WORD into two words. It then
 * matches flags by name among the words before the plain ones and fills the positional parameters
 * in table order, checking each word with take. The resulting Args has one entry per Param, so
 * verbs read their arguments by table index. ParseArgs and Synopsis both rely on a flag's value
 * parameter coming directly after that flag in the table.
 */
#include "cli/verb.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace tarem::cli {

namespace {

// Joins the choices with '|': {"reset","disarm","arm"} gives "reset|disarm|arm", and an empty list
// gives an empty string.
std::string choiceList(std::span<const std::string_view> choices) {
    std::string text;
    for (std::string_view c : choices) {
        if (!text.empty()) {
            text += '|';
        }
        text += c;
    }
    return text;
}

// The word as the parameter takes it, or an error.
std::variant<Arg, std::string> take(const Param& p, const std::string& word) {
    // Text accepts any non-empty word, with value 0.
    if (p.kind == ParamKind::Text) {
        if (word.empty()) {
            return std::string(p.name) + " is empty";
        }
        return Arg{word, 0};
    }
    // A choice needs an exact, case-sensitive match. Its value is the word's index in the list:
    // "arm" among reset|disarm|arm gives 2.
    if (p.kind == ParamKind::Choice) {
        const auto it = std::find(p.choices.begin(), p.choices.end(), word);
        if (it == p.choices.end()) {
            return "'" + word + "' is not one of " + choiceList(p.choices);
        }
        return Arg{word, static_cast<int>(it - p.choices.begin())};
    }
    // Any other kind is read as a number: the whole word must be decimal and lie within min and
    // max, both inclusive.
    int value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc{} || end != word.data() + word.size() || value < p.min || value > p.max) {
        return std::string(p.name) + " must be a number from " + std::to_string(p.min) + " to " +
               std::to_string(p.max) + ", not '" + word + "'";
    }
    return Arg{word, value};
}

} // namespace

std::variant<Args, std::string> ParseArgs(const Verb& verb, std::span<const std::string> given,
                                          std::size_t plainFrom) {
    // --flag=WORD: the flag, then its word.
    std::vector<std::string> words;
    // plain is plainFrom turned into an index into words, which splitting can make longer. It
    // stays SIZE_MAX when plainFrom lies past the end, so then every word may be a flag.
    std::size_t plain = SIZE_MAX;
    for (std::size_t i = 0; i < given.size(); ++i) {
        const std::string& word = given[i];
        if (i == plainFrom) {
            plain = words.size();
        }
        const std::size_t equals = word.find('=');
        // Only words before the plain ones are split, and only at the first '=': "--delay=50"
        // becomes "--delay" and "50".
        if (i < plainFrom && word.starts_with("--") && equals != std::string::npos) {
            words.push_back(word.substr(0, equals));
            words.push_back(word.substr(equals + 1));
        } else {
            words.push_back(word);
        }
    }
    // Every entry starts with empty text and value 0, so a flag that is not given reads 0 and an
    // optional parameter that is not given has empty text.
    Args args(verb.params.size());
    std::size_t next = 0; // the next positional parameter
    // Returns the first index from `from` on that a plain word can fill, skipping flags and the
    // value parameters bound to them.
    auto positional = [&verb](std::size_t from) {
        while (from < verb.params.size() &&
               (verb.params[from].kind == ParamKind::Flag || verb.params[from].ofFlag)) {
            ++from;
        }
        return from;
    };
    next = positional(0);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        const bool mayBeFlag = i < plain;
        const auto flag = std::find_if(verb.params.begin(), verb.params.end(), [&](const Param& p) {
            return mayBeFlag && p.kind == ParamKind::Flag && p.name == word;
        });
        if (flag != verb.params.end()) {
            const auto at = static_cast<std::size_t>(flag - verb.params.begin());
            args[at] = Arg{word, 1};
            if (at + 1 < verb.params.size() && verb.params[at + 1].ofFlag) {
                // A value flag that is the last word has nothing to take and is an error.
                // Otherwise the next word becomes its value whatever it looks like, even when it
                // starts with "--".
                if (i + 1 == words.size()) {
                    return std::string(verb.name) + ": " + word + " needs " +
                           std::string(verb.params[at + 1].name);
                }
                auto value = take(verb.params[at + 1], words[++i]);
                if (auto* error = std::get_if<std::string>(&value)) {
                    return std::string(verb.name) + ": " + *error;
                }
                args[at + 1] = std::get<Arg>(std::move(value));
            }
            continue;
        }
        // Before the plain words, an unknown word starting with "--" is an error rather than a
        // positional argument. So is any word after the last positional parameter is filled: for
        // loop, "arm 3 4" fails at "4".
        if ((mayBeFlag && word.starts_with("--")) || next >= verb.params.size()) {
            return std::string(verb.name) + ": unexpected '" + word + "'";
        }
        auto taken = take(verb.params[next], word);
        if (auto* error = std::get_if<std::string>(&taken)) {
            return std::string(verb.name) + ": " + *error;
        }
        args[next] = std::get<Arg>(std::move(taken));
        next = positional(next + 1);
    }
    // Only the first unfilled positional parameter is checked; if it is optional, nothing is
    // reported missing.
    if (next < verb.params.size() && !verb.params[next].optional) {
        return std::string(verb.name) + ": " + std::string(verb.params[next].name) + " is missing";
    }
    return args;
}

std::string Synopsis(const Verb& verb) {
    std::string text(verb.name);
    for (const Param& p : verb.params) {
        text += ' ';
        switch (p.kind) {
        case ParamKind::Choice:
            if (p.ofFlag) {
                // Removes the space just added, because the value is printed after its flag
                // instead, as in "[--delay MS]".
                text.pop_back(); // shown with its flag
                break;
            }
            text += p.optional ? "[" + choiceList(p.choices) + "]" : choiceList(p.choices);
            break;
        case ParamKind::Number:
        case ParamKind::Text:
            if (p.ofFlag) {
                text.pop_back(); // shown with its flag
                break;
            }
            text += p.optional ? "[" + std::string(p.name) + "]" : std::string(p.name);
            break;
        case ParamKind::Flag:
            text += "[" + std::string(p.name);
            // Looks at the next Param in the table through the pointer, after checking that it
            // lies inside the span.
            if (&p + 1 < verb.params.data() + verb.params.size() && (&p + 1)->ofFlag) {
                const Param& value = *(&p + 1);
                text += " " + (value.kind == ParamKind::Choice ? choiceList(value.choices)
                                                               : std::string(value.name));
            }
            text += "]";
            break;
        }
    }
    return text;
}

bool WritesToStandardOutput(const Verb& verb, const Args& args) {
    // Only a verb with a file parameter can write to standard output, and only when that
    // parameter's text is "-".
    return verb.fileParam >= 0 &&
           args.at(static_cast<std::size_t>(verb.fileParam)).text == StandardOutputName;
}

} // namespace tarem::cli
