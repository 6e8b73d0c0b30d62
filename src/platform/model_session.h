#pragma once

#include "app/tform1.h"
#include "link/traffic_recorder.h"
#include "platform/demo_panel.h"
#include "platform/qt_event_loop.h"
#include "platform/qt_port_lister.h"
#include "platform/qt_serial_port.h"
#include "platform/qt_services.h"
#include "platform/traffic_file.h"

#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarem::qt {

// What a program's options say about the line it works on.
struct LineOptions {
    // The port the technician named: it is the current port and is listed first in the
    // port menu, whatever the system lists.
    std::optional<std::string> port;
    // Start the demo panel on a pseudo-terminal and use its port, unless `port` names one.
    bool demo = false;
    bool localEcho = false;
    bool fastFrames = false;
    // Every request and answer is appended to this file, each line with its date and time.
    std::optional<std::string> trafficFile;
    // The port menu lists the system's serial ports. Reading them costs more than an
    // exchange: a program that never shows the menu leaves it off.
    bool listSystemPorts = true;
};

// The window model on the real serial port and the Qt event loop, with the PC's clock and
// files, the demo panel and the traffic file: how tarem-service, tarem-cli and the bench
// start the model. The program brings its dialogs, and its screen's height to create().
class ModelSession {
public:
    // What did not start. The demo panel's problems are for the program to weigh (the
    // window starts without it; the command line cannot); without a traffic file nothing
    // is built, since the record the technician asked for would be lost.
    enum class Problem { None, TrafficFile, DemoMissing, DemoFailed };
    struct Start {
        Problem problem = Problem::None;
        std::string message; // for standard error, without the program's name
    };

    // The model is built for a screen tall enough for it when there is no screen.
    static constexpr int NoScreen = INT_MAX / 2;

    explicit ModelSession(ui::Dialogs& dialogs);
    ~ModelSession();
    ModelSession(const ModelSession&) = delete;
    ModelSession& operator=(const ModelSession&) = delete;

    // Before start(): the model talks through a wrapper of the real port (the bench's
    // timing port), which the session owns and keeps as long as the model.
    template <typename Wrapper> Wrapper& wrapLine() {
        auto wrapper = std::make_unique<Wrapper>(serial_);
        Wrapper& made = *wrapper;
        wrapper_ = std::move(wrapper);
        line_ = &made;
        return made;
    }
    // Before start(): another clock than the PC's.
    void useClock(ui::Clock& clock) { clock_ = &clock; }

    // Opens the traffic file, starts the demo panel and builds the window model as the
    // options say; nothing is sent. The model exists afterwards unless the traffic file
    // was refused.
    Start start(const LineOptions& options);
    // The window's creation steps for a screen of this height.
    void create(int screenHeight = NoScreen) { form_->FormCreate(screenHeight); }

    app::TForm1& form() { return *form_; }
    QtEventLoop& loop() { return loop_; }
    QtFileSystem& files() { return files_; }
    ui::Clock& clock() { return *clock_; }
    QtPortLister& systemPorts() { return systemPorts_; }
    // The demo panel, when it runs.
    const DemoPanel* demo() const { return demoRunning_ ? &demo_ : nullptr; }
    // A line of the traffic file could not be written: the record is incomplete.
    bool recordLost() const { return trafficFile_.failed(); }

private:
    // A port list with no port, when the system's are not wanted.
    class NoPorts final : public link::PortLister {
    public:
        std::optional<std::vector<std::string>> listPorts() override {
            return std::vector<std::string>{};
        }
    };

    ui::Dialogs& dialogs_;
    QtEventLoop loop_;
    QtSerialPort serial_;
    std::unique_ptr<link::SerialPort> wrapper_;
    link::SerialPort* line_ = &serial_;
    QtClock pcClock_;
    ui::Clock* clock_ = &pcClock_;
    QtFileSystem files_;
    QtPortLister systemPorts_;
    NoPorts noPorts_;
    DemoPanel demo_;
    bool demoRunning_ = false;
    std::vector<std::unique_ptr<DemoPortLister>> listed_;
    TrafficFile trafficFile_;
    std::unique_ptr<app::TForm1> form_;
    std::optional<link::TrafficRecorder> record_;
};

} // namespace tarem::qt
