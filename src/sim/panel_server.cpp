/*
 * Serves a PanelSimulator on a port descriptor through the event loop. onReadable gathers bytes
 * into frame_ until isCompleteFrame recognises a frame or a silence of frameGapMs ends it.
 * endFrame then gets the panel's answer, choosing a fault for every faultEvery-th addressed
 * request. send schedules the answer after the turnaround, changed or split as the fault asks.
 * After an answer is written, or when there is none, followBaud moves a serial line to the panel's
 * baud register. gap_ is the single pending frame-end timer, shared by onReadable, its own
 * callback and the destructor.
 */
#include "sim/panel_server.h"

#include "link/crc16.h"
#include "sim/image_file.h"
#include "sim/rtu_frame.h"
#include "sim/tty.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace tarem::sim {

namespace {

// A buffer longer than this is dropped as noise.
constexpr std::size_t MaxFrame = 1100;
constexpr std::size_t FlashFrame = 515;
constexpr int SplitPauseMs = 300;
constexpr std::size_t SplitAt = 4;
constexpr int LateMs = 4000;
constexpr std::array<std::uint8_t, 3> StrayBytes{0x00, 0xFF, 0x3C};
constexpr std::uint8_t ReadFunction = 0x03;
// The data of a read answered with the wrong byte count: 20 bytes, whatever was asked.
constexpr std::uint8_t WrongCountBytes = 20;

void log(const char* direction, std::span<const std::uint8_t> bytes) {
    std::fprintf(stderr, "%s", direction);
    for (const std::uint8_t b : bytes) {
        std::fprintf(stderr, " %02X", b);
    }
    std::fprintf(stderr, "\n");
}

} // namespace

PanelServer::PanelServer(PosixEventLoop& loop, PanelSimulator& panel, int fd,
                         ServerSettings settings)
    : loop_(loop), panel_(panel), fd_(fd), settings_(settings), lineBaud_(panel.baudRate()) {
    loop_.watch(fd_, [this] { onReadable(); });
}

PanelServer::~PanelServer() {
    loop_.unwatch(fd_);
    if (gap_) {
        loop_.cancel(*gap_);
    }
}

// In the bootloader only the 515-byte flash frame ends at once; 19- and 8-byte frames wait for the
// gap. Functions 3 and 6 are always 8 bytes. Function 16 is 9 bytes plus its byte count f[6], so a
// write of two registers has f[6] = 4 and is 13 bytes. Other functions wait for the gap.
bool PanelServer::isCompleteFrame(std::span<const std::uint8_t> f, bool bootloader) {
    if (bootloader) {
        return f.size() == FlashFrame && rtu::crcOk(f);
    }
    if (f.size() < 8) {
        return false;
    }
    switch (f[1]) {
    case 0x03:
    case 0x06:
        return f.size() == 8 && rtu::crcOk(f);
    case 0x10:
        return f.size() == 9U + f[6] && rtu::crcOk(f);
    default:
        return false;
    }
}

// 35 bit times, which is 3.5 characters of 10 bits, rounded up to whole milliseconds with a floor
// of 3. At 9600 baud, 35000 / 9600 rounds up to 4 ms. At 1200 baud it gives 30 ms, and at 57600
// baud 1 ms becomes 3 ms.
int PanelServer::frameGapMs(std::uint32_t baud) {
    constexpr int TenthsOfCharacters = 35;
    const auto ms = static_cast<int>((TenthsOfCharacters * 1000 + baud - 1) / baud);
    return ms < 3 ? 3 : ms;
}

void PanelServer::onReadable() {
    std::array<std::uint8_t, 512> buffer{};
    for (;;) {
        // Reads until the port has nothing more (EAGAIN) or a signal interrupts (EINTR). A zero
        // read or any other error counts as the port gone.
        const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
        if (n > 0) {
            const auto bytes = std::span(buffer).first(static_cast<std::size_t>(n));
            if (settings_.echo) {
                // Written before the frame can end, so the echo always comes before the
                // answer, which waits for the turnaround at least.
                echo(bytes);
            }
            frame_.insert(frame_.end(), bytes.begin(), bytes.end());
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            break;
        }
        std::fprintf(stderr, "tarem-panel-sim: the port has gone\n");
        failed_ = true;
        loop_.unwatch(fd_);
        loop_.quit();
        return;
    }
    if (frame_.size() > MaxFrame) {
        frame_.clear(); // noise, not a frame
    }
    // Every arrival restarts the gap timer, so the gap is measured from the last byte.
    if (gap_) {
        loop_.cancel(*gap_);
        gap_.reset();
    }
    if (isCompleteFrame(frame_, panel_.inBootloader())) {
        endFrame();
    } else if (!frame_.empty()) {
        gap_ = loop_.schedule(frameGapMs(panel_.baudRate()), [this] {
            gap_.reset();
            endFrame();
        });
    }
}

