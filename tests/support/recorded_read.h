#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

namespace tarem::test {

// A read a port handed to its receiver, with the time it was handed over.
struct RecordedRead {
    std::int64_t timeMs;
    std::vector<std::uint8_t> bytes;
    bool stale = false;
    bool echoMismatch = false;
    bool operator==(const RecordedRead&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const RecordedRead& r) {
    os << "read of " << r.bytes.size() << " bytes at " << r.timeMs << " ms";
    return os << (r.stale ? ", stale" : "") << (r.echoMismatch ? ", echo mismatch" : "");
}

} // namespace tarem::test
