/*
 * Runs another program to its end and measures it, reads what a live process has cost so far, and
 * turns a finished run into a table row. RunChild times the child on the wall clock and takes its
 * CPU time as the change in the kernel's usage for reaped children between a read before the start
 * and a read after the wait. ChildRow copies those times and the ok flag into a Row.
 * ReadProcessCost stands apart: it reads a process's CPU-time clock and sums the context-switch
 * counts of each of its threads from /proc.
 */
#include "bench/child_process.h"

#include "bench/statistics.h"
#include "bench/usage.h"

#include <QDir>
#include <QProcess>

#include <fstream>
#include <time.h>
#include <utility>

namespace tarem::bench {

ChildRun RunChild(const QString& program, const QStringList& arguments, int stopAfterMs,
                  int finishWithinMs) {
    ChildRun run;
    // The children's usage counts only children already waited for, so the difference is this
    // child's alone when no other child is reaped between the two reads.
    const Usage u0 = ReadUsage(RUSAGE_CHILDREN);
    QProcess p;
    const auto t0 = Clock::now();
    p.start(program, arguments);
    // A program that does not start leaves the defaults: ok false, both times 0, exitCode -1.
    if (!p.waitForStarted(5000)) {
        return run;
    }
    // When the program is still running after stopAfterMs it gets SIGTERM, and the wait below then
    // gives it finishWithinMs to end.
    if (stopAfterMs > 0 && !p.waitForFinished(stopAfterMs)) {
        p.terminate();
    }
    run.ok = p.waitForFinished(finishWithinMs);
    run.wallMs = Ms(Clock::now() - t0);
    const Usage u1 = ReadUsage(RUSAGE_CHILDREN);
    run.cpuMs = u1.cpuMs - u0.cpuMs;
    run.output = p.readAllStandardOutput();
    run.errorOutput = p.readAllStandardError();
    // A program ended by a signal, including the terminate above, is a crash exit to QProcess, so
    // exitCode stays -1 and exitedZero false.
    if (run.ok && p.exitStatus() == QProcess::NormalExit) {
        run.exitCode = p.exitCode();
        run.exitedZero = run.exitCode == 0;
    }
    return run;
}

std::optional<ProcessCost> ReadProcessCost(pid_t pid) {
    clockid_t clock{};
    timespec cpu{};
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &cpu) != 0) {
        return std::nullopt;
    }
    ProcessCost cost;
    // For example, 2 s and 500000000 ns give 2500 ms.
    cost.cpuMs = static_cast<double>(cpu.tv_sec) * 1000.0 + static_cast<double>(cpu.tv_nsec) / 1e6;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    const QStringList threads = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // No thread folders means the process is gone, which gives no result rather than zero
    // switches.
    if (threads.isEmpty()) {
        return std::nullopt;
    }
    for (const QString& thread : threads) {
        std::ifstream status(tasks.filePath(thread + QStringLiteral("/status")).toStdString());
        std::string key;
        long value = 0;
        // The keys are whitespace-separated tokens ending in a colon, each followed by its count;
        // every thread's counts are added together.
        while (status >> key) {
            if (key == "voluntary_ctxt_switches:" && status >> value) {
                cost.voluntarySwitches += value;
            } else if (key == "nonvoluntary_ctxt_switches:" && status >> value) {
                cost.involuntarySwitches += value;
            }
        }
    }
    return cost;
}

Row ChildRow(std::string name, const ChildRun& run, std::size_t exchanges) {
    Row row;
    row.name = std::move(name);
    row.exchanges = exchanges;
    row.measuredMs = run.wallMs;
    row.cpuMs = run.cpuMs;
    // The kernel gives the largest of all children reaped so far (the simulators among
    // them), not this one's: left out.
    row.peakRssMb = 0;
    // Only the end in time counts here; the exit status is not looked at.
    row.met = run.ok;
    if (!run.ok) {
        row.note = "the program did not run to its end";
    }
    return row;
}

} // namespace tarem::bench
