/*
 * Runs one verb on the window model, as a technician would: it sets the controls, starts the verb,
 * and blocks in waitUntilIdle until the link reports it is idle. As the link's observer it records
 * each exchange's result line and outcome and the operation's end cause. It can also restart a
 * watch's polling after a port failure. Once the verb is done, runVerb judges the exit status and
 * prints failures, notes and the verb's report as text or JSON. A watching verb prints after every
 * exchange instead, and interrupt stops a verb or a watch from the signal handler's callback.
 */
#include "cli/session.h"

#include "cli/verbs.h"

#include <QJsonDocument>

#include <algorithm>
#include <cstdio>

namespace tarem::cli {

namespace {

// Far more than any file a verb writes to standard output (a full archive is some 100 KB).
constexpr std::size_t MaxOutputFile = 64 * 1024 * 1024;

} // namespace

// restart_ ticks WatchRetryMs after start and is stopped on its first tick, so each start gives
// one retry of polling.
Session::Session(Surroundings surroundings)
    : s_(std::move(surroundings)), restart_("WatchRestart", s_.loop, WatchRetryMs) {
    s_.form.link.addObserver(*this);
    restart_.setOnTick([this](ui::Object&) {
        restart_.stop();
        // As the technician starts polling again.
        s_.form.status.BUTT_A1.click();
        // When the click left the link idle at once, no idle event will come, so linkIdle is
        // called here.
        if (s_.form.link.Idle()) {
            linkIdle();
        }
    });
}

// Drops every subscription and the observer, so no callback that captures this is called after the
// Session is gone.
Session::~Session() {
    for (const auto& [bar, id] : progressWatch_) {
        bar->changed().unsubscribe(id);
    }
    s_.form.link.removeObserver(*this);
}

// StandardOutputName means the temporary file only when one exists; any other name is used as
// given.
std::string Session::path(const std::string& file) const {
    return file == StandardOutputName && !s_.standardOutputFile.empty() ? s_.standardOutputFile
                                                                        : file;
}

// Each option is applied through the control a technician would use; with --log every traffic-log
// line is printed on standard error.
void Session::applyOptions(const Options& options) {
    app::TForm1& form = s_.form;
    if (options.log) {
        logRecord_.emplace(form.link, nullptr,
                           [this](std::string_view line) { printLine(true, std::string(line)); });
    }
    if (options.baudIndex) {
        // at() throws for an index outside the items; the parser refuses an unknown rate before
        // this.
        form.frame.baudItems().at(*options.baudIndex)->click();
    }
    if (options.address) {
        form.connection.TeSpinEdit1.setValue(*options.address);
    }
    if (options.extraWait) {
        form.status.DelayCBox.setChecked(true);
    }
}

int Session::run(const Invocation& call) {
    // call_ is set only while the verb runs, so interrupt and progress do nothing before or after.
    call_ = &call;
    const int status = runVerb(call);
    call_ = nullptr;
    return status;
}

int Session::runVerb(const Invocation& call) {
    applyOptions(call.options);
    const Verb& verb = *call.verb;
    // When the verb's file goes to standard output, the text report goes to standard error so that
    // standard output holds only the file.
    fileToOut_ = !s_.standardOutputFile.empty() && WritesToStandardOutput(verb, call.args);
    // A watch is a verb with a watch parameter whose value is 1.
    watching_ =
        verb.watchParam >= 0 && call.args.at(static_cast<std::size_t>(verb.watchParam)).value == 1;
    if (!watching_) {
        showProgress(verb);
    }
    Outcome last = Outcome::Ok;
    if (watching_) {
        // Captures last by reference; it is cleared before runVerb returns.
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

    if (watching_) {
        onExchange_ = nullptr;
        // A watch's status is that of its last exchange.
        return ExitStatus(withRecord(last));
    }
    if (progressShown_) {
        // Ends the line that progress lines rewrote in place.
        s_.terminal.err("\n");
    }
    // Copied even when interrupted, so a partial file still reaches standard output.
    const bool copied = !fileToOut_ || copyOut();
    // An interruption wins over a refusal and over every exchange's outcome: status 130.
    if (interrupted_) {
        for (const std::string& line : noteLines_) {
            printLine(fileToOut_, line);
        }
        const std::string summary = StoppedSummary(*this, verb, call.args);
        printLine(true, "tarem-cli: " + std::string(verb.name) + " stopped" +
                            (summary.empty() ? std::string() : ": " + summary));
        return InterruptedExit;
    }
    if (refusal_) {
        for (const std::string& line : noteLines_) {
            printLine(fileToOut_, line);
        }
        printLine(true, "tarem-cli: " + *refusal_);
        return UsageExit;
    }
    const Outcome worst = worstExchange();
    // A verb with a judge decides its own outcome from the worst exchange.
    Outcome outcome = verb.judge ? verb.judge(*this, call.args, worst) : worst;
    if (!copied) {
        printLine(true, "tarem-cli: what was written could not be copied to standard output");
        outcome = std::max(outcome, Outcome::LocalFailure);
    }
    Report report;
    // The verb's report is built only for an Ok outcome.
    if (outcome == Outcome::Ok) {
        verb.report(*this, call.args, report);
    }
    print(call, withRecord(outcome), failures(verb, outcome), report);
    return ExitStatus(withRecord(outcome));
}

bool Session::copyOut() {
    const ui::FileContents file = s_.files.readFile(s_.standardOutputFile, MaxOutputFile);
    if (!file.bytes) {
        // Nothing was written (the verb was refused or failed before its file began).
        return s_.files.kind(s_.standardOutputFile) == ui::FileKind::Absent;
    }
    s_.terminal.out(
        std::string_view(reinterpret_cast<const char*>(file.bytes->data()), file.bytes->size()));
    return true;
}

Outcome Session::withRecord(Outcome outcome) const {
    // A lost traffic record raises any outcome to LocalFailure.
    return s_.recordLost() ? std::max(outcome, Outcome::LocalFailure) : outcome;
}

// Waits for the link, then says whether a verb may go on: no refusal, no stop, and every exchange
// Ok.
bool Session::settle() {
    waitUntilIdle();
    return !refusal_ && !stopping_ && worstExchange() == Outcome::Ok;
}

void Session::refuse(std::string reason) {
    // Only the first reason is kept.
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
    // A verb with a judge shows the traffic log's closing message lines, not the result of each
    // exchange.
    if (verb.judge) {
        // The operation's closing message, as the traffic log shows it.
        if (outcome != Outcome::Ok) {
            lines = link::MessageLines(s_.form.link.log.memo().lines());
        }
        return lines;
    }
    // results_ and outcomes_ are parallel: entry i of each belongs to the same exchange.
    for (std::size_t i = 0; i < results_.size(); ++i) {
        if (outcomes_[i] != Outcome::Ok) {
            lines.push_back(results_[i]);
        }
    }
    return lines;
}

void Session::exchangeEnded(const link::ExchangeResult& result) {
    std::string line = ResultLine(s_.form.link.log.memo().lines(), result);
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
    // Only a port failure during a watch that is not being stopped asks for a restart.
    restartWanted_ = watching_ && !stopping_ && cause == link::EndCause::PortFailure;
}

void Session::linkIdle() {
    // A pending restart starts the timer and keeps the waiter waiting.
    if (restartWanted_) {
        restartWanted_ = false;
        restart_.start();
        return;
    }
    if (waiting_) {
        s_.waiter.wake();
    }
}

void Session::waitUntilIdle() {
    // An idle link returns at once: QtWaiter ignores a wake outside wait, so no idle event may be
    // waited for here.
    if (s_.form.link.Idle()) {
        if (!restartWanted_) {
            return;
        }
        linkIdle(); // a watch whose first poll found no port: it polls again in a second
    }
    waiting_ = true;
    s_.waiter.wait();
    waiting_ = false;
}

void Session::interrupt() {
    // A second Ctrl+C while stopping is ignored.
    if (call_ == nullptr || stopping_) {
        return;
    }
    if (watching_) {
        stopWatching();
    } else {
        stopVerb();
    }
}

void Session::stopVerb() {
    switch (InterruptVerb(*this, *call_->verb, call_->args)) {
    // The verb goes on; stopping_ stays unset, so a later Ctrl+C asks again.
    case Interruption::GoesOn:
        s_.terminal.err("\ntarem-cli: the upgrade goes on: a panel left halfway has no firmware "
                        "to start\n");
        return;
    case Interruption::Stopped:
    case Interruption::AtNextEnd:
        break;
    }
    stopping_ = true;
    interrupted_ = true;
    // An idle link will send no event, so the waiter is woken here; otherwise the end of the
    // current exchange wakes it.
    if (s_.form.link.Idle()) {
        linkIdle();
    }
}

void Session::stopWatching() {
    stopping_ = true;
    if (restart_.running()) {
        // Polling waits to start again after a port failure: there is nothing to stop.
        restart_.stop();
        linkIdle();
        return;
    }
    // As the technician stops polling: the same button again.
    s_.form.status.BUTT_A1.click();
    // The click ends polling outside the link's ticks: with no answer awaited the link is
    // idle now.
    if (s_.form.link.Idle()) {
        linkIdle();
    }
}

void Session::showProgress(const Verb& verb) {
    // No progress lines when standard error is not a terminal.
    if (!s_.terminal.errIsTerminal()) {
        return;
    }
    app::TForm1& form = s_.form;
    for (ui::ProgressBar* bar : {&form.frame.TeProgressBar1, &form.archive.TeProgressBar2}) {
        const auto id = bar->changed().subscribe([this, bar, name = std::string(verb.name)] {
            // A hidden bar's changes show nothing.
            if (!bar->visible()) {
                return;
            }
            showProgressLine(name + ": " + std::to_string(bar->position()) + " of " +
                             std::to_string(bar->maximum()));
        });
        progressWatch_.emplace_back(bar, id);
    }
}

void Session::progress(int done, int total, std::string_view what) {
    if (call_ != nullptr && s_.terminal.errIsTerminal()) {
        showProgressLine(std::string(call_->verb->name) + ": " + std::to_string(done) + " of " +
                         std::to_string(total) + " " + std::string(what));
    }
}

void Session::showProgressLine(const std::string& text) {
    // The line is written over in place; the blanks wipe the end of a longer one before it.
    s_.terminal.err("\r" + text + "   ");
    progressShown_ = true;
}

void Session::printLine(bool toErr, const std::string& line) {
    const std::string text = line + '\n';
    if (toErr) {
        s_.terminal.err(text);
    } else {
        s_.terminal.out(text);
    }
}

void Session::print(const Invocation& call, Outcome outcome, std::span<const std::string> failures,
                    const Report& report) {
    // Failure lines always go to standard error, even with --json.
    for (const std::string& f : failures) {
        printLine(true, f);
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
        // A watch prints one compact JSON line for each exchange; any other verb prints one
        // indented document.
        const auto format = onExchange_ ? QJsonDocument::Compact : QJsonDocument::Indented;
        const QByteArray json = QJsonDocument(doc).toJson(format);
        std::string text(json.constData(), static_cast<std::size_t>(json.size()));
        if (format == QJsonDocument::Compact) {
            text += '\n';
        }
        // JSON goes to standard error when standard output carries the verb's file.
        if (fileToOut_) {
            s_.terminal.err(text);
        } else {
            s_.terminal.out(text);
        }
        return;
    }
    for (const std::string& line : noteLines_) {
        printLine(fileToOut_, line);
    }
    for (const std::string& line : report.lines) {
        printLine(fileToOut_, line);
    }
}

} // namespace tarem::cli
