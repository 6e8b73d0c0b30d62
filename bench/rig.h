#pragma once

#include "app/tform1.h"
#include "bench/timed_port.h"
#include "platform/demo_panel.h"
#include "platform/qt_event_loop.h"
#include "platform/qt_port_lister.h"
#include "platform/qt_serial_port.h"
#include "platform/qt_services.h"
#include "ui/services.h"

#include <memory>
#include <optional>
#include <string>

namespace tarem::bench {

// File dialogs answer with the file the benchmark chose; questions are answered Yes.
class BenchDialogs final : public ui::Dialogs {
public:
    std::optional<std::string> file;
    bool askYesNo(const std::string&) override { return true; }
    std::optional<std::string> openFile(const ui::FileDialogRequest&) override { return file; }
    std::optional<std::string> saveFile(const ui::FileDialogRequest&) override { return file; }
};

// The window model on the real Qt serial port and the real Qt event loop, as tarem-cli
// runs it, on the port of a simulated panel. The PC clock is fixed so that two downloads
// write the same file.
class Rig final : private link::Link::ExchangeObserver {
public:
    Rig(const std::string& devicePath, bool fastFrames);
    ~Rig() override;
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    app::TForm1& form() { return *form_; }
    BenchDialogs& dialogs() { return dialogs_; }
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

    qt::QtEventLoop loop_;
    qt::QtSerialPort serial_;
    TimedPort timed_{serial_};
    ui::FixedClock clock_{ui::LocalDateTime{2026, 12, 12, 12, 0, 0, 0}};
    BenchDialogs dialogs_;
    qt::QtFileSystem files_;
    qt::QtPortLister systemPorts_;
    std::unique_ptr<qt::DemoPortLister> ports_;
    std::unique_ptr<app::TForm1> form_;
    std::function<void()> onIdle_;
};

} // namespace tarem::bench