void PanelServer::endFrame() {
    // The buffer is cleared after the move so the next frame starts empty.
    const std::vector<std::uint8_t> request = std::move(frame_);
    frame_.clear();
    if (settings_.verbose) {
        log("RX", request);
    }
    const bool bootloader = panel_.inBootloader();
    // In the bootloader every frame counts as addressed. Otherwise the first byte must equal the
    // panel's address, so broadcasts and frames for other slaves never count toward faults. This
    // also guarantees request[0] and request[1] exist for the exception answer.
    const bool addressed = bootloader || (request.size() >= 2 && request[0] == panel_.address());
    LineFault fault = LineFault::None;
    // The counter moves only for addressed requests while a fault is set. With faultEvery 3, the
    // 3rd, 6th and 9th such requests are faulted.
    if (settings_.fault != LineFault::None && addressed &&
        ++addressedRequests_ % static_cast<std::uint64_t>(settings_.faultEvery) == 0) {
        fault = settings_.fault;
    }
    std::vector<std::uint8_t> answer;
    // The bootloader has no exception answer, so an exception fault there leaves it silent.
    if (fault == LineFault::NoAnswer || (fault == LineFault::Exception && bootloader)) {
        answer.clear();
    } else if (fault == LineFault::Exception) {
        answer = rtu::exceptionAnswer(request[0], request[1], PanelSimulator::IllegalDataAddress);
    } else {
        answer = panel_.process(request, loop_.nowMs());
        // bootloader was read before process, and the finish frame leaves the bootloader, so the
        // image is reported once, on the finish frame.
        if (bootloader && panel_.bootloaderFinished()) {
            reportImage();
        }
    }
    // Even with no answer, the line may follow a new rate, for example after a broadcast write of
    // the baud register.
    if (answer.empty()) {
        followBaud();
        return;
    }
    send(std::move(answer), fault);
}

void PanelServer::reportImage() {
    std::fprintf(stderr, "tarem-panel-sim: %s\n", describeAssembledImage(panel_).c_str());
    if (settings_.expectImage) {
        std::fprintf(stderr, "tarem-panel-sim: %s\n",
                     compareWithPackedFile(panel_, *settings_.expectImage).c_str());
    }
    if (!settings_.imageOut) {
        return;
    }
    std::string error;
    if (writeAssembledImage(panel_, *settings_.imageOut, error)) {
        std::fprintf(stderr, "tarem-panel-sim: image written to %s\n", settings_.imageOut->c_str());
    } else {
        std::fprintf(stderr, "tarem-panel-sim: image not written to %s: %s\n",
                     settings_.imageOut->c_str(), error.c_str());
    }
}

void PanelServer::send(std::vector<std::uint8_t> answer, LineFault fault) {
    // splitAt equal to the size means no split.
    std::size_t splitAt = answer.size();
    int delay = settings_.turnaroundMs;
    switch (fault) {
    case LineFault::BadCrc:
        // The last byte is the CRC's high byte, so the frame fails its CRC check.
        answer.back() ^= 0xFF;
        break;
    case LineFault::StrayBytes:
        answer.insert(answer.begin(), StrayBytes.begin(), StrayBytes.end());
        break;
    case LineFault::Split:
        splitAt = std::min(SplitAt, answer.size());
        break;
    case LineFault::Late:
        delay = LateMs;
        break;
    case LineFault::WrongCount:
        // Only a normal read answer is changed. A 2-register answer of 9 bytes loses its CRC, is
        // padded with zeros to 23 bytes, gets a count of 20 and a new CRC, and ends up 25 bytes
        // long.
        if (answer.size() >= 5 && answer[1] == ReadFunction) {
            answer.resize(answer.size() - 2); // the CRC
            answer.resize(3 + WrongCountBytes, 0);
            answer[2] = WrongCountBytes;
            answer = link::WithCrc(std::move(answer));
            splitAt = answer.size();
        }
        break;
    default:
        break;
    }
    // The answer is moved into the timer. A split answer's rest goes out SplitPauseMs later, and
    // the baud change waits until the last byte is written.
    loop_.schedule(delay, [this, answer = std::move(answer), splitAt] {
        write(std::span(answer).first(splitAt));
        if (splitAt == answer.size()) {
            followBaud();
            return;
        }
        loop_.schedule(
            SplitPauseMs,
            [this, rest = std::vector(answer.begin() + static_cast<std::ptrdiff_t>(splitAt),
                                      answer.end())] {
                write(rest);
                followBaud();
            });
    });
}

void PanelServer::write(std::span<const std::uint8_t> bytes) {
    if (settings_.verbose) {
        log("TX", bytes);
    }
    if (!writeAll(fd_, bytes)) {
        std::fprintf(stderr, "tarem-panel-sim: answer not written\n");
    }
}

void PanelServer::echo(std::span<const std::uint8_t> bytes) {
    if (settings_.verbose) {
        log("ECHO", bytes);
    }
    if (!writeAll(fd_, bytes)) {
        std::fprintf(stderr, "tarem-panel-sim: echo not written\n");
    }
}

void PanelServer::followBaud() {
    const std::uint32_t baud = panel_.baudRate();
    // followBaud is false on a pseudo-terminal, so nothing changes there.
    if (!settings_.followBaud || baud == lineBaud_) {
        return;
    }
    drain(fd_);
    // lineBaud_ changes only when configureRaw succeeds, so a failed switch is tried again after
    // the next answer.
    if (configureRaw(fd_, baud)) {
        lineBaud_ = baud;
    }
}

} // namespace tarem::sim
