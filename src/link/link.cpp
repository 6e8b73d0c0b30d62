/*
 * Builds the link and its timers, defers user actions while an operation runs, and relays events
 * to observers. The Timer_Rx and Timer_Programm ticks each end in afterTick, which tells observers
 * when the link has gone idle. The port reports to this object as receiver until the destructor
 * detaches it. The small setters prepare state for the next exchange; AwaitAnswer starts Timer_Rx,
 * in whose tick reception ends.
 */
#include "link/link.h"

namespace tarem::link {

Link::Link(ui::EventLoop& loop, SerialPort& port, ui::Memo& trafficLog)
    : Timer_Rx("Timer_Rx", loop, 5), Timer_Programm("Timer_Programm", loop, 20),
      Timer_Wait("Timer_Wait", loop, 20), log(trafficLog), loop_(loop), port_(port) {
    port_.setReceiver(this);
    Timer_Rx.setOnTick([this](ui::Object&) {
        Timer_RxTimer();
        afterTick();
    });
    Timer_Programm.setOnTick([this](ui::Object&) {
        Timer_ProgrammTimer();
        afterTick();
    });
}

Link::~Link() {
    // Detached so the port no longer calls into a destroyed Link.
    port_.setReceiver(nullptr);
}

bool Link::DeferIfBusy(ui::Handler action) {
    // Deferral needs both a running operation and a pending reception. With an operation running
    // and no reception, Timer_Programm stays stopped but leaves with interval 500, and the action
    // runs now.
    if (state.OperationMode != mode::Idle) {
        Timer_Programm.stop();
        Timer_Programm.setInterval(20);
        if (Timer_Rx.running()) {
            // The deferred action ends in afterTick like the other timers' ticks, so observers
            // still learn of idle.
            Timer_Wait.setOnTick([this, action = std::move(action)](ui::Object& sender) {
                action(sender);
                afterTick();
            });
            state.ActionDeferred = 1;
            return true;
        }
    }
    Timer_Wait.stop();
    state.ActionDeferred = 0;
    Timer_Programm.setInterval(500);
    return false;
}

void Link::Note(std::string_view line) {
    for (ExchangeObserver* o : observers_) {
        o->noted(line);
    }
}

void Link::addObserver(ExchangeObserver& observer) {
    observers_.push_back(&observer);
}

void Link::removeObserver(ExchangeObserver& observer) {
    // std::erase removes every entry of the observer, so one call undoes repeated additions.
    std::erase(observers_, &observer);
}

void Link::notifyRequestLogged() {
    for (ExchangeObserver* o : observers_) {
        o->requestLogged();
    }
}

void Link::notifyExchangeEnded(const ExchangeResult& result) {
    for (ExchangeObserver* o : observers_) {
        o->exchangeEnded(result);
    }
}

void Link::notifyLineEvent(LineEvent event) {
    for (ExchangeObserver* o : observers_) {
        o->lineEvent(event);
    }
}

void Link::afterTick() {
    // Every change of the link's state after a user action happens in one of its timers'
    // ticks (reception ends in Timer_Rx's), so the end of a tick is where idle begins.
    if (Idle()) {
        for (ExchangeObserver* o : observers_) {
            o->linkIdle();
        }
    }
}

void Link::SetPreset(std::uint16_t reg, std::uint16_t value) {
    state.PresetRegister = static_cast<std::int16_t>(reg);
    state.PresetValue = static_cast<std::int16_t>(value);
}

void Link::SetAnswerLength(std::uint8_t expected) {
    state.ExpectedLength = expected;
    // The read length is the expected length plus ReadMargin, kept modulo 256 by the mask.
    state.ReadLength = static_cast<std::uint8_t>((expected + ReadMargin) & 0xFFU);
}

void Link::AwaitAnswer(std::uint8_t requestKind, int timeoutMs) {
    state.RequestKind = requestKind;
    Timer_Rx.setInterval(timeoutMs);
    Timer_Rx.start();
}

void Link::ClearRequest() {
    // Clears the count and the kind so neither a leftover byte count nor an old kind is taken for
    // the next answer.
    state.ReceivedCount = 0;
    state.RequestKind = kind::None;
}

} // namespace tarem::link
