#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tarem::sim {

// A new pseudo-terminal in raw mode. The server keeps the slave side open as well, so
// clients may come and go without the master side seeing a hang-up.
struct PseudoTerminal {
    int master = -1;
    int slave = -1;
    std::string path;
};

// Each returns false with a message in error on failure.
bool openPseudoTerminal(std::uint32_t baud, PseudoTerminal& pty, std::string& error);
bool openSerialDevice(const std::string& path, std::uint32_t baud, int& fd, std::string& error);
// Raw 8N1, no flow control, receiver on, at any baud rate.
bool configureRaw(int fd, std::uint32_t baud);
// Writes every byte to a non-blocking descriptor, waiting a while when it is full.
bool writeAll(int fd, std::span<const std::uint8_t> bytes);
// Waits until every written byte has left the port.
void drain(int fd);

} // namespace tarem::sim
