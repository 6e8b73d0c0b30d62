/*
 * Runs a parsed command line: it asks for confirmation, insists on a port, starts the window
 * model, and hands everything to a Session. That Session waits in a nested Qt event loop and is
 * interrupted through a socket pair fed by the signal handlers. When the verb writes to standard
 * output, its file goes to a temporary folder first, and Session copies it out.
 */
#include "cli/program.h"

#include "cli/confirm.h"
#include "cli/session.h"
#include "platform/model_session.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace tarem::cli {

namespace {

// SIGINT and SIGTERM reach the event loop through this pair of sockets.
int signalSockets[2] = {-1, -1};

// Only writes one byte, which a signal handler may do; if the write fails, the result is ignored.
void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalSockets[0], &byte, 1);
}

// Calls `stop` on the event loop when SIGINT or SIGTERM comes; nullptr when the signals
// cannot be caught (they then end the program as usual).
std::unique_ptr<QSocketNotifier> onStopSignal(std::function<void()> stop) {
    // SOCK_CLOEXEC keeps both sockets out of any program started with exec; if the pair cannot be
    // made, the signals keep their default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalSockets) != 0) {
        return nullptr;
    }
    // The notifier watches the read end [1]; onSignal writes to [0].
    auto notifier = std::make_unique<QSocketNotifier>(signalSockets[1], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [stop = std::move(stop)] {
        char byte = 0;
        // Takes one byte for each activation, then calls stop on the event loop's thread, outside
        // the signal handler.
        [[maybe_unused]] const auto n = ::read(signalSockets[1], &byte, 1);
        stop();
    });
    // The handlers are set only after the notifier exists, so every byte they write has a reader.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    return notifier;
}

class StandardStreams final : public Terminal {
public:
    void out(std::string_view text) override { write(stdout, text); }
    void err(std::string_view text) override { write(stderr, text); }
    bool errIsTerminal() const override { return ::isatty(STDERR_FILENO) != 0; }

private:
    // Flushes after every write, so a progress line rewritten with '\r' shows at once and standard
    // output and standard error keep their order.
    static void write(std::FILE* stream, std::string_view text) {
        std::fwrite(text.data(), 1, text.size(), stream);
        std::fflush(stream);
    }
};

class QtWaiter final : public Waiter {
public:
    // A nested event loop runs until wake; events_ points at it only during exec, so a wake before
    // wait does nothing.
    void wait() override {
        QEventLoop events;
        events_ = &events;
        events.exec();
        events_ = nullptr;
    }
    void wake() override {
        if (events_ != nullptr) {
            events_->quit();
        }
    }

private:
    QEventLoop* events_ = nullptr;
};

} // namespace

// Needs a verb: help and version are handled before this is called.
int RunProgram(const Invocation& call) {
    // Without confirmation the program ends with status 2 before any port is touched.
    if (!Confirmed(*call.verb, call.args, call.options.yes)) {
        return UsageExit;
    }
    const Options& options = call.options;
    ui::PresetDialogs dialogs;
    qt::ModelSession model(dialogs);
    // The port check is skipped for the demo and for a verb that lists the ports.
    if (!options.port && !options.demo && !call.verb->listsPorts) {
        // No port is taken by chance: the first system port is rarely the panel's.
        std::string ports;
        for (const std::string& name :
             model.systemPorts().listPorts().value_or(std::vector<std::string>{})) {
            ports += " " + name;
        }
        std::fprintf(stderr,
                     "tarem-cli: no port given: name the panel's port with --port, or try the "
                     "tool with --demo\nthe serial ports here:%s\n",
                     ports.empty() ? " none" : ports.c_str());
        return UsageExit;
    }
    qt::LineOptions line;
    line.port = options.port;
    line.demo = options.demo;
    line.localEcho = options.localEcho;
    line.fastFrames = options.fastFrames;
    line.trafficFile = options.trafficFile;
    // Without a port or the demo, only a verb that lists the ports gets this far.
    line.listSystemPorts = call.verb->listsPorts;
    const qt::ModelSession::Start started = model.start(line);
    if (started.problem != qt::ModelSession::Problem::None) {
        std::fprintf(stderr, "tarem-cli: %s\n", started.message.c_str());
        return UsageExit;
    }
    model.create();

    // The verb writes to the file "out" in this folder; the folder is removed when RunProgram
    // returns.
    std::optional<QTemporaryDir> scratch;
    std::string standardOutputFile;
    if (WritesToStandardOutput(*call.verb, call.args)) {
        scratch.emplace();
        if (!scratch->isValid()) {
            std::fprintf(stderr, "tarem-cli: no temporary folder for standard output: %s\n",
                         qPrintable(scratch->errorString()));
            return UsageExit;
        }
        standardOutputFile = scratch->filePath(QStringLiteral("out")).toStdString();
    }
    StandardStreams streams;
    QtWaiter waiter;
    Session session({model.form(), model.loop(), model.files(), dialogs, model.clock(), waiter,
                     streams, [&model] { return model.recordLost(); }, standardOutputFile});
    // The notifier lives until the verb's status is returned; it is null when the signals are not
    // caught.
    const auto signals = onStopSignal([&session] { session.interrupt(); });
    return session.run(call);
}

} // namespace tarem::cli
