#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarem::doc {

// One entry of a --help text: a row of a list ("--port PORT" and what it does), or a
// paragraph of prose (term empty).
struct HelpItem {
    std::string term;
    std::string text;
};

// A part of the --help text: the prose before the first heading ("DESCRIPTION"), a list
// under its heading ("Options:" gives "OPTIONS"), or the "Exit status:" paragraph.
struct HelpSection {
    std::string title;
    std::vector<HelpItem> items;
};

// A --help text in parts: its "Usage:" line, continuation lines joined, and its sections.
struct HelpText {
    std::string synopsis;
    std::vector<HelpSection> sections;
};

// Reads the layout every program's --help follows: "Usage: ..." first, prose paragraphs,
// "Heading:" lines over rows indented by two spaces (term, two or more spaces, text, and
// further-indented continuation lines), and a paragraph that begins "Exit status:".
HelpText ParseHelp(std::string_view help);

// The section of that title, or nullptr.
const HelpSection* FindSection(const HelpText& help, std::string_view title);

// The option names ("--port") of the rows under "Options:", in their order.
std::vector<std::string> OptionNames(const HelpText& help);

struct ManPageInfo {
    std::string_view program;
    std::string_view summary; // the NAME line's text after the dash
    std::string_view version;
};

// The program's manual page (roff, man macros, section 1) made of its --help text, so
// that the two never disagree; SEE ALSO names the other installed programs.
std::string ManPage(const ManPageInfo& info, std::string_view help);

} // namespace tarem::doc
