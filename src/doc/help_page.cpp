/*
 * Turns a program's --help text into parts and writes them out as a roff manual page. ParseHelp
 * reads the text line by line and sorts each line by its indentation and prefix. Two flags,
 * inUsage and paragraphOpen, decide whether a line extends the synopsis, the last item or a new
 * item. ManPage renders the parsed parts with man macros: it escapes the text, styles terms in
 * bold and italics, and moves EXIT STATUS and SEE ALSO to the end. FindSection and OptionNames let
 * other callers, such as the completion writer, read the same parsed text.
 */
#include "doc/help_page.h"

#include "ui/trimmed.h"

#include <array>
#include <cctype>

namespace tarem::doc {

namespace {

// The other installed programs, for SEE ALSO.
std::vector<std::string_view> otherPrograms(std::string_view program) {
    // The program itself is dropped by exact match; a name not in this list keeps all three
    // entries.
    constexpr std::array<std::string_view, 3> Programs{"tarem-service", "tarem-cli",
                                                       "tarem-panel-sim"};
    std::vector<std::string_view> others;
    for (std::string_view p : Programs) {
        if (p != program) {
            others.push_back(p);
        }
    }
    return others;
}

std::size_t indentOf(std::string_view line) {
    const auto first = line.find_first_not_of(' ');
    // A blank or all-space line gives an indent equal to its length, which ParseHelp takes as an
    // empty line.
    return first == std::string_view::npos ? line.size() : first;
}

void appendWords(std::string& to, std::string_view words) {
    // Words that are empty after trimming add nothing, not even the joining space.
    words = ui::Trimmed(words);
    if (words.empty()) {
        return;
    }
    if (!to.empty()) {
        to += ' ';
    }
    to += words;
}

// "Options:", "Verbs:": a capitalised line of words that ends with a colon.
bool isHeading(std::string_view line) {
    // "Options:" passes; "Note: see below:" fails because of its inner colon, and "Exit status: 0
    // …" fails because it does not end with one.
    if (line.size() < 2 || line.back() != ':' ||
        !std::isupper(static_cast<unsigned char>(line[0]))) {
        return false;
    }
    for (char c : line.substr(0, line.size() - 1)) {
        if (!std::isalpha(static_cast<unsigned char>(c)) && c != ' ') {
            return false;
        }
    }
    return true;
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

constexpr std::string_view UsagePrefix = "Usage: ";
constexpr std::string_view ExitPrefix = "Exit status:";

// Text for a roff line: backslashes and hyphens escaped (a hyphen in an option name is a
// minus sign that must survive copying from the page), and a leading dot or quote kept
// from reading as a request.
std::string escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        // Roff's "\e" prints a backslash, so a literal backslash survives.
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else {
            out += c;
        }
    }
    // Roff reads a line starting with "." or "'" as a request; the zero-width "\&" keeps it as
    // text.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) {
        out.insert(0, "\\&");
    }
    return out;
}

// "PORT", "N" and "FILE_2" pass, "Port" fails, and "_1" fails because it has no letter.
bool isPlaceholder(std::string_view word) {
    bool letter = false;
    for (char c : word) {
        if (std::isupper(static_cast<unsigned char>(c))) {
            letter = true;
        } else if (!std::isdigit(static_cast<unsigned char>(c)) && c != '_') {
            return false;
        }
    }
    return letter;
}

// A list row's term as the page shows it: the name (first word) and option names in bold,
// placeholders (PORT, N) in italics, brackets and bars plain.
std::string styledTerm(std::string_view term) {
    std::string out;
    bool first = true;
    // first stays true until the first space. In "tarem-cli [--port PORT] VERB", "tarem-cli" and
    // "--port" are bold, "PORT" and "VERB" italic, and the brackets plain.
    std::size_t i = 0;
    while (i < term.size()) {
        const char c = term[i];
        if (c == ' ' || c == '[' || c == ']' || c == '|') {
            out += c;
            if (c == ' ') {
                first = false;
            }
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < term.size() && term[end] != ' ' && term[end] != '[' && term[end] != ']' &&
               term[end] != '|') {
            ++end;
        }
        const std::string_view word = term.substr(i, end - i);
        if (first || word.starts_with('-')) {
            out += "\\fB" + escaped(word) + "\\fR";
        } else if (isPlaceholder(word)) {
            out += "\\fI" + escaped(word) + "\\fR";
        } else {
            out += escaped(word);
        }
        i = end;
    }
    // The same guard as in escaped, applied to the whole assembled line.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) {
        out.insert(0, "\\&");
    }
    return out;
}

} // namespace

