#pragma once

#include "link/serial_port.h"
#include "ui/event_loop.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace tarem::link {

// Turns the bytes a port receives into the reads it hands to its receiver, by the rules
// of SerialPort: the read length, the silence after the last byte, fast framing, stale
// reads and local echo. The port feeds it every byte as it arrives, tells it of every
// request written and of the end of the silence; the assembler hands each completed read
// to the receiver at once, from inside the call that completed it.
class ReadAssembler {
public:
    // The port's one-shot timer for the silence; when it fires, the port calls
    // silenceEnded().
    class SilenceTimer {
    public:
        virtual ~SilenceTimer() = default;
        // Fires once, ms from now; a running timer starts again.
        virtual void start(int ms) = 0;
        virtual void stop() = 0;
    };

    ReadAssembler() = default;
    ReadAssembler(const ReadAssembler&) = delete;
    ReadAssembler& operator=(const ReadAssembler&) = delete;

    void setSilenceTimer(SilenceTimer* timer) { timer_ = timer; }
    void setReceiver(SerialPort::Receiver* receiver) { receiver_ = receiver; }
    SerialPort::Receiver* receiver() const { return receiver_; }
    void setFastFrames(bool on) { fastFrames_ = on; }
    bool fastFrames() const { return fastFrames_; }
    void setLocalEcho(bool on) { localEcho_ = on; }
    bool localEcho() const { return localEcho_; }

    // Bytes that have arrived, in order.
    void bytesArrived(std::span<const std::uint8_t> bytes);
    // The line has been silent for SerialPort::SilenceMs since the last byte.
    void silenceEnded();
    // The port has written this request: a read that has begun is stale from now on (and is
    // handed over at once when it is a whole frame already), and with local echo on the
    // next bytes are the request's echo.
    void requestWritten(std::span<const std::uint8_t> request);
    // Drops the bytes no read has taken. A read that has begun keeps its bytes up to its
    // length, and the echo still awaited is still taken off. `unread` are bytes the port
    // holds and has not fed yet: they go to that read and echo, and are dropped beyond
    // them. Returns whether the port may drop whatever else it holds unread, that is,
    // whether no read and no echo is still awaited.
    bool clearInput(std::span<const std::uint8_t> unread = {});
    // Every byte that has arrived and not been handed over, the port's `unread` last, the
    // echo awaited taken off; forgets them without handing anything over.
    std::vector<std::uint8_t> takeWaitingBytes(std::span<const std::uint8_t> unread = {});
    // Whether a read has begun: bytes have come that are not yet handed over.
    bool readBegun() const { return !read_.empty(); }
    // Forgets every byte and the echo awaited: the port has been opened or closed.
    void reset();

private:
    bool echoAwaited() const { return echoed_ < echo_.size(); }
    // Nothing waits for the silence: no read has begun and no echo is part-way.
    bool idle() const { return read_.empty() && echoed_ == 0; }
    std::size_t readLength() const;
    // Takes one byte: the echo's, or the read's; hands over what that completes.
    void take(std::uint8_t byte);
    // Whether the byte is the next of the echo awaited, and taken off as such. One that
    // differs ends the echo: what came of it begins a read flagged as a mismatch.
    bool echoTakes(std::uint8_t byte);
    void echoMismatched();
    // Hands over every read the bytes held complete by their length or their framing.
    void settle();
    // Hands over the first n bytes held as one read; the rest begins the next read.
    void handOver(std::size_t n);
    // Ends the read that has begun: hands over as much as the read length takes; with no
    // read awaited (a length of 0) the bytes are dropped.
    void endRead();
    void restartSilence();
    void stopSilenceIfIdle();

    SilenceTimer* timer_ = nullptr;
    SerialPort::Receiver* receiver_ = nullptr;
    bool fastFrames_ = false;
    bool localEcho_ = false;
    // Bytes fed while a read was being handed over, taken once the receiver returns.
    std::deque<std::uint8_t> arriving_;
    bool taking_ = false;
    // The read that has begun.
    std::vector<std::uint8_t> read_;
    bool stale_ = false;
    bool echoMismatch_ = false;
    // The request whose echo is awaited, and how much of it has come back.
    std::vector<std::uint8_t> echo_;
    std::size_t echoed_ = 0;
};

// A silence timer in an event loop's time, for a port that runs on a ui::EventLoop (the
// simulated line, tests).
class LoopSilenceTimer final : public ReadAssembler::SilenceTimer {
public:
    LoopSilenceTimer(ui::EventLoop& loop, std::function<void()> onTimeout)
        : loop_(loop), onTimeout_(std::move(onTimeout)) {}
    ~LoopSilenceTimer() override { stop(); }
    LoopSilenceTimer(const LoopSilenceTimer&) = delete;
    LoopSilenceTimer& operator=(const LoopSilenceTimer&) = delete;

    void start(int ms) override;
    void stop() override;

private:
    ui::EventLoop& loop_;
    std::function<void()> onTimeout_;
    std::optional<ui::EventLoop::Handle> pending_;
};

} // namespace tarem::link
