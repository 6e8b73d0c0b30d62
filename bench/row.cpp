/*
 * Works out the rows' statistics, prints the table and turns a row into JSON. Median and
 * Percentile95 take the value at the nearest rank of a sorted copy, with no interpolation.
 * notePortCpu adds a note line, separated by a newline, splitting CPU per exchange into the port's
 * open and close and the rest. PrintTable puts each row on one line, with "-" where no rule
 * applies, and prints each note line beneath it.
 */
#include "bench/row.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarem::bench {

namespace {

// The index is round(fraction × (n − 1)): for 5 values the 95th percentile is index round(3.8) =
// 4, the largest. For 4 values the median is index round(1.5) = 2, the upper middle value. An
// empty list gives 0.
double rank(std::vector<double> values, double fraction) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const auto last = static_cast<double>(values.size() - 1);
    const auto index = static_cast<std::size_t>(std::lround(fraction * last));
    return values[index];
}

} // namespace

double Median(std::vector<double> values) {
    return rank(std::move(values), 0.5);
}

double Percentile95(std::vector<double> values) {
    return rank(std::move(values), 0.95);
}

void Row::notePortCpu() {
    // Without port CPU or exchanges there is nothing to split, and the division by exchanges is
    // avoided.
    if (portCpuMs <= 0 || exchanges == 0) {
        return;
    }
    const double perExchange = portCpuMs / static_cast<double>(exchanges);
    char text[160];
    // For example, 30 ms of port CPU and 50 ms in all over 10 exchanges print 3.00 ms and 2.00 ms;
    // the leading newline starts a new note line only when a note is already there.
    std::snprintf(text, sizeof text,
                  "%sCPU per exchange in the serial port's open and close (Qt SerialPort: lock "
                  "file, line set-up) %.2f ms, the rest %.2f ms",
                  note.empty() ? "" : "\n", perExchange, cpuPerExchangeMs() - perExchange);
    note += text;
}

QJsonObject Row::json() const {
    QJsonObject row{
        {"name", QString::fromStdString(name)},
        {"exchanges", static_cast<qint64>(exchanges)},
        {"measured_ms", measuredMs},
        {"mandated_ms", mandatedMs},
        {"ratio", ratio()},
        {"overhead_median_ms", overheadMedianMs},
        {"overhead_p95_ms", overheadP95Ms},
        {"cpu_ms", cpuMs},
        {"cpu_per_exchange_ms", cpuPerExchangeMs()},
        {"port_open_close_cpu_ms", portCpuMs},
        {"cpu_percent", cpuPercent()},
        {"peak_rss_mb", peakRssMb},
        {"target", QString::fromStdString(target)},
        {"target_met", met},
        {"note", QString::fromStdString(note)},
    };
    // -1 marks the count as not measured, so the key is left out rather than written as -1.
    if (switchesPerExchange >= 0) {
        row.insert("voluntary_switches_per_exchange", switchesPerExchange);
    }
    return row;
}

void PrintTable(const std::vector<Row>& rows) {
    // The first line gives the column names and the second their units.
    std::printf("%-34s %5s %10s %10s %6s %7s %7s %8s %6s %6s  %s\n", "measurement", "exch",
                "measured", "mandated", "ratio", "ovh.med", "ovh.p95", "cpu/exch", "cpu%", "rss",
                "target");
    std::printf("%-34s %5s %10s %10s %6s %7s %7s %8s %6s %6s\n", "", "", "ms", "ms", "", "ms", "ms",
                "ms", "", "MB");
    for (const Row& r : rows) {
        // A mandated time of 0 means no rule applies, so both the mandated time and the ratio show
        // "-" rather than 0.
        const std::string mandated =
            r.mandatedMs > 0 ? std::to_string(std::lround(r.mandatedMs)) : "-";
        char ratio[16] = "-";
        if (r.mandatedMs > 0) {
            std::snprintf(ratio, sizeof ratio, "%.3f", r.ratio());
        }
        char rss[16] = "-";
        if (r.peakRssMb > 0) {
            std::snprintf(rss, sizeof rss, "%.1f", r.peakRssMb);
        }
        std::printf("%-34s %5zu %10.0f %10s %6s %7.2f %7.2f %8.3f %6.2f %6s  %s %s\n",
                    r.name.c_str(), r.exchanges, r.measuredMs, mandated.c_str(), ratio,
                    r.overheadMedianMs, r.overheadP95Ms, r.cpuPerExchangeMs(), r.cpuPercent(), rss,
                    r.met ? "ok:" : "MISSED:", r.target.c_str());
        std::size_t start = 0;
        while (start < r.note.size()) {
            // When no newline remains, find gives npos and the min clamps it to the end; a note
            // ending in a newline therefore prints no empty line after it.
            const std::size_t end = std::min(r.note.find('\n', start), r.note.size());
            std::printf("%-34s %s\n", "", r.note.substr(start, end - start).c_str());
            start = end + 1;
        }
    }
    std::fflush(stdout);
}

} // namespace tarem::bench
