#include "link/link.h"

namespace tarem::link {

Link::Link(ui::EventLoop& loop, SerialPort& port, ui::Memo& trafficLog)
    : Timer_Rx("Timer_Rx", loop, 5), Timer_Programm("Timer_Programm", loop, 20),
      Timer_Wait("Timer_Wait", loop, 20), log(trafficLog), loop_(loop), port_(port) {
    port_.setReceiver(this);
    Timer_Rx.setOnTick([this](ui::Object&) { Timer_RxTimer(); });
    Timer_Programm.setOnTick([this](ui::Object&) { Timer_ProgrammTimer(); });
}

Link::~Link() {
    port_.setReceiver(nullptr);
}

bool Link::DeferIfBusy(ui::Handler action) {
    if (state.OperationMode != mode::Idle) {
        Timer_Programm.stop();
        Timer_Programm.setInterval(20);
        if (Timer_Rx.running()) {
            Timer_Wait.setOnTick(std::move(action));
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
    std::erase(observers_, &observer);
}

void Link::notifyRequestLogged() {
    for (ExchangeObserver* o : observers_) {
        o->requestLogged();
    }
}

void Link::notifyExchangeEnded() {
    for (ExchangeObserver* o : observers_) {
        o->exchangeEnded();
    }
}

} // namespace tarem::link
