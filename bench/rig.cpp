#include "bench/rig.h"

#include <QEventLoop>
#include <QTimer>

namespace tarem::bench {

Rig::Rig(const std::string& devicePath, bool fastFrames) {
    model_.useClock(clock_);
    qt::LineOptions line;
    line.port = devicePath;
    line.fastFrames = fastFrames;
    model_.start(line);
    form_ = &model_.form();
    form_->link.addObserver(*this);
    // Operations that end without an exchange of their own (the upgrade) end with a change
    // of the logs.
    for (ui::Memo* memo : {&form_->frame.TeMemo1, &form_->frame.TeMemo2}) {
        memo->changed().subscribe([this] { checkSoon(); });
    }
    model_.create();
}

Rig::~Rig() {
    form_->link.removeObserver(*this);
}

bool Rig::idle() const {
    return form_->link.Idle();
}

void Rig::checkSoon() {
    if (!onIdle_) {
        return;
    }
    // After the handler that ended the exchange has returned.
    QTimer::singleShot(0, [this] {
        if (onIdle_ && idle()) {
            onIdle_();
        }
    });
}

bool Rig::runUntilIdle(int timeoutMs) {
    if (idle()) {
        return true;
    }
    QEventLoop events;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &events, &QEventLoop::quit);
    limit.start(timeoutMs);
    onIdle_ = [&events] { events.quit(); };
    events.exec();
    onIdle_ = nullptr;
    return idle();
}

void Rig::runFor(int ms) {
    QEventLoop events;
    QTimer::singleShot(ms, &events, &QEventLoop::quit);
    events.exec();
}

} // namespace tarem::bench
