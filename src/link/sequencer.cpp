/*
 * Runs multi-step operations on Timer_Programm: each tick looks up the step registered for
 * state.OperationMode and runs it. Operations are registered as ranges of mode codes, each with a
 * failure policy and an end routine; runningOperation finds the range holding the current mode. A
 * step that meets a busy port is retried after BusyPortPauseMs, with its mode and address
 * restored. The normal interval is kept in stepIntervalMs_ and put back on the next tick or at the
 * end.
 */
#include "link/link.h"

#include <algorithm>

namespace tarem::link {

void Link::Timer_ProgrammTimer() {
    Timer_Programm.stop();
    // Puts back the interval saved by retryStep, so the short busy pause lasts one tick only.
    if (stepIntervalMs_) {
        Timer_Programm.setInterval(*stepIntervalMs_);
        stepIntervalMs_.reset();
    }
    const std::uint8_t code = state.OperationMode;
    const auto it = steps_.find(code);
    // A mode with no registered step does nothing, and the timer stays stopped.
    if (it == steps_.end()) {
        return;
    }
    // Captured before the step runs, because the step may move the address on as it sends.
    const std::uint8_t address = state.DeviceAddress;
    sendFailed_ = false;
    portBusy_ = false;
    // While set, waitForBusyPort may report a busy port as worth retrying instead of as a failure.
    inStep_ = true;
    it->second();
    inStep_ = false;
    if (portBusy_) {
        retryStep(code, address);
        return;
    }
    // Clearing it restarts the BusyPortRetryMs window the next time the port is busy.
    busySinceMs_.reset();
    // A step whose request could not be written has no end of exchange to continue
    // from: end the operation so that the window is usable again.
    if (sendFailed_) {
        sendFailed_ = false;
        endOperation(code, EndCause::PortFailure);
    }
}

void Link::retryStep(std::uint8_t code, std::uint8_t address) {
    portBusy_ = false;
    // A step moves its operation on (the next code, the next address) as it sends; its
    // request did not go out, so it is taken again from where it stood.
    state.OperationMode = code;
    state.DeviceAddress = address;
    // Only the first retry saves the interval; a later retry would otherwise save BusyPortPauseMs.
    if (!stepIntervalMs_) {
        stepIntervalMs_ = Timer_Programm.interval();
    }
    Timer_Programm.setInterval(BusyPortPauseMs);
    Timer_Programm.start();
}

void Link::registerStep(std::uint8_t operationMode, Action step) {
    steps_[operationMode] = std::move(step);
}

void Link::registerOperation(std::uint8_t first, std::uint8_t last, Action end) {
    // Adapts a plain action by ignoring the cause; an empty action is skipped.
    registerOperation(first, last, [end = std::move(end)](EndCause) {
        if (end) {
            end();
        }
    });
}

void Link::registerOperation(std::uint8_t first, std::uint8_t last, EndRoutine end) {
    registerOperation(first, last, FailurePolicy{}, std::move(end));
}

void Link::registerOperation(std::uint8_t first, std::uint8_t last, FailurePolicy policy,
                             EndRoutine end) {
    // Ranges are not checked for overlap: operationOf returns the first registered range that
    // holds a code.
    operations_.push_back(OperationEntry{first, last, std::move(policy), std::move(end)});
}

const Link::OperationEntry* Link::operationOf(std::uint8_t code) const {
    const auto it = std::find_if(operations_.begin(), operations_.end(), [code](const auto& op) {
        return code >= op.first && code <= op.last;
    });
    return it != operations_.end() ? &*it : nullptr;
}

const Link::OperationEntry* Link::runningOperation() const {
    // Idle is never looked up, so an operation whose range includes it is not reported while idle.
    return state.OperationMode == mode::Idle ? nullptr : operationOf(state.OperationMode);
}

void Link::ContinueWith(std::uint8_t operationMode) {
    state.OperationMode = operationMode;
}

void Link::StepsDone() {
    state.OperationMode = mode::Idle;
}

void Link::CancelDeferredAction() {
    Timer_Wait.stop();
    state.ActionDeferred = 0;
}

void Link::StartOperation(std::uint8_t operationMode, int intervalMs) {
    CancelDeferredAction();
    busySinceMs_.reset();
    stepIntervalMs_.reset();
    state.OperationMode = operationMode;
    Timer_Programm.setInterval(intervalMs);
    Timer_Programm.start();
}

void Link::BeginOperation(std::uint8_t operationMode) {
    CancelDeferredAction();
    busySinceMs_.reset();
    stepIntervalMs_.reset();
    state.OperationMode = operationMode;
}

void Link::EndOperation(EndCause cause) {
    endOperation(state.OperationMode, cause);
}

void Link::endOperation(std::uint8_t code, EndCause cause) {
    // Set before the end routine and the observers run, so they see the link idle.
    state.OperationMode = mode::Idle;
    busySinceMs_.reset();
    if (stepIntervalMs_) {
        Timer_Programm.setInterval(*stepIntervalMs_);
        stepIntervalMs_.reset();
    }
    lastEnd_ = std::make_pair(code, cause);
    if (const OperationEntry* op = operationOf(code); op != nullptr && op->end) {
        op->end(cause);
    }
    for (ExchangeObserver* o : observers_) {
        o->operationEnded(code, cause);
    }
}

} // namespace tarem::link
