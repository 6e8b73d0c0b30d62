#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tarem::link {

class ReadAssembler;

// One read, as the port hands it to its receiver.
struct CompletedRead {
    std::span<const std::uint8_t> bytes;
    // The read began before the latest request was written: it answers an earlier request.
    bool stale = false;
    // With local echo on, what came back of the request was not the request (a collision,
    // or an echo cut short); the bytes are everything that came, the echo's part included.
    bool echoMismatch = false;
};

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
//
// A read that began before a request was written is stale: it completes as soon as its
// bytes form a whole MODBUS RTU frame of their own (at once when they do at the write), and
// is handed over flagged, before any byte that came after it.
//
// Local echo (off unless set), for adapters that hear their own transmission: the first
// bytes after a request is written, as many as the request has, are its echo and are
// taken off before the answer is assembled. An echo that differs from the request flags
// the read that holds it.
//
// Every port reads through the ReadAssembler it holds (input()): it feeds the bytes as
// they arrive, reports each request it has written and runs the silence timer, so the
// framing is the same on every port. A port that hands over reads of its own (a test's)
// leaves the assembler unused.
class SerialPort {
public:
    class Receiver {
    public:
        virtual ~Receiver() = default;
        virtual std::size_t readLength() const = 0;
        virtual void onReadComplete(const CompletedRead& read) = 0;
        // Whether these bytes, the whole of a read so far, are a complete answer. Asked
        // only with fast framing on, and never of a stale read or one holding a bad echo.
        virtual bool answerComplete(std::span<const std::uint8_t>) const { return false; }
    };

    static constexpr int SilenceMs = 200;

    SerialPort();
    virtual ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opening an open port does nothing and succeeds.
    virtual bool open() = 0;
    // Closing a closed port does nothing.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Writes all bytes; returns when they are written.
    virtual bool write(std::span<const std::uint8_t> bytes) = 0;
    // Discards the received bytes that no read has taken. A read that has begun (its first
    // byte has come and it waits for the rest or for the silence) keeps its bytes: they
    // are handed over when it completes, even after the next request has been written. The
    // echo still awaited is still taken off.
    virtual bool clearInput();
    // Hands over at once, without waiting for the silence, every byte that has arrived and
    // not yet been handed to the receiver, and forgets them. A port that hands each read
    // over as soon as it arrives keeps none back.
    virtual std::vector<std::uint8_t> takeWaitingBytes();
    // Whether a read has begun and not yet been handed over: bytes have come and the
    // port waits for the rest or for the silence.
    virtual bool readBegun() const;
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
    // The program that holds the port, when the last open() found it busy and its lock file
    // says who ("minicom, PID 4711"); empty when that is not known.
    virtual std::string holder() const { return {}; }

    void setReceiver(Receiver* receiver);
    Receiver* receiver() const;

    void setFastFrames(bool on);
    bool fastFrames() const;

    void setLocalEcho(bool on);
    bool localEcho() const;

protected:
    ReadAssembler& input() { return *input_; }
    const ReadAssembler& input() const { return *input_; }

private:
    std::unique_ptr<ReadAssembler> input_;
};

} // namespace tarem::link
