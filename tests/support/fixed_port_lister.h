#pragma once

#include "link/port_lister.h"

#include <optional>
#include <string>
#include <vector>

namespace tarem::test {

// The system port list as a test sets it; nothing means the list cannot be read.
class FixedPortLister final : public link::PortLister {
public:
    std::optional<std::vector<std::string>> ports = std::vector<std::string>{"COM1"};

    std::optional<std::vector<std::string>> listPorts() override { return ports; }
};

} // namespace tarem::test
