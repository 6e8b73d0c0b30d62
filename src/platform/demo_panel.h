#pragma once

#include "link/port_lister.h"

#include "platform/simulator_process.h"

#include <QString>

#include <string>

namespace tarem::qt {

// The simulated panel of the demo: tarem-panel-sim as a child process on a new
// pseudo-terminal, stopped when this object goes.
class DemoPanel {
public:
    DemoPanel() = default;
    ~DemoPanel();
    DemoPanel(const DemoPanel&) = delete;
    DemoPanel& operator=(const DemoPanel&) = delete;

    // The simulator beside the tool (or in the build tree's sim folder), or empty.
    static QString findSimulator();

    // Starts the simulator and reads the port it serves; false with the reason in error.
    // The simulated panel enters its bootloader when an upgrade begins, and compares the
    // image it assembles with the sample image written beside it (sampleImagePath()).
    // More simulator options may come from the environment variable
    // TAREM_DEMO_PANEL_OPTIONS, such as "--address 12 --model 23".
    bool start(const QString& program, std::string& error);
    // A packed firmware image for the demo's "Upgrade Firmware", or empty.
    const QString& sampleImagePath() const { return sampleImage_; }
    void stop();
    // The port's name as the serial port takes it ("pts/3" for /dev/pts/3).
    const std::string& portName() const { return portName_; }

private:
    SimulatorProcess process_;
    std::string portName_;
    QString sampleImage_;
};

// The system's port list with the demo panel's port first.
class DemoPortLister final : public link::PortLister {
public:
    DemoPortLister(link::PortLister& system, std::string demoPort)
        : system_(system), demoPort_(std::move(demoPort)) {}

    std::optional<std::vector<std::string>> listPorts() override;

private:
    link::PortLister& system_;
    std::string demoPort_;
};

} // namespace tarem::qt
