#pragma once

#include "app/tform1.h"
#include "platform/qt_event_loop.h"
#include "platform/qt_serial_port.h"
#include "platform/qt_services.h"
#include "support/fixed_port_lister.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tarem::test {

// The whole window on the real Qt serial port, event loop and file service; the port list
// is the test's. Every line the traffic log is given is kept in `shown`, whatever later
// clears it.
class PtyWindow {
public:
    // Waits for an operation are generous: the machine may be loaded.
    static constexpr int OperationLimitMs = 60'000;

    explicit PtyWindow(std::vector<std::string> ports);
    PtyWindow(const PtyWindow&) = delete;
    PtyWindow& operator=(const PtyWindow&) = delete;

    // No operation runs and none of its timers is pending.
    bool idle() const;
    // Serves the event loop until the condition holds; false when the limit passes first.
    static bool waitFor(const std::function<bool()>& condition, int limitMs = OperationLimitMs);
    bool waitForIdle(int limitMs = OperationLimitMs) {
        return waitFor([this] { return idle(); }, limitMs);
    }

    // A press on the menu bar (the port list is read again) and the captions of the
    // "Port" submenu it built.
    std::vector<std::string> openPortMenu();
    // Clicks the item of the "Port" submenu with this caption, as it is now.
    ::testing::AssertionResult clickPortItem(const std::string& caption);

    // Whether the log was ever given a line beginning so.
    bool showed(const std::string& prefix) const;
    std::size_t showedCount(const std::string& line) const;

    // Every page shown and enabled, every menu enabled, the traffic log in sight, the port
    // closed: the technician can go on.
    ::testing::AssertionResult usable() const;
    // A single status read, clicked on the status page, ends in the success line.
    ::testing::AssertionResult statusReadAnswered();

    test::FixedPortLister lister;
    qt::QtEventLoop loop;
    qt::QtSerialPort port;
    ui::FixedClock clock{ui::LocalDateTime{2024, 12, 3, 9, 5, 7, 0}};
    test::ScriptedDialogs dialogs;
    qt::QtFileSystem files;
    app::TForm1 form{loop, port, app::Services{clock, dialogs, files, lister}};
    std::vector<std::string> shown;

private:
    std::vector<std::string> log_;
};

} // namespace tarem::test
