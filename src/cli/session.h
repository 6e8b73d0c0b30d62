#pragma once

#include "app/tform1.h"
#include "cli/cli_dialogs.h"
#include "cli/options.h"
#include "cli/outcome.h"
#include "link/traffic_recorder.h"
#include "platform/demo_panel.h"
#include "platform/qt_event_loop.h"
#include "platform/qt_port_lister.h"
#include "platform/qt_serial_port.h"
#include "platform/qt_services.h"
#include "platform/traffic_file.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarem::cli {

// One run of tarem-cli: the window model on the real port and the Qt event loop, set up as
// the options say, driven by one verb until its operation is idle again.
class Session final : private link::Link::ExchangeObserver {
public:
    Session();
    ~Session() override;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Runs the verb and prints its report; returns the exit status.
    int run(const Invocation& call);

    // --- For the verbs ---
    app::TForm1& form() { return *form_; }
    CliDialogs& dialogs() { return dialogs_; }
    // A control of the window model by its name.
    template <typename T> T& control(std::string_view name) {
        return dynamic_cast<T&>(*form_->frame.Form1.find(name));
    }
    // The verb's request is a broadcast, which no panel answers.
    void expectNoAnswer() { answerExpected_ = false; }

private:
    void requestLogged() override {}
    void exchangeEnded() override;

    // Everything before the verb: the demo panel, the traffic file, the window's creation
    // and the options' settings. False with the exit status when the session cannot begin.
    bool begin(const Options& options, int& exitStatus);
    bool idle() const;
    // Runs the event loop until the link is idle, or until an interruption has stopped a
    // watching verb.
    void waitUntilIdle();
    void interrupted();
    // The failing exchanges' result lines on standard error, then the report or the JSON
    // document on standard output.
    void print(const Invocation& call, Outcome outcome, std::span<const std::string> results,
               const Report& report);

    qt::QtEventLoop loop_;
    qt::QtSerialPort port_;
    qt::QtClock clock_;
    qt::QtFileSystem files_;
    qt::QtPortLister systemPorts_;
    CliDialogs dialogs_;
    qt::DemoPanel demo_;
    std::unique_ptr<qt::DemoPortLister> chosenPorts_;
    qt::TrafficFile trafficFile_;
    std::unique_ptr<app::TForm1> form_;
    std::optional<link::TrafficRecorder> fileRecord_;
    std::optional<link::TrafficRecorder> logRecord_;

    bool answerExpected_ = true;
    std::vector<std::string> results_; // the result line of every exchange of the verb
    // While a verb watches: called after every exchange with its result line.
    std::function<void(const std::string&)> onExchange_;
    bool stopping_ = false;
};

} // namespace tarem::cli
