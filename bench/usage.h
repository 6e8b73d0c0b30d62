#pragma once

#include <sys/resource.h>
#include <time.h>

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

// CPU time (user + system) of the calling thread so far.
inline double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

} // namespace tarem::bench
