#pragma once

#include "bench/row.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <string>
#include <sys/types.h>

namespace tarem::bench {

// Another program run to its end: its wall time and its CPU time from the kernel.
struct ChildRun {
    double wallMs = 0;
    double cpuMs = 0;
    QByteArray output;
    QByteArray errorOutput;
    // Ended within the time given it.
    bool ok = false;
    // Ended by itself (not by a signal) with exit status 0.
    bool exitedZero = false;
    int exitCode = -1;
};

// Runs the program to its end, or terminates it after stopAfterMs when that is not 0; a
// program still running finishWithinMs after that is given up (ok false).
ChildRun RunChild(const QString& program, const QStringList& arguments, int stopAfterMs = 0,
                  int finishWithinMs = 30000);

// What a running process has cost so far, all its threads together: CPU time (user +
// system) from its CPU-time clock, and its voluntary and involuntary context switches from
// /proc.
struct ProcessCost {
    double cpuMs = 0;
    long voluntarySwitches = 0;
    long involuntarySwitches = 0;
};

std::optional<ProcessCost> ReadProcessCost(pid_t pid);

// A row for a program run to its end.
Row ChildRow(std::string name, const ChildRun& run, std::size_t exchanges);

} // namespace tarem::bench
