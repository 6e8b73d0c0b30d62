#pragma once

#include "link/answer.h"
#include "link/exchange_result.h"
#include "link/link_state.h"
#include "link/serial_port.h"
#include "link/traffic_log.h"
#include "ui/event_loop.h"
#include "ui/timer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tarem::link {

// What size a read's answer must have to reach its decoder. Any other answer, and one
// shorter or longer than its own byte count, ends like a failed exchange, with
// "НЕВЕРНЫЙ ОТВЕТ.".
struct AnswerSize {
    enum class Rule {
        Registers,     // a byte count of twice the quantity asked for
        Records,       // a whole number, not none, of records of recordSize bytes
        DecoderJudges, // any count: the decoder refuses a wrong one with its own line
    };
    Rule rule = Rule::Registers;
    std::size_t recordSize = 0;
};

// The link to the panel: the exchange state, the three timers, the senders, reception,
// the dispatcher and the operation sequencer. It knows no page: pages register their
// decoders (by request kind), their sequencer steps and end routines (by operation code)
// and their failure handlers (by error code).
class Link final : private SerialPort::Receiver {
public:
    // A function-3 decoder returns the byte that may replace RequestKind; 255 suppresses
    // the closing "ОК." line and counts as a refused answer.
    using ReadDecoder = std::function<std::uint8_t(const Answer&)>;
    using WriteDecoder = std::function<void(const Answer&)>;
    using Action = std::function<void()>;
    using EndCause = link::EndCause;
    using EndRoutine = std::function<void(EndCause)>;

    // What the link does when an exchange of an operation fails (no answer, a bad CRC, a
    // wrong answer), and how the operation uses the port. Each operation registers its own.
    struct FailurePolicy {
        enum class OnFailure {
            End,        // the operation ends (EndCause::Failed)
            NextStep,   // the failed request is passed over: the next step follows
            OwnHandler, // `handler` counts the failure and decides; the link writes no line
        };
        OnFailure onFailure = OnFailure::End;
        // The code ReportLinkError passes on to `handler`.
        std::uint8_t errorCode = 0;
        Action handler;
        // The port stays open between the operation's exchanges.
        bool keepsPortOpen = false;
        // An answer whose read began before its request was written is still decoded: the
        // operation's decoder tells from the answer itself whose answer it is.
        bool takesLateAnswers = false;

        // A failed request is passed over.
        static FailurePolicy PassOver() {
            FailurePolicy p;
            p.onFailure = OnFailure::NextStep;
            return p;
        }
        // The operation counts its failures with `handler`, called for ReportLinkError(code).
        static FailurePolicy Counted(std::uint8_t code, Action handler) {
            FailurePolicy p;
            p.onFailure = OnFailure::OwnHandler;
            p.errorCode = code;
            p.handler = std::move(handler);
            return p;
        }
    };

    // Told of every exchange as the traffic log shows it, so that it can be recorded
    // beside the pane, which holds only the current exchange, and of how each exchange and
    // operation ended, as values.
    class ExchangeObserver {
    public:
        virtual ~ExchangeObserver() = default;
        // A request's lines and the "RX :" placeholder now stand in the traffic log.
        virtual void requestLogged() = 0;
        // The exchange has ended, or its request could not be written: the traffic log
        // holds all of it.
        virtual void exchangeEnded(const ExchangeResult& result) = 0;
        // Something the link noticed on the line beside the exchange's end.
        virtual void lineEvent(LineEvent /*event*/) {}
        // An operation has ended, after its end routine.
        virtual void operationEnded(std::uint8_t /*code*/, EndCause /*cause*/) {}
        // The link has become idle (see Idle()) at the end of one of its timers' ticks.
        virtual void linkIdle() {}
        // A line about the running operation for the record, which the pane does not show
        // (the firmware upgrade's frames have no traffic log lines).
        virtual void noted(std::string_view /*line*/) {}
    };

    Link(ui::EventLoop& loop, SerialPort& port, ui::Memo& trafficLog);
    ~Link() override;
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    LinkState state;
    ui::Timer Timer_Rx;
    ui::Timer Timer_Programm;
    ui::Timer Timer_Wait;
    TrafficLog log;

    SerialPort& port() { return port_; }
    ui::EventLoop& loop() { return loop_; }

    // Whether every wait for an answer is lengthened (the status page's check box).
    std::function<bool()> ExtendedWait;

    // Idle: no operation runs, no answer is awaited, no step is due and no user action
    // waits for its replay. The one definition the front ends, the benchmark and the tests
    // wait for.
    bool Idle() const {
        return state.OperationMode == mode::Idle && !Timer_Rx.running() &&
               !Timer_Programm.running() && !Timer_Wait.running();
    }

    // --- Admission classes and the busy guard ---
    bool IdleOnly() const { return state.OperationMode == mode::Idle; }
    bool IdleOrPolling() const {
        return state.OperationMode == mode::Idle || state.OperationMode == mode::Polling;
    }
    bool ControlChange() const {
        return state.OperationMode == mode::Idle && state.ControlUpdateGuard == 0;
    }
    // True when the action has been deferred until the awaited answer has been handled;
    // the caller then ends. Timer_Wait replays it with itself as the sender.
    bool DeferIfBusy(ui::Handler action);

