/*
 * Formats request and response bytes as hex lines and keeps the traffic log pane's lines for one
 * exchange: the request lines followed by an "RX :" placeholder, which showResponse replaces and
 * before which staleAnswer and noteBeforeAnswer insert their lines. Every change builds the
 * complete new line list and hands it to the memo in a single setLines call. The placeholder must
 * therefore stay the memo's last line between beginRequest and showResponse. A port-open failure
 * is written in blue, with a hint chosen by the kind of failure.
 */
#include "link/traffic_log.h"

#include "link/crc16.h"

#include <algorithm>
#include <iterator>

namespace tarem::link {

namespace {

// Full lines of perLine bytes, then one line with the remainder, which is only the
// five blanks when the count is a multiple of perLine.
std::vector<std::string> formatLines(std::span<const std::uint8_t> bytes, std::string_view head,
                                     std::size_t perLine) {
    std::vector<std::string> lines;
    // One line more than the full lines: 8 bytes at 25 a line give 0 + 1 = 1 line, 50 bytes give 2
    // + 1 = 3, the third holding only the blanks; no bytes give a single line with the head alone.
    const std::size_t count = bytes.size() / perLine + 1;
    for (std::size_t i = 0; i < count; ++i) {
        // The five blanks are as wide as "TX : " or "RX : ", so the bytes of later lines stand
        // under those of the first.
        std::string line(i == 0 ? head : std::string_view("     "));
        const std::size_t begin = i * perLine;
        const std::size_t end = std::min(bytes.size(), begin + perLine);
        for (std::size_t k = begin; k < end; ++k) {
            // Every byte is followed by a blank, so a line with bytes ends in a blank.
            line += ByteToHex(bytes[k]);
            line += ' ';
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace

// With no reason and a failure of Other (or None) there is nothing to say, so no second line.
bool PortErrorHasReasonLine(const std::string& reason, SerialPort::OpenFailure failure) {
    return !reason.empty() || failure == SerialPort::OpenFailure::Busy ||
           failure == SerialPort::OpenFailure::NoPermission;
}

std::vector<std::string> MessageLines(std::span<const std::string> lines) {
    std::vector<std::string> messages;
    // Only lines beginning with msg::Head count; request and response lines begin with "TX : ",
    // "RX : " or five blanks and are left out.
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(messages),
                 [](const std::string& line) { return line.starts_with(msg::Head); });
    return messages;
}

std::vector<std::string> FormatRequestLines(std::span<const std::uint8_t> frame) {
    return formatLines(frame, "TX : ", TxBytesPerLine);
}

std::vector<std::string> FormatResponseLines(std::span<const std::uint8_t> bytes) {
    return formatLines(bytes, "RX : ", RxBytesPerLine);
}

// Each change of the log is made whole before the memo is told, so that a view shows it
// in one step.
void TrafficLog::beginRequest(std::span<const std::uint8_t> frame) {
    memo_.setColor(ui::Red);
    std::vector<std::string> lines = FormatRequestLines(frame);
    // The placeholder has no trailing blank, unlike the "RX : " head of real response lines.
    lines.emplace_back("RX :");
    memo_.setLines(std::move(lines));
}

void TrafficLog::showResponse(std::span<const std::uint8_t> bytes) {
    // The memo's last line is dropped whatever it holds, on the assumption that it is the
    // placeholder; on an empty memo the response lines are simply appended.
    std::vector<std::string> lines = memo_.lines();
    if (!lines.empty()) {
        lines.pop_back();
    }
    for (auto& line : FormatResponseLines(bytes)) {
        lines.push_back(std::move(line));
    }
    memo_.setLines(std::move(lines));
}

namespace {

// The memo's lines with `inserted` before the last one, the "RX :" placeholder.
std::vector<std::string> beforePlaceholder(std::vector<std::string> lines,
                                           std::vector<std::string> inserted) {
    // With no lines there is no placeholder, so the inserted lines become the whole list.
    const auto at = lines.empty() ? lines.end() : std::prev(lines.end());
    lines.insert(at, std::make_move_iterator(inserted.begin()),
                 std::make_move_iterator(inserted.end()));
    return lines;
}

} // namespace

void TrafficLog::staleAnswer(std::span<const std::uint8_t> bytes) {
    std::vector<std::string> inserted = FormatResponseLines(bytes);
    // The stale answer's own lines come first, then its message line, all ahead of the
    // placeholder.
    inserted.emplace_back(msg::StaleAnswer);
    memo_.setLines(beforePlaceholder(memo_.lines(), std::move(inserted)));
}

void TrafficLog::noteBeforeAnswer(std::string_view line) {
    memo_.setLines(beforePlaceholder(memo_.lines(), {std::string(line)}));
}

void TrafficLog::reset() {
    memo_.setLines({"TX :", "RX :"});
}

void TrafficLog::portOpenError(const std::string& portName, const std::string& reason,
                               SerialPort::OpenFailure failure, const std::string& holder) {
    memo_.setColor(ui::Blue);
    memo_.add(std::string(msg::PortOpenError) + portName);
    std::string hint;
    if (failure == SerialPort::OpenFailure::Busy) {
        hint = msg::PortBusyHint;
        // The holder is appended in parentheses after the busy hint.
        if (!holder.empty()) {
            hint += " (" + holder + ")";
        }
    } else if (failure == SerialPort::OpenFailure::NoPermission) {
        hint = msg::PermissionHint;
    }
    // The hint joins the reason on the same line; with a busy or permission failure and an empty
    // reason the line is the head followed by the hint alone.
    if (PortErrorHasReasonLine(reason, failure)) {
        memo_.add(std::string(msg::Head) + reason + hint);
    }
}

} // namespace tarem::link
