/*
 * Converts captions and file filters from the model's form to the forms Qt widgets and file
 * dialogs take. A local splitter cuts text at every separator and feeds both filter functions.
 */
#include "qt/captions.h"

#include <vector>

namespace tarem::qt {

namespace {

// Empty parts are kept: "a||b" split on "|" gives "a", "" and "b", and an empty text gives one
// empty part.
std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string_view::npos;
         at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    parts.push_back(text.substr(start));
    return parts;
}

} // namespace

std::string PlainCaption(std::string_view caption) {
    std::string text;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // A lone "&" at the very end is kept as it is, since no letter follows it.
        if (caption[i] == '&' && i + 1 < caption.size()) {
            ++i;
        }
        text += caption[i];
    }
    return text;
}

std::string QtFileFilter(std::string_view pairs) {
    if (pairs.empty()) {
        return {};
    }
    const auto parts = split(pairs, "|");
    std::string filter;
    // Description and pattern are taken two at a time; a description left without a pattern gets
    // "*", so "all" alone becomes "all (*)".
    for (std::size_t i = 0; i < parts.size(); i += 2) {
        std::string masks;
        if (i + 1 < parts.size()) {
            // "*.txt;*.log" becomes "*.txt *.log", the space-separated list Qt expects inside the
            // parentheses.
            for (std::string_view mask : split(parts[i + 1], ";")) {
                masks += (masks.empty() ? "" : " ") + std::string(mask);
            }
        } else {
            masks = "*";
        }
        filter += (filter.empty() ? "" : ";;") + std::string(parts[i]) + " (" + masks + ")";
    }
    return filter;
}

std::string QtFilterAt(std::string_view qtFilter, int index) {
    const auto filters = split(qtFilter, ";;");
    // Counted from 1: for "a (*.a);;b (*.b)", 2 gives "b (*.b)", while 0 and 3 give empty.
    if (qtFilter.empty() || index < 1 || static_cast<std::size_t>(index) > filters.size()) {
        return {};
    }
    return std::string(filters[static_cast<std::size_t>(index) - 1]);
}

} // namespace tarem::qt
