#pragma once

#include "link/port_lister.h"

namespace tarem::qt {

// The system list of serial ports from Qt's serial port info (on Linux ttyS*, ttyUSB*,
// ttyACM* and the like), by port name.
class QtPortLister final : public link::PortLister {
public:
    std::optional<std::vector<std::string>> listPorts() override;
};

} // namespace tarem::qt
