#include "cli/session.h"

#include "cli/confirm.h"
#include "cli/verbs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSocketNotifier>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace tarem::cli {

namespace {

// The window model is built for a screen tall enough for it: there is no screen.
constexpr int NoScreenHeight = INT_MAX / 2;

// SIGINT and SIGTERM reach the event loop through this pair of sockets.
int signalSockets[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalSockets[0], &byte, 1);
}

// Calls `stop` on the event loop when SIGINT or SIGTERM comes; nullptr when the signals
// cannot be caught (they then end the program as usual).
std::unique_ptr<QSocketNotifier> onStopSignal(std::function<void()> stop) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalSockets) != 0) {
        return nullptr;
    }
    auto notifier = std::make_unique<QSocketNotifier>(signalSockets[1], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [stop = std::move(stop)] {
        char byte = 0;
        [[maybe_unused]] const auto n = ::read(signalSockets[1], &byte, 1);
        stop();
    });
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    return notifier;
}

void printLine(std::FILE* stream, const std::string& line) {
    std::fputs(line.c_str(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

} // namespace

Session::Session() = default;

Session::~Session() {
    if (form_) {
        form_->link.removeObserver(*this);
    }
}

bool Session::begin(const Options& options, bool listsPorts, int& exitStatus) {
    exitStatus = UsageExit;
    std::optional<std::string> portName = options.port;
    if (!portName && !options.demo && !listsPorts) {
        // No port is taken by chance: the first system port is rarely the panel's.
        std::string ports;
        for (const std::string& name :
             systemPorts_.listPorts().value_or(std::vector<std::string>{})) {
            ports += " " + name;
        }
        std::fprintf(stderr,
                     "tarem-cli: no port given: name the panel's port with --port, or try the "
                     "tool with --demo\nthe serial ports here:%s\n",
                     ports.empty() ? " none" : ports.c_str());
        return false;
    }
    if (options.demo) {
        std::string error;
        const QString simulator = qt::DemoPanel::findSimulator();
        if (simulator.isEmpty()) {
            std::fputs("tarem-cli: the demo panel tarem-panel-sim was not found beside the tool\n",
                       stderr);
            return false;
        }
        if (!demo_.start(simulator, error)) {
            std::fprintf(stderr, "tarem-cli: the demo panel did not start: %s\n", error.c_str());
            return false;
        }
        portName = demo_.portName();
    }
    if (options.trafficFile) {
        std::string error;
        if (!trafficFile_.open(*options.trafficFile, error)) {
            std::fprintf(stderr, "tarem-cli: the traffic file %s cannot be opened: %s\n",
                         options.trafficFile->c_str(), error.c_str());
            return false;
        }
    }

    link::PortLister* ports = &systemPorts_;
    if (portName) {
        // The port list marks the current port, so the chosen one stays in use.
        port_.setPortName(*portName);
        chosenPorts_ = std::make_unique<qt::DemoPortLister>(
            listsPorts ? static_cast<link::PortLister&>(systemPorts_) : noSystemPorts_, *portName);
        ports = chosenPorts_.get();
    }
    port_.setFastFrames(options.fastFrames);
    port_.setLocalEcho(options.localEcho);
    form_ = std::make_unique<app::TForm1>(loop_, port_,
                                          app::Services{clock_, dialogs_, files_, *ports});
    form_->link.addObserver(*this);
    if (options.trafficFile) {
        fileRecord_.emplace(form_->link, &clock_,
                            [this](std::string_view line) { trafficFile_.append(line); });
    }
    if (options.log) {
        logRecord_.emplace(form_->link, nullptr,
                           [](std::string_view line) { printLine(stderr, std::string(line)); });
    }
    form_->FormCreate(NoScreenHeight);

    // The options as the technician would set them in the window.
    if (options.baudIndex) {
        form_->frame.baudItems().at(*options.baudIndex)->click();
    }
    if (options.address) {
        form_->connection.TeSpinEdit1.setValue(*options.address);
    }
    if (options.extraWait) {
        form_->status.DelayCBox.setChecked(true);
    }
    return true;
}

int Session::run(const Invocation& call) {
    if (!Confirmed(*call.verb, call.args, call.options.yes)) {
        return UsageExit;
    }
    int exitStatus = 0;
    if (!begin(call.options, call.verb->listsPorts, exitStatus)) {
        return exitStatus;
    }
    const Verb& verb = *call.verb;
    const bool watching =
        verb.watchParam >= 0 && call.args.at(static_cast<std::size_t>(verb.watchParam)).value == 1;
    const auto signals = onStopSignal([this, watching, &verb, &call] {
        if (watching) {
            interrupted();
        } else {
            interruptVerb(verb, call.args);
        }
    });
    if (!watching) {
        showProgress(verb);
    }
    watching_ = watching;
    restart_.setSingleShot(true);
    restart_.setInterval(WatchRetryMs);
    QObject::connect(&restart_, &QTimer::timeout, [this] {
        // As the technician starts polling again.
        form_->status.BUTT_A1.click();
        if (form_->link.Idle()) {
            linkIdle();
        }
    });
    Outcome last = Outcome::Ok;
    if (watching) {
        onExchange_ = [&](Outcome outcome, const std::string& result) {
            last = outcome;
            Report report;
            if (last == Outcome::Ok) {
                verb.report(*this, call.args, report);
            }
            std::vector<std::string> failed;
            if (last != Outcome::Ok) {
                failed.push_back(result);
            }
            print(call, withRecord(last), failed, report);
        };
    }

    verb.start(*this, call.args);
    waitUntilIdle();

    if (watching) {
        onExchange_ = nullptr;
        return ExitStatus(withRecord(last));
    }
    if (progressShown_) {
        std::fputc('\n', stderr);
    }
    if (interrupted_) {
        for (const std::string& line : noteLines_) {
            printLine(stdout, line);
        }
        const std::string summary = StoppedSummary(*this, verb, call.args);
        printLine(stderr, "tarem-cli: " + std::string(verb.name) + " stopped" +
                              (summary.empty() ? std::string() : ": " + summary));
        return InterruptedExit;
    }
    if (refusal_) {
        for (const std::string& line : noteLines_) {
            printLine(stdout, line);
        }
        printLine(stderr, "tarem-cli: " + *refusal_);
        return UsageExit;
    }
    const Outcome worst = worstExchange();
    const Outcome outcome = verb.judge ? verb.judge(*this, call.args, worst) : worst;
    Report report;
    if (outcome == Outcome::Ok) {
        verb.report(*this, call.args, report);
    }
    print(call, withRecord(outcome), failures(verb, outcome), report);
    return ExitStatus(withRecord(outcome));
}

Outcome Session::withRecord(Outcome outcome) const {
    return trafficFile_.failed() ? std::max(outcome, Outcome::LocalFailure) : outcome;
}

bool Session::settle() {
    waitUntilIdle();
    return !refusal_ && !stopping_ && worstExchange() == Outcome::Ok;
}

void Session::refuse(std::string reason) {
    if (!refusal_) {
        refusal_ = std::move(reason);
    }
}

void Session::note(std::string line, QJsonObject json) {
    noteLines_.push_back(std::move(line));
    noteJson_.append(std::move(json));
}

std::vector<std::string> Session::failures(const Verb& verb, Outcome outcome) const {
    std::vector<std::string> lines;
    if (verb.judge) {
        // The operation's closing message, as the traffic log shows it.
        if (outcome != Outcome::Ok) {
            lines = link::MessageLines(form_->link.log.memo().lines());
        }
        return lines;
    }
    for (std::size_t i = 0; i < results_.size(); ++i) {
        if (outcomes_[i] != Outcome::Ok) {
            lines.push_back(results_[i]);
        }
    }
    return lines;
}

void Session::exchangeEnded(const link::ExchangeResult& result) {
    std::string line = ResultLine(form_->link.log.memo().lines(), result);
    const Outcome outcome = OutcomeOf(result, answerExpected_);
    if (onExchange_) {
        // A watching verb reports each exchange by itself.
        results_.clear();
        outcomes_.clear();
    }
    results_.push_back(line);
    outcomes_.push_back(outcome);
    if (onExchange_) {
        onExchange_(outcome, line);
    }
}

void Session::operationEnded(std::uint8_t, link::EndCause cause) {
    operationEnd_ = cause;
    restartWanted_ = watching_ && !stopping_ && cause == link::EndCause::PortFailure;
}

void Session::linkIdle() {
    if (restartWanted_) {
        restartWanted_ = false;
        restart_.start();
        return;
    }
    if (waiting_ != nullptr) {
        waiting_->quit();
    }
}

void Session::waitUntilIdle() {
    if (form_->link.Idle()) {
        if (!restartWanted_) {
            return;
        }
        linkIdle(); // a watch whose first poll found no port: it polls again in a second
    }
    QEventLoop events;
    waiting_ = &events;
    events.exec();
    waiting_ = nullptr;
}

void Session::interruptVerb(const Verb& verb, const Args& args) {
    if (stopping_) {
        return;
    }
    switch (InterruptVerb(*this, verb, args)) {
    case Interruption::GoesOn:
        std::fputs("\ntarem-cli: the upgrade goes on: a panel left halfway has no firmware to "
                   "start\n",
                   stderr);
        return;
    case Interruption::Stopped:
    case Interruption::AtNextEnd:
        break;
    }
    stopping_ = true;
    interrupted_ = true;
    if (form_->link.Idle()) {
        linkIdle();
    }
}

void Session::showProgress(const Verb& verb) {
    if (::isatty(STDERR_FILENO) == 0) {
        return;
    }
    for (ui::ProgressBar* bar : {&form_->frame.TeProgressBar1, &form_->archive.TeProgressBar2}) {
        bar->changed().subscribe([this, bar, name = std::string(verb.name)] {
            if (!bar->visible()) {
                return;
            }
            std::fprintf(stderr, "\r%s: %d of %d   ", name.c_str(), bar->position(),
                         bar->maximum());
            std::fflush(stderr);
            progressShown_ = true;
        });
    }
}

void Session::interrupted() {
    if (stopping_) {
        return;
    }
    stopping_ = true;
    if (restart_.isActive()) {
        // Polling waits to start again after a port failure: there is nothing to stop.
        restart_.stop();
        linkIdle();
        return;
    }
    // As the technician stops polling: the same button again.
    form_->status.BUTT_A1.click();
    // The click ends polling outside the link's ticks: with no answer awaited the link is
    // idle now.
    if (form_->link.Idle()) {
        linkIdle();
    }
}

void Session::print(const Invocation& call, Outcome outcome, std::span<const std::string> failures,
                    const Report& report) {
    for (const std::string& f : failures) {
        printLine(stderr, f);
    }
    if (call.options.json) {
        QJsonObject doc = report.json;
        doc.insert("verb", QString::fromUtf8(call.verb->name.data(),
                                             static_cast<qsizetype>(call.verb->name.size())));
        doc.insert("ok", outcome == Outcome::Ok);
        doc.insert("exit", ExitStatus(outcome));
        QJsonArray lines;
        for (const std::string& f : failures) {
            lines.append(QString::fromStdString(f));
        }
        doc.insert("errors", lines);
        if (!noteJson_.isEmpty()) {
            doc.insert("writes", noteJson_);
        }
        const auto format = onExchange_ ? QJsonDocument::Compact : QJsonDocument::Indented;
        std::fputs(QJsonDocument(doc).toJson(format).constData(), stdout);
        if (format == QJsonDocument::Compact) {
            std::fputc('\n', stdout);
        }
        std::fflush(stdout);
        return;
    }
    for (const std::string& line : noteLines_) {
        printLine(stdout, line);
    }
    for (const std::string& line : report.lines) {
        printLine(stdout, line);
    }
}

} // namespace tarem::cli
