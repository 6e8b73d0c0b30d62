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

#include <QEventLoop>
#include <QJsonArray>
#include <QTimer>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarem::cli {

// A port list with no port: the system's ports when the verb needs none of them.
class NoPortLister final : public link::PortLister {
public:
    std::optional<std::vector<std::string>> listPorts() override {
        return std::vector<std::string>{};
    }
};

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
    // The files the verbs name, read and written with the bytes of their names as given.
    qt::QtFileSystem& files() { return files_; }
    // A control of the window model by its name.
    template <typename T> T& control(std::string_view name) {
        return dynamic_cast<T&>(*form_->frame.Form1.find(name));
    }
    // The verb's request is a broadcast, which no panel answers.
    void expectNoAnswer() { answerExpected_ = false; }
    bool answerExpected() const { return answerExpected_; }
    // Runs the event loop until the operation the verb started is idle again, so that a verb
    // can run several operations one after the other; false once an exchange has failed or
    // the verb has been interrupted.
    bool settle();
    // How the verb's exchanges ended, by the link's values.
    Outcome worstExchange() const { return Worst(outcomes_); }
    // How the verb's operation ended; nullopt when none ended (none began).
    std::optional<link::EndCause> operationEnd() const { return operationEnd_; }
    // The result line of each of the verb's exchanges, for the technician to read.
    std::span<const std::string> results() const { return results_; }
    std::string lastResult() const { return results_.empty() ? std::string{} : results_.back(); }
    // Ends the verb with exit status 2 and the reason on standard error: bad input, or a
    // file that cannot be read or written. Nothing more is sent.
    void refuse(std::string reason);
    bool refused() const { return refusal_.has_value(); }
    // Ctrl+C or SIGTERM came: a verb that writes step by step stops before its next write.
    bool stopRequested() const { return stopping_; }
    // A write the verb made and its result: printed whatever the outcome, and listed under
    // "writes" in the JSON document.
    void note(std::string line, QJsonObject json);
    // What the verb found while it ran, for its report: the verb's own state between its
    // start and its report lives here, for this run only.
    Report& found() { return found_; }

private:
    void requestLogged() override {}
    void exchangeEnded(const link::ExchangeResult& result) override;
    void operationEnded(std::uint8_t code, link::EndCause cause) override;
    void linkIdle() override;

    // Everything before the verb: the demo panel, the traffic file, the window's creation
    // and the options' settings. False with the exit status when the session cannot begin.
    // The system's serial ports are read only when no port is named or the verb lists them:
    // reading them costs more than an exchange.
    bool begin(const Options& options, bool listsPorts, int& exitStatus);
    // Runs the event loop until the link says it is idle, or until an interruption has
    // stopped a watching verb. Nothing polls: the link's idle event ends the wait.
    void waitUntilIdle();
    void interrupted();
    // Ctrl+C during a verb that does not watch: its operation is stopped as the window's
    // stop button stops it, or ends after its exchange; the upgrade goes on.
    void interruptVerb(const Verb& verb, const Args& args);
    // "search: address 37 of 247" on standard error while a long verb runs, when standard
    // error is a terminal: the window's progress bars.
    void showProgress(const Verb& verb);
    // The failing exchanges' result lines on standard error, then the report or the JSON
    // document on standard output.
    void print(const Invocation& call, Outcome outcome, std::span<const std::string> failures,
               const Report& report);
    // The verb's outcome, made a local failure when the traffic file lost a line: the record
    // the technician asked for is incomplete.
    Outcome withRecord(Outcome outcome) const;
    // The failing exchanges' result lines, or for a verb that judges its own end, the
    // message lines it ended with.
    std::vector<std::string> failures(const Verb& verb, Outcome outcome) const;

    qt::QtEventLoop loop_;
    qt::QtSerialPort port_;
    qt::QtClock clock_;
    qt::QtFileSystem files_;
    qt::QtPortLister systemPorts_;
    NoPortLister noSystemPorts_;
    CliDialogs dialogs_;
    qt::DemoPanel demo_;
    std::unique_ptr<qt::DemoPortLister> chosenPorts_;
    qt::TrafficFile trafficFile_;
    std::unique_ptr<app::TForm1> form_;
    std::optional<link::TrafficRecorder> fileRecord_;
    std::optional<link::TrafficRecorder> logRecord_;

    bool answerExpected_ = true;
    std::vector<std::string> results_; // the result line of every exchange of the verb
    std::vector<Outcome> outcomes_;    // and how each ended
    std::optional<link::EndCause> operationEnd_;
    // While a verb watches: called after every exchange with its outcome and result line.
    std::function<void(Outcome, const std::string&)> onExchange_;
    QEventLoop* waiting_ = nullptr;
    bool stopping_ = false;
    // A watching verb goes on polling after its port failed: polling starts again a second
    // later, so a USB adapter pulled and plugged back in resumes by itself.
    static constexpr int WatchRetryMs = 1000;
    bool watching_ = false;
    // The verb was interrupted by a signal (its exit status is then InterruptedExit).
    bool interrupted_ = false;
    bool progressShown_ = false;
    bool restartWanted_ = false;
    QTimer restart_;
    std::optional<std::string> refusal_;
    std::vector<std::string> noteLines_;
    QJsonArray noteJson_;
    Report found_;
};

} // namespace tarem::cli
