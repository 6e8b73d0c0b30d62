#include "bench/rig.h"

#include <QEventLoop>
#include <QTimer>

#include <climits>

namespace tarem::bench {

namespace {
// The window model is built for a screen tall enough for it: there is no screen.
constexpr int NoScreenHeight = INT_MAX / 2;
} // namespace

Rig::Rig(const std::string& devicePath, bool fastFrames) {
    serial_.setFastFrames(fastFrames);
    timed_.setPortName(devicePath);
    ports_ = std::make_unique<qt::DemoPortLister>(systemPorts_, devicePath);
    form_ = std::make_unique<app::TForm1>(loop_, timed_,
                                          app::Services{clock_, dialogs_, files_, *ports_});
    form_->link.addObserver(*this);
    // Operations that end without an exchange of their own (the upgrade) end with a change
    // of the logs.
    for (ui::Memo* memo : {&form_->frame.TeMemo1, &form_->frame.TeMemo2}) {
        memo->changed().subscribe([this] { checkSoon(); });
    }
    form_->FormCreate(NoScreenHeight);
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
