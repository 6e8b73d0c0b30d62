#pragma once

#include <sys/resource.h>

namespace tarem::bench {

// CPU time (user + system) and peak resident memory, from getrusage.
struct Usage {
    double cpuMs = 0;
    double peakRssMb = 0;
};

// For RUSAGE_SELF, or RUSAGE_CHILDREN (the children reaped so far).
inline Usage ReadUsage(int who) {
    rusage ru{};
    getrusage(who, &ru);
    const auto toMs = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0;
    };
    return {toMs(ru.ru_utime) + toMs(ru.ru_stime), static_cast<double>(ru.ru_maxrss) / 1024.0};
}

} // namespace tarem::bench