    // --- Senders: each returns false when the port could not be opened or written ---
    // The caller sets RequestKind only after a sender succeeded: a kind left behind by a
    // request that was never written would make the next operation wait for an answer
    // that cannot come. A failed sender also clears ControlUpdateGuard unless an earlier
    // answer is still awaited.
    static std::uint16_t ResponseTimeout(std::uint8_t baudIndex);
    bool SendWriteRegister(std::uint16_t reg, std::uint16_t value);
    bool SendBroadcastWrite(std::uint16_t reg, std::uint16_t value);
    bool SendReadRegisters(std::uint16_t first, std::uint16_t quantity);
    bool SendFrame(std::span<const std::uint8_t> frame, std::uint8_t expectedLength);
    // Marks the request a sender has just tried: RequestKind, and ControlUpdateGuard when
    // its answer will set controls. A request that did not go out marks nothing, so no
    // page can leave a kind or a guard behind for an answer that cannot come. Returns sent.
    bool MarkRequest(bool sent, std::uint8_t requestKind, bool guardsControls = false);
    // A bootloader frame: no traffic log lines, no DelayCBox extra; whatever waits in the
    // port is dropped first, then the frame is written, ReceivedCount := 0, ReadLength := 2
    // and Timer_Rx runs with timeoutMs. On failure it returns false and writes nothing.
    // Every byte that comes until the end of the exchange is part of the frame's answer.
    // The last frame's answer ends by the line's silence instead: nothing follows it that
    // would show a stale acknowledgement taken for it, so it is read whole.
    enum class AnswerEnd { AtAcknowledgement, BySilence };
    bool SendBootloaderFrame(std::span<const std::uint8_t> frame, int timeoutMs,
                             AnswerEnd end = AnswerEnd::AtAcknowledgement);
    // The length of the bootloader's acknowledgement, 07 A5.
    static constexpr std::uint8_t AcknowledgementLength = 2;

    // --- Reception ---
    void ComPort1RxChar(std::span<const std::uint8_t> bytes);
    void Timer_RxTimer();
    bool CheckResponseCrc();
    void LogReceivedFrame();
    void ReportLinkError(std::uint8_t code);
    // Fast framing's test: the bytes are a whole answer to the outstanding request, with a
    // valid CRC: of its expected length, a read's answer of the length its byte count gives,
    // or a 5-byte exception answer to its function. A bootloader frame's two-byte
    // acknowledgement ends by its read length instead.
    bool AnswerComplete(std::span<const std::uint8_t> bytes) const;

    // --- Dispatcher ---
    void DispatchResponse();
    void registerReadDecoder(std::uint8_t requestKind, ReadDecoder decoder, bool resultReplacesKind,
                             AnswerSize size = {});
    void registerWriteDecoder(std::uint8_t requestKind, WriteDecoder decoder);
    // Asked first for every answer; returns true when it consumed the answer itself.
    // It is given every byte of the answer, as they came.
    using AcknowledgementCheck = std::function<bool(std::span<const std::uint8_t>)>;
    void setAcknowledgementCheck(AcknowledgementCheck check) { ackCheck_ = std::move(check); }

    // Hands a line to every observer for the record, without adding it to the pane.
    void Note(std::string_view line);
    void addObserver(ExchangeObserver& observer);
    void removeObserver(ExchangeObserver& observer);

    // --- Sequencer ---
    void Timer_ProgrammTimer();
    void registerStep(std::uint8_t operationMode, Action step);
    // The routine that undoes what an operation changed in the window, for the codes
    // first..last, and the operation's failure policy. EndOperation runs it for every kind
    // of end.
    void registerOperation(std::uint8_t first, std::uint8_t last, Action end);
    // The same, for an end routine that needs to know why it runs.
    void registerOperation(std::uint8_t first, std::uint8_t last, EndRoutine end);
    void registerOperation(std::uint8_t first, std::uint8_t last, FailurePolicy policy,
                           EndRoutine end);
    // Sets OperationMode, the sequencer's interval, and starts it. A deferred action still
    // waiting from before is dropped (see CancelDeferredAction).
    void StartOperation(std::uint8_t operationMode, int intervalMs);
    // Sets OperationMode for an operation that sends its first request itself, without
    // the sequencer. A deferred action still waiting from before is dropped.
    void BeginOperation(std::uint8_t operationMode);
    // Ends the running operation: OperationMode 0, then its end routine.
    void EndOperation(EndCause cause = EndCause::Completed);
    // The running operation goes on with the step of `operationMode` at the sequencer's
    // next tick.
    void ContinueWith(std::uint8_t operationMode);
    // The running operation's last request has gone out: it takes no more steps, and its
    // window is usable again before the answer comes. Its end routine does not run.
    void StepsDone();
    // How the operation that ran last ended; nullopt before the first.
    std::optional<std::pair<std::uint8_t, EndCause>> LastEnd() const { return lastEnd_; }