HelpText ParseHelp(std::string_view help) {
    HelpText parsed;
    // Prose before the first heading collects here; if the text starts with a heading, the section
    // stays empty and ManPage skips it.
    parsed.sections.push_back({"DESCRIPTION", {}});
    bool inUsage = false;
    bool paragraphOpen = false; // the last item takes the next line of prose or continuation
    while (!help.empty()) {
        const auto newline = help.find('\n');
        const std::string_view line = help.substr(0, newline);
        // A last line without a newline is still read, and a trailing newline leaves nothing to
        // read, so no extra blank line follows.
        help = newline == std::string_view::npos ? std::string_view{} : help.substr(newline + 1);
        std::vector<HelpItem>& items = parsed.sections.back().items;
        const std::size_t indent = indentOf(line);
        // A blank line ends both the synopsis and the open paragraph, so the next prose line
        // starts a new item.
        if (indent == line.size()) {
            inUsage = false;
            paragraphOpen = false;
        } else if (line.starts_with(UsagePrefix)) {
            inUsage = true;
            appendWords(parsed.synopsis, line.substr(UsagePrefix.size()));
        } else if (inUsage) {
            appendWords(parsed.synopsis, line);
        } else if (indent == 0 && isHeading(line)) {
            parsed.sections.push_back({upper(line.substr(0, line.size() - 1)), {}});
            paragraphOpen = false;
        } else if (indent == 0 && line.starts_with(ExitPrefix)) {
            // The exit status paragraph becomes its own section with one prose item; paragraphOpen
            // lets the following unindented lines join it.
            parsed.sections.push_back(
                {"EXIT STATUS", {{"", std::string(ui::Trimmed(line.substr(ExitPrefix.size())))}}});
            paragraphOpen = true;
        } else if (indent == 0) {
            // The last item is extended only while it is open prose; after a row or a blank line,
            // an unindented line starts a new prose item.
            if (!paragraphOpen || items.empty() || !items.back().term.empty()) {
                items.push_back({});
            }
            appendWords(items.back().text, line);
            paragraphOpen = true;
        } else if (indent <= 2) {
            // A row: the term, then its text after a gap of two or more spaces.
            const std::string_view row = line.substr(indent);
            // "  --port PORT  serial port" gives the term "--port PORT" and the text "serial
            // port"; without a double space the whole row is the term.
            const auto gap = row.find("  ");
            HelpItem item{std::string(ui::Trimmed(row.substr(0, gap))), {}};
            if (gap != std::string_view::npos) {
                appendWords(item.text, row.substr(gap));
            }
            items.push_back(std::move(item));
            paragraphOpen = true;
        } else if (paragraphOpen && !items.empty()) {
            appendWords(items.back().text, line);
        } else {
            // With no open item, a deeper-indented line stands as its own prose item.
            items.push_back({"", std::string(ui::Trimmed(line))});
            paragraphOpen = true;
        }
    }
    return parsed;
}

const HelpSection* FindSection(const HelpText& help, std::string_view title) {
    for (const HelpSection& s : help.sections) {
        if (s.title == title) {
            return &s;
        }
    }
    return nullptr;
}

std::vector<std::string> OptionNames(const HelpText& help) {
    std::vector<std::string> names;
    if (const HelpSection* options = FindSection(help, "OPTIONS")) {
        for (const HelpItem& item : options->items) {
            if (item.term.starts_with('-')) {
                // The term up to its first space: "--baud RATE" gives "--baud". A single leading
                // dash also counts here.
                names.push_back(item.term.substr(0, item.term.find(' ')));
            }
        }
    }
    return names;
}

std::string ManPage(const ManPageInfo& info, std::string_view help) {
    const HelpText parsed = ParseHelp(help);
    // A roff comment line, not shown on the page.
    std::string page = ".\\\" The manual page of " + std::string(info.program) +
                       ", written by its --print-man from its --help text.\n";
    // The title is the upper-cased program name in section 1, with an empty date and a footer of
    // the program name and version.
    page += ".TH " + escaped(upper(info.program)) + " 1 \"\" \"" + escaped(info.program) + " " +
            escaped(info.version) + "\" \"User Commands\"\n";
    page += ".SH NAME\n" + escaped(info.program) + " \\- " + escaped(info.summary) + "\n";
    page += ".SH SYNOPSIS\n" + styledTerm(parsed.synopsis) + "\n";
    // The rows of the sections that need it are in the order they stand in --help; EXIT
    // STATUS and SEE ALSO end the page, as man pages have them.
    const HelpSection* exitStatus = nullptr;
    for (const HelpSection& section : parsed.sections) {
        // Empty sections write no heading.
        if (section.items.empty()) {
            continue;
        }
        if (section.title == "EXIT STATUS") {
            exitStatus = &section;
            continue;
        }
        page += ".SH " + section.title + "\n";
        for (const HelpItem& item : section.items) {
            // Prose becomes a .PP paragraph; a row becomes a .TP tagged paragraph, with the styled
            // term as its tag.
            if (item.term.empty()) {
                page += ".PP\n" + escaped(item.text) + "\n";
            } else {
                page += ".TP\n" + styledTerm(item.term) + "\n";
                if (!item.text.empty()) {
                    page += escaped(item.text) + "\n";
                }
            }
        }
    }
    if (exitStatus != nullptr) {
        page += ".SH EXIT STATUS\n";
        for (const HelpItem& item : exitStatus->items) {
            page += ".PP\n" + escaped(item.text) + "\n";
        }
    }
    const auto seeAlso = otherPrograms(info.program);
    page += ".SH SEE ALSO\n";
    for (std::size_t i = 0; i < seeAlso.size(); ++i) {
        // For tarem-cli this gives ".BR tarem\-service (1)," then ".BR tarem\-panel\-sim (1)":
        // each line but the last gets a comma.
        page += ".BR " + escaped(seeAlso[i]) + " (1)" + (i + 1 < seeAlso.size() ? "," : "") + "\n";
    }
    return page;
}

} // namespace tarem::doc
