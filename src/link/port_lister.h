#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarem::link {

// The system list of serial ports.
class PortLister {
public:
    virtual ~PortLister() = default;
    // The port names, or nothing when the system list cannot be read.
    virtual std::optional<std::vector<std::string>> listPorts() = 0;
};

} // namespace tarem::link