    // --- Values the steps read ---
    void SetDeviceAddress(std::uint8_t address) { state.DeviceAddress = address; }
    void SetSearchDelay(std::uint16_t ms) { state.SearchDelay = ms; }
    void SetBaudIndex(std::uint8_t index) { state.BaudIndex = index; }
    void SetPreset(std::uint16_t reg, std::uint16_t value);
    void SetAsptWord(std::size_t index, std::uint16_t word) { state.AsptWords.at(index) = word; }
    // The running operation's count of failures in a row.
    void ResetErrorCount() { state.ErrorCount = 0; }
    std::int32_t CountFailure() { return ++state.ErrorCount; }
    // The request just sent is answered by a frame of `expected` bytes, not by the
    // registers it asks for (a read of archive records); read with the usual margin.
    void SetAnswerLength(std::uint8_t expected);
    // Waits timeoutMs more for the answer to the request of `requestKind` that is still
    // coming in.
    void AwaitAnswer(std::uint8_t requestKind, int timeoutMs);
    // The awaited answer has been taken by the acknowledgement check: nothing is awaited.
    void ClearRequest();
    // Drops a user action that waits for its replay. An action deferred during an operation
    // that has ended since, and refused by the operation started now, would otherwise take
    // the place of the new operation's next step for good: the end of each exchange would
    // start Timer_Wait instead of Timer_Programm, and the operation would never go on.
    void CancelDeferredAction();

private:
    std::size_t readLength() const override { return state.ReadLength; }
    void onReadComplete(const CompletedRead& read) override;
    bool answerComplete(std::span<const std::uint8_t> bytes) const override {
        return AnswerComplete(bytes);
    }

    enum class Failure { Timeout, BadCrc, WrongAnswer, EchoCollision };
    void handleFailedExchange(Failure failure);
    // The running operation's part of a failed exchange; false when the operation's own
    // failure handler has taken it over, which writes no line of the link's own.
    bool failOperation(Failure failure);
    // An answer the running operation cannot use (an exception, another function): a
    // failure of its step for an operation that counts its failures itself; any other
    // operation goes on as after an answer.
    void failOwnOperation();
    // A write counts as answered only by its own echo: the 8 bytes of the request.
    bool answerIsEchoOfRequest() const;
    // A multiple write is answered by its address, function, first register and quantity.
    bool answerRepeatsMultipleWrite() const;
    // A read's answer has the size the request and its decoder call for.
    bool readAnswerFits() const;
    // An answer that is no answer to the request: logged as such, and a failure of the
    // running operation.
    void refuseAnswer();
    void absorbWaitingBytes();
    bool writeRequest(std::span<const std::uint8_t> frame, bool emptyInput, bool closeOnError);
    // Whether a request whose port could not be opened waits for the port instead of
    // failing: inside an operation's step, while another program holds the port, for a
    // second at most.
    bool waitForBusyPort();
    // Takes the step of `code` again after a pause, as it stood before this try.
    void retryStep(std::uint8_t code, std::uint8_t address);
    void startResponseTimer(int timeoutMs, int extendedMs);
    void endOperation(std::uint8_t code, EndCause cause);
    void notifyRequestLogged();

    struct ReadEntry {
        ReadDecoder decoder;
        bool replacesKind = false;
        AnswerSize size;
    };
    struct OperationEntry {
        std::uint8_t first;
        std::uint8_t last;
        FailurePolicy policy;
        EndRoutine end;
    };
    // The running operation's entry; nullptr when idle or unregistered.
    const OperationEntry* runningOperation() const;
    const OperationEntry* operationOf(std::uint8_t code) const;
    // The answer in FrameBuffer, as decoders see it.
    Answer checkedAnswer() const;
    void notifyExchangeEnded(const ExchangeResult& result);
    void notifyLineEvent(LineEvent event);
    // Tells the observers when a tick has left the link idle.
    void afterTick();

    ui::EventLoop& loop_;
    SerialPort& port_;
    std::map<std::uint8_t, ReadEntry> readDecoders_;
    std::map<std::uint8_t, WriteDecoder> writeDecoders_;
    std::map<std::uint8_t, Action> steps_;
    std::vector<OperationEntry> operations_;
    AcknowledgementCheck ackCheck_;
    std::vector<ExchangeObserver*> observers_;
    bool sendFailed_ = false;
    // An operation's step whose port another program held a moment: the step is taken
    // again a little later, for as long as BusyPortRetryMs from the first refusal.
    static constexpr int BusyPortRetryMs = 1000;
    static constexpr int BusyPortPauseMs = 50;
    bool inStep_ = false;
    bool portBusy_ = false;
    std::optional<std::int64_t> busySinceMs_;
    std::optional<int> stepIntervalMs_;
    // The last request written, to compare a write's echo with.
    std::vector<std::uint8_t> lastRequest_;
    std::optional<std::pair<std::uint8_t, EndCause>> lastEnd_;
    // How the exchange now ending ended, as its closing line is written.
    ExchangeResult result_;
    // The exchange's read began with the request itself, and more came: the adapter echoes.
    bool echoHeard_ = false;
    // The adapter's echo of the request differed from it.
    bool echoCollision_ = false;
    // A request is being written to the port.
    bool writing_ = false;
};

} // namespace tarem::link
