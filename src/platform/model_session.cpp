/*
 * Builds the session's window model from the line options. start opens the traffic file first and
 * returns before anything else is built if that fails. A demo panel problem is only recorded in
 * the result, and building goes on. Port listers are stacked so that named ports come first. The
 * form is then built on the chosen line and clock, and the recorder is attached to its link.
 */
#include "platform/model_session.h"

namespace tarem::qt {

ModelSession::ModelSession(ui::Dialogs& dialogs) : dialogs_(dialogs) {}

ModelSession::~ModelSession() {
    // The recorder observes the model's link: it goes first.
    record_.reset();
    form_.reset();
}

ModelSession::Start ModelSession::start(const LineOptions& options) {
    if (options.trafficFile) {
        std::string error;
        if (!trafficFile_.open(*options.trafficFile, error)) {
            return {Problem::TrafficFile,
                    "the traffic file " + *options.trafficFile + " cannot be opened: " + error};
        }
    }
    Start result;
    // The cast gives both branches of the conditional the same pointer type.
    link::PortLister* ports =
        options.listSystemPorts ? static_cast<link::PortLister*>(&systemPorts_) : &noPorts_;
    std::optional<std::string> portName = options.port;
    if (options.demo) {
        const QString simulator = DemoPanel::findSimulator();
        std::string error;
        if (simulator.isEmpty()) {
            result = {Problem::DemoMissing,
                      "the demo panel tarem-panel-sim was not found beside the tool"};
        } else if (!demo_.start(simulator, error)) {
            result = {Problem::DemoFailed, "the demo panel did not start: " + error};
        } else {
            demoRunning_ = true;
            listed_.push_back(std::make_unique<DemoPortLister>(*ports, demo_.portName()));
            ports = listed_.back().get();
            // A port named in the options keeps precedence over the demo's port.
            portName = portName.value_or(demo_.portName());
        }
    }
    if (options.port) {
        // The system never lists a pseudo-terminal: the named port is listed all the same.
        listed_.push_back(std::make_unique<DemoPortLister>(*ports, *options.port));
        ports = listed_.back().get();
    }
    if (portName) {
        // The port menu marks the current port, so the chosen one stays in use.
        line_->setPortName(*portName);
    }
    serial_.setFastFrames(options.fastFrames);
    serial_.setLocalEcho(options.localEcho);
    form_ = std::make_unique<app::TForm1>(loop_, *line_,
                                          app::Services{*clock_, dialogs_, files_, *ports});
    if (options.trafficFile) {
        record_.emplace(form_->link, clock_,
                        [this](std::string_view line) { trafficFile_.append(line); });
    }
    return result;
}

} // namespace tarem::qt
