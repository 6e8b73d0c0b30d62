#include "link/read_assembler.h"

#include "link/rtu_framing.h"

#include <algorithm>

namespace tarem::link {

std::size_t ReadAssembler::readLength() const {
    return receiver_ != nullptr ? receiver_->readLength() : 0;
}

void ReadAssembler::bytesArrived(std::span<const std::uint8_t> bytes) {
    arriving_.insert(arriving_.end(), bytes.begin(), bytes.end());
    if (taking_ || arriving_.empty()) {
        return; // a receiver fed the port while a read was handed over: taken below, in order
    }
    taking_ = true;
    while (!arriving_.empty()) {
        const std::uint8_t byte = arriving_.front();
        arriving_.pop_front();
        take(byte);
    }
    taking_ = false;
    restartSilence();
}

void ReadAssembler::take(std::uint8_t byte) {
    while (echoAwaited() && !read_.empty()) {
        // A read still open while the echo is awaited began before the request: the echo
        // comes after its last byte, so it ends here.
        endRead();
    }
    if (echoTakes(byte)) {
        return;
    }
    read_.push_back(byte);
    settle();
}

bool ReadAssembler::echoTakes(std::uint8_t byte) {
    if (!echoAwaited()) {
        return false;
    }
    if (byte != echo_[echoed_]) {
        echoMismatched();
        return false;
    }
    if (++echoed_ == echo_.size()) {
        echo_.clear();
        echoed_ = 0;
    }
    return true;
}

void ReadAssembler::echoMismatched() {
    read_.insert(read_.end(), echo_.begin(), echo_.begin() + static_cast<std::ptrdiff_t>(echoed_));
    echoMismatch_ = true;
    echo_.clear();
    echoed_ = 0;
}

void ReadAssembler::settle() {
    while (!read_.empty()) {
        const std::size_t limit = readLength();
        if (limit == 0) {
            return; // no read is awaited: the silence drops the bytes
        }
        std::size_t n = 0;
        if (read_.size() >= limit) {
            n = limit;
        } else if (echoMismatch_) {
            return; // a collision is no answer: only the length or the silence ends it
        } else if (stale_ ? WholeAnswer(read_) : fastFrames_ && receiver_->answerComplete(read_)) {
            n = read_.size();
        } else {
            return;
        }
        handOver(n);
    }
}

void ReadAssembler::handOver(std::size_t n) {
    const std::vector<std::uint8_t> bytes(read_.begin(),
                                          read_.begin() + static_cast<std::ptrdiff_t>(n));
    const CompletedRead read{bytes, stale_, echoMismatch_};
    // What stays behind (bytes beyond the read length) begins the next read, which ends by
    // its own silence.
    read_.erase(read_.begin(), read_.begin() + static_cast<std::ptrdiff_t>(n));
    stale_ = false;
    echoMismatch_ = false;
    stopSilenceIfIdle();
    if (receiver_ != nullptr) {
        receiver_->onReadComplete(read);
    }
}

void ReadAssembler::endRead() {
    const std::size_t limit = readLength();
    if (limit == 0) {
        // No read is awaited: the bytes are dropped.
        read_.clear();
        stale_ = false;
        echoMismatch_ = false;
        stopSilenceIfIdle();
        return;
    }
    handOver(std::min(limit, read_.size()));
}

void ReadAssembler::silenceEnded() {
    if (echoed_ > 0) {
        echoMismatched(); // the echo stopped short of the request
    }
    if (read_.empty()) {
        return;
    }
    endRead();
    restartSilence(); // for bytes beyond the read length, which form the next read
}

void ReadAssembler::requestWritten(std::span<const std::uint8_t> request) {
    echo_.clear();
    echoed_ = 0;
    if (localEcho_) {
        echo_.assign(request.begin(), request.end());
    }
    if (!read_.empty()) {
        stale_ = true;
        settle();
    }
    stopSilenceIfIdle();
}

bool ReadAssembler::clearInput(std::span<const std::uint8_t> unread) {
    std::deque<std::uint8_t> rest;
    rest.swap(arriving_);
    rest.insert(rest.end(), unread.begin(), unread.end());
    bool took = false;
    while (!rest.empty() && (echoAwaited() || !read_.empty())) {
        const std::uint8_t byte = rest.front();
        rest.pop_front();
        take(byte);
        took = true;
    }
    read_.resize(std::min(read_.size(), readLength()));
    if (read_.empty()) {
        stale_ = false;
        echoMismatch_ = false;
    }
    if (took) {
        restartSilence();
    } else {
        stopSilenceIfIdle();
    }
    return read_.empty() && !echoAwaited();
}

std::vector<std::uint8_t> ReadAssembler::takeWaitingBytes(std::span<const std::uint8_t> unread) {
    std::deque<std::uint8_t> rest;
    rest.swap(arriving_);
    rest.insert(rest.end(), unread.begin(), unread.end());
    for (const std::uint8_t byte : rest) {
        if (!echoTakes(byte)) {
            read_.push_back(byte);
        }
    }
    std::vector<std::uint8_t> bytes = std::move(read_);
    read_.clear();
    stale_ = false;
    echoMismatch_ = false;
    stopSilenceIfIdle();
    return bytes;
}

void ReadAssembler::reset() {
    arriving_.clear();
    read_.clear();
    stale_ = false;
    echoMismatch_ = false;
    echo_.clear();
    echoed_ = 0;
    if (timer_ != nullptr) {
        timer_->stop();
    }
}

void ReadAssembler::restartSilence() {
    if (timer_ == nullptr) {
        return;
    }
    if (idle()) {
        timer_->stop();
    } else {
        timer_->start(SerialPort::SilenceMs);
    }
}

void ReadAssembler::stopSilenceIfIdle() {
    if (timer_ != nullptr && idle()) {
        timer_->stop();
    }
}

void LoopSilenceTimer::start(int ms) {
    stop();
    pending_ = loop_.schedule(ms, [this] {
        pending_.reset();
        onTimeout_();
    });
}

void LoopSilenceTimer::stop() {
    if (pending_) {
        loop_.cancel(*pending_);
        pending_.reset();
    }
}

} // namespace tarem::link
