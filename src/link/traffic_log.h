#pragma once

#include "link/serial_port.h"
#include "ui/memo.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarem::link {

// Message lines of the traffic log, exactly as the technician reads them.
namespace msg {
// How every message line begins.
inline constexpr std::string_view Head = "   : ";
inline constexpr std::string_view Ok = "   : ОК.";
inline constexpr std::string_view Error = "   : ОШИБКА.";
inline constexpr std::string_view Timeout = "   : TIME OUT.";
inline constexpr std::string_view CrcError = "   : CRC ERROR.";
// An answer that does not fit its request: a write's other than its own echo, a read's of
// another size than asked for.
inline constexpr std::string_view WrongAnswer = "   : НЕВЕРНЫЙ ОТВЕТ.";
// A read that began before the request was written: the previous request's answer.
inline constexpr std::string_view StaleAnswer = "   : ОТВЕТ НА ПРЕДЫДУЩИЙ ЗАПРОС - ПРОПУЩЕН.";
// With local echo on, what came back of the request was not the request.
inline constexpr std::string_view EchoCollision =
    "   : ЭХО НЕ СОВПАДАЕТ С ЗАПРОСОМ (КОЛЛИЗИЯ НА ЛИНИИ).";
// Without local echo, the answer began with the request itself.
inline constexpr std::string_view EchoHeard =
    "   : АДАПТЕР ВОЗВРАЩАЕТ ЗАПРОС (ЭХО): ЗАПУСТИТЕ С КЛЮЧОМ --local-echo.";
inline constexpr std::string_view PortOpenError = "   : ОШИБКА ОТКРЫТИЯ ПОРТА ";
// What follows the system's reason on the line after PortOpenError.
inline constexpr std::string_view PortBusyHint = " -> порт занят другой программой";
inline constexpr std::string_view PermissionHint =
    " -> нет прав на порт: добавьте пользователя в группу dialout "
    "(sudo usermod -aG dialout $USER) и войдите в систему заново";
} // namespace msg

inline constexpr std::size_t TxBytesPerLine = 25;
inline constexpr std::size_t RxBytesPerLine = 35;

// Whether a port error's line is followed by a line of its reason: when the system gave one,
// or there is something to do about it (the port is held, or not the user's to open).
bool PortErrorHasReasonLine(const std::string& reason, SerialPort::OpenFailure failure);
// The message lines ("   : ...") among the log's lines, in order.
std::vector<std::string> MessageLines(std::span<const std::string> lines);

// "TX : " and the bytes in hex, 25 a line; further lines begin with five blanks.
std::vector<std::string> FormatRequestLines(std::span<const std::uint8_t> frame);
// "RX : " and the bytes in hex, 35 a line; when the count is a multiple of 35 the last
// line holds only the five blanks.
std::vector<std::string> FormatResponseLines(std::span<const std::uint8_t> bytes);

// The traffic log pane: it holds only the current exchange.
class TrafficLog {
public:
    explicit TrafficLog(ui::Memo& memo) : memo_(memo) {}

    ui::Memo& memo() { return memo_; }
    // Red, cleared, the request lines and the "RX :" placeholder.
    void beginRequest(std::span<const std::uint8_t> frame);
    // Replaces the placeholder by the response lines.
    void showResponse(std::span<const std::uint8_t> bytes);
    void add(std::string_view line) { memo_.add(std::string(line)); }
    // The lines of a previous request's late answer and StaleAnswer, before the "RX :"
    // placeholder, which stays for the awaited answer.
    void staleAnswer(std::span<const std::uint8_t> bytes);
    // A line about the answer now coming, before the "RX :" placeholder.
    void noteBeforeAnswer(std::string_view line);
    void setBlue() { memo_.setColor(ui::Blue); }
    // Cleared to the two lines "TX :" and "RX :".
    void reset();
    // Blue, then the port-open error line with the port's name.
    // The port error line, then a line with the system's reason and what to do about it.
    void portOpenError(const std::string& portName, const std::string& reason,
                       SerialPort::OpenFailure failure, const std::string& holder = {});

private:
    ui::Memo& memo_;
};

} // namespace tarem::link
