#pragma once

#include "app/tform1.h"
#include "bench/timed_port.h"
#include "platform/model_session.h"
#include "ui/preset_dialogs.h"

#include <functional>
#include <string>

namespace tarem::bench {

// The window model on the real Qt serial port and the real Qt event loop, started as
// tarem-cli starts it, on the port of a simulated panel. The PC clock is fixed so that two
// downloads write the same file.
class Rig final : private link::Link::ExchangeObserver {
public:
    Rig(const std::string& devicePath, bool fastFrames);
    ~Rig() override;
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    app::TForm1& form() { return *form_; }
    ui::PresetDialogs& dialogs() { return dialogs_; }
    const TimedPort& port() const { return timed_; }

    // No operation runs and no answer is awaited.
    bool idle() const;
    // Runs the event loop until idle() holds after something has happened, or timeoutMs
    // have passed; true when idle.
    bool runUntilIdle(int timeoutMs);
    // Runs the event loop for this long.
    void runFor(int ms);

private:
    void requestLogged() override {}
    void exchangeEnded(const link::ExchangeResult&) override {}
    void linkIdle() override { checkSoon(); }
    void checkSoon();

    ui::FixedClock clock_{ui::LocalDateTime{2026, 12, 12, 12, 0, 0, 0}};
    ui::PresetDialogs dialogs_;
    qt::ModelSession model_{dialogs_};
    TimedPort& timed_ = model_.wrapLine<TimedPort>();
    app::TForm1* form_ = nullptr;
    std::function<void()> onIdle_;
};

} // namespace tarem::bench
