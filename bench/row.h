#pragma once

#include <QJsonObject>

#include <string>
#include <vector>

namespace tarem::bench {

// The waits an operation must keep on a pseudo-terminal, where bytes take no line time:
// the first request follows the click after startMs, each exchange lasts exchangeMs (the
// panel's answer delay, the silence that ends the answer, the 5 ms end of the exchange)
// and the next request follows intervalMs later.
struct Schedule {
    double startMs = 0;
    double exchangeMs = 0;
    double intervalMs = 0;
    double totalMs(std::size_t exchanges) const {
        return exchanges == 0 ? startMs
                              : startMs + static_cast<double>(exchanges) * exchangeMs +
                                    static_cast<double>(exchanges - 1) * intervalMs;
    }
};

// One line of the table.
struct Row {
    std::string name;
    std::size_t exchanges = 0;
    double measuredMs = 0;
    double mandatedMs = 0; // 0: no rule applies (another program)
    // What each exchange took beyond its mandated share, median and 95th percentile.
    double overheadMedianMs = 0;
    double overheadP95Ms = 0;
    double cpuMs = 0; // user + system
    // Of cpuMs, the time the serial port spent opening and closing the device.
    double portCpuMs = 0;
    // The time cpuMs was spent over, when it is not measuredMs (a mean spacing).
    double cpuWallMs = 0;
    double peakRssMb = 0;
    // Voluntary context switches per exchange of a process measured apart; -1: not measured.
    double switchesPerExchange = -1;
    std::string target; // what must hold, and whether it does
    bool met = true;
    std::string note;

    double ratio() const { return mandatedMs > 0 ? measuredMs / mandatedMs : 0; }
    double cpuPerExchangeMs() const {
        return exchanges > 0 ? cpuMs / static_cast<double>(exchanges) : 0;
    }
    // Adds a target: the row holds while every one of its targets does; a missed one is
    // marked so in the text.
    void require(const std::string& text, bool holds) {
        target += (target.empty() ? "" : "; ") + text + (holds ? "" : " (missed)");
        met = met && holds;
    }
    // Adds the note of the serial port's share of the CPU time, when it was measured.
    void notePortCpu();
    double cpuPercent() const {
        const double wall = cpuWallMs > 0 ? cpuWallMs : measuredMs;
        return wall > 0 ? 100.0 * cpuMs / wall : 0;
    }
    QJsonObject json() const;
};

// The median and the 95th percentile of these values (0 for none).
double Median(std::vector<double> values);
double Percentile95(std::vector<double> values);

// Prints the table on standard output.
void PrintTable(const std::vector<Row>& rows);

} // namespace tarem::bench
