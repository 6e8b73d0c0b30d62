#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tarem::link {

// What the tool needs of a serial port: 8 data bits, no parity, one stop bit, no flow
// control, DTR and RTS inactive. Every operation reports failure by its result, never by
// an exception.
//
// Reception: when bytes arrive the port collects them into one read of at most
// receiver->readLength() bytes, ended when that many have come or after 200 ms of
// silence after the last byte, and hands the completed read to the receiver on the
// user-interface thread. Bytes beyond the read length stay for the next read.
//
// Fast framing (off unless set): a read also completes as soon as the receiver says that
// the bytes received so far form a complete answer, without waiting for the silence.
// Anything else still ends by the read length or the silence, as above.
class SerialPort {
public:
    // A read handed to the receiver.
    struct CompletedRead {
        std::span<const std::uint8_t> bytes;
        // It began before the last request was written: the previous request's answer.
        bool stale = false;
        // With local echo on, the echo of the request differed from the request.
        bool echoMismatch = false;
    };

    class Receiver {
    public:
        virtual ~Receiver() = default;
        virtual std::size_t readLength() const = 0;
        virtual void onReadComplete(const CompletedRead& read) = 0;
        // Whether these bytes, the whole of a read so far, are a complete answer. Asked
        // only with fast framing on.
        virtual bool answerComplete(std::span<const std::uint8_t>) const { return false; }
    };

    static constexpr int SilenceMs = 200;

    virtual ~SerialPort() = default;

    // Opening an open port does nothing and succeeds.
    virtual bool open() = 0;
    // Closing a closed port does nothing.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Writes all bytes; returns when they are written.
    virtual bool write(std::span<const std::uint8_t> bytes) = 0;
    // Discards the received bytes that no read has taken. A read that has begun (its first
    // byte has come and it waits for the rest or for the silence) keeps its bytes: they
    // are handed over when it completes, even after the next request has been written.
    virtual bool clearInput() = 0;
    // Hands over at once, without waiting for the silence, every byte that has arrived and
    // not yet been handed to the receiver, and forgets them. A port that hands each read
    // over as soon as it arrives keeps none back.
    virtual std::vector<std::uint8_t> takeWaitingBytes() { return {}; }
    // Whether a read has begun and not yet been handed over: bytes have come and the
    // port waits for the rest or for the silence.
    virtual bool readBegun() const { return false; }
    // Takes effect at once on an open port, else at the next open.
    virtual bool setBaudRate(std::uint32_t baud) = 0;
    virtual std::uint32_t baudRate() const = 0;
    // A new name on an open port closes it and opens the port of the new name; the name of
    // the port in use changes nothing (a menu press names it again during exchanges).
    virtual void setPortName(const std::string& name) = 0;
    virtual std::string portName() const = 0;
    // The text of the last error, for messages.
    virtual std::string errorString() const = 0;
    // Why the last open() failed: another program holds the port (it may give it back a
    // moment later), the user may not open it, or anything else (a missing device).
    enum class OpenFailure { None, Busy, NoPermission, Other };
    virtual OpenFailure openFailure() const { return OpenFailure::None; }

    void setReceiver(Receiver* receiver) { receiver_ = receiver; }

    void setFastFrames(bool on) { fastFrames_ = on; }
    // Local echo: the adapter hears its own transmission, so the bytes of each request
    // come back before its answer and are taken off it.
    void setLocalEcho(bool on) { localEcho_ = on; }
    bool localEcho() const { return localEcho_; }
    bool fastFrames() const { return fastFrames_; }

protected:
    // Whether a read that holds these bytes ends now, by fast framing.
    bool endsEarly(std::span<const std::uint8_t> bytes) const {
        return fastFrames_ && receiver_ != nullptr && receiver_->answerComplete(bytes);
    }

    Receiver* receiver_ = nullptr;

private:
    bool fastFrames_ = false;
    bool localEcho_ = false;
};

} // namespace tarem::link
