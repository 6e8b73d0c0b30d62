#pragma once

#include "app/tform1.h"
#include "cli/options.h"
#include "cli/outcome.h"
#include "link/traffic_recorder.h"
#include "ui/event_loop.h"
#include "ui/preset_dialogs.h"
#include "ui/services.h"
#include "ui/timer.h"

#include <QJsonArray>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarem::cli {

// Where a run's text goes: standard output and standard error in the program, strings in
// a test.
class Terminal {
public:
    virtual ~Terminal() = default;
    virtual void out(std::string_view text) = 0;
    virtual void err(std::string_view text) = 0;
    // Standard error is a terminal: the progress of a long verb is shown there.
    virtual bool errIsTerminal() const { return false; }
};

// How a run waits for the link: the program's event loop runs until it is woken.
class Waiter {
public:
    virtual ~Waiter() = default;
    virtual void wait() = 0;
    virtual void wake() = 0;
};

// What a run works with, made by the program around it: the window model and its event
// loop, the files and the dialogs the model was built with, and where the text goes.
struct Surroundings {
    app::TForm1& form;
    ui::EventLoop& loop;
    ui::FileSystem& files;
    ui::PresetDialogs& dialogs;
    // The PC's clock, as the model has it.
    const ui::Clock& clock;
    Waiter& waiter;
    Terminal& terminal;
    // A line of the traffic file was lost: the record the technician asked for is
    // incomplete.
    std::function<bool()> recordLost = [] { return false; };
    // A file of the program's own where a verb writes what goes to standard output ("-"
    // for its FILE); empty when there is none.
    std::string standardOutputFile;
};

// One run of tarem-cli: one verb driving the window model until its operation is idle
// again, on whatever event loop the model runs on.
class Session final : private link::Link::ExchangeObserver {
public:
    explicit Session(Surroundings surroundings);
    ~Session() override;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Sets the options as the technician sets them in the window, runs the verb and prints
    // its report; returns the exit status.
    int run(const Invocation& call);
    // Ctrl+C or SIGTERM: a watching verb stops polling; another verb's operation is stopped
    // as the window's stop button stops it, or ends after its exchange.
    void interrupt();

    // --- For the verbs ---
    app::TForm1& form() { return s_.form; }
    ui::PresetDialogs& dialogs() { return s_.dialogs; }
    // The files the verbs name, read and written with the bytes of their names as given.
    ui::FileSystem& files() { return s_.files; }
    const ui::Clock& clock() const { return s_.clock; }
    // The file a verb's FILE names: "-" is standard output, written through a file of the
    // program's own and copied out when the verb ends.
    std::string path(const std::string& file) const;
    // A control of the window model by its name.
    template <typename T> T& control(std::string_view name) {
        return dynamic_cast<T&>(*s_.form.frame.Form1.find(name));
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
    // Ctrl+C or SIGTERM came: a verb that writes step by step stops before its next write.
    bool stopRequested() const { return stopping_; }
    // A write the verb made and its result: printed whatever the outcome, and listed under
    // "writes" in the JSON document.
    void note(std::string line, QJsonObject json);
    // "restore: 3 of 12 written" on standard error while the verb works step by step, when
    // standard error is a terminal; nothing otherwise.
    void progress(int done, int total, std::string_view what);
    // What the verb found while it ran, for its report: the verb's own state between its
    // start and its report lives here, for this run only.
    Report& found() { return found_; }

private:
    void requestLogged() override {}
    void exchangeEnded(const link::ExchangeResult& result) override;
    void operationEnded(std::uint8_t code, link::EndCause cause) override;
    void linkIdle() override;

    // The options as the technician would set them in the window, and the traffic log on
    // standard error for --log.
    void applyOptions(const Options& options);
    int runVerb(const Invocation& call);
    // Runs the event loop until the link says it is idle, or until an interruption has
    // stopped a watching verb. Nothing polls: the link's idle event ends the wait.
    void waitUntilIdle();
    void stopWatching();
    void stopVerb();
    // "search: 37 of 247" on standard error while a long verb runs, when standard error is
    // a terminal: the window's progress bars.
    void showProgress(const Verb& verb);
    // The failing exchanges' result lines on standard error, then the report or the JSON
    // document on standard output (on standard error when standard output carries the
    // verb's file).
    void print(const Invocation& call, Outcome outcome, std::span<const std::string> failures,
               const Report& report);
    void printLine(bool toErr, const std::string& line);
    void showProgressLine(const std::string& text);
    // The verb's file written to standard output: false when it could not be read back.
    bool copyOut();
    // The verb's outcome, made a local failure when the traffic file lost a line: the record
    // the technician asked for is incomplete.
    Outcome withRecord(Outcome outcome) const;
    // The failing exchanges' result lines, or for a verb that judges its own end, the
    // message lines it ended with.
    std::vector<std::string> failures(const Verb& verb, Outcome outcome) const;

    Surroundings s_;
    std::optional<link::TrafficRecorder> logRecord_;
    const Invocation* call_ = nullptr;
    // The verb writes its file to standard output: the report goes to standard error.
    bool fileToOut_ = false;

    bool answerExpected_ = true;
    std::vector<std::string> results_; // the result line of every exchange of the verb
    std::vector<Outcome> outcomes_;    // and how each ended
    std::optional<link::EndCause> operationEnd_;
    // While a verb watches: called after every exchange with its outcome and result line.
    std::function<void(Outcome, const std::string&)> onExchange_;
    bool waiting_ = false;
    bool stopping_ = false;
    // A watching verb goes on polling after its port failed: polling starts again a second
    // later, so a USB adapter pulled and plugged back in resumes by itself.
    static constexpr int WatchRetryMs = 1000;
    bool watching_ = false;
    // The verb was interrupted by a signal (its exit status is then InterruptedExit).
    bool interrupted_ = false;
    bool progressShown_ = false;
    // The progress bars this run watches, unsubscribed when it ends: the model outlives it.
    std::vector<std::pair<ui::ProgressBar*, ui::Notifier::Id>> progressWatch_;
    bool restartWanted_ = false;
    ui::Timer restart_;
    std::optional<std::string> refusal_;
    std::vector<std::string> noteLines_;
    QJsonArray noteJson_;
    Report found_;
};

} // namespace tarem::cli
