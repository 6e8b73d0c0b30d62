#include "search/device_search.h"

#include "link/register_map.h"

#include <algorithm>

namespace tarem::search {

namespace {

constexpr std::string_view StartCaption = "Start";
constexpr std::string_view StopCaption = "Stop";
constexpr int ProbeIntervalMs = 5;
constexpr std::uint16_t Model16Loops = 22;
constexpr std::uint16_t Model8Loops = 23;

} // namespace

DeviceSearch::DeviceSearch(ui::WindowFrame& frame, link::Link& link,
                           link::ConnectionSettings& connection)
    : frame_(frame), link_(link), connection_(connection) {
    frame_.CustomItem5.onClick = [this](ui::Object& s) { CustomItem5Click(s); };
    for (const DelayItem& d : DelayItems) {
        (frame_.*d.item).onClick = [this](ui::Object& s) { DelayItemClick(s); };
    }
    link_.registerStep(link::mode::Search, [this] { ProbeStep(); });
    link_.registerReadDecoder(
        ProbeKind, [this](const link::Answer& a) { return DecodeProbe(a); }, true);
    // The scan decides itself after a probe that went unanswered; it keeps the port open
    // from probe to probe, and an answer still coming in when the next probe goes out
    // names its own address, so it is decoded all the same.
    using Policy = link::Link::FailurePolicy;
    Policy policy = Policy::Counted(link::linkerror::Search, [this] { ProbeFailed(); });
    policy.keepsPortOpen = true;
    policy.takesLateAnswers = true;
    link_.registerOperation(link::mode::Search, link::mode::Search, std::move(policy),
                            [this](link::EndCause) { restoreWindow(); });
}

void DeviceSearch::DelayItemClick(ui::Object& sender) {
    for (const DelayItem& d : DelayItems) {
        ui::MenuItem& item = frame_.*d.item;
        const bool clicked = &item == &sender;
        item.setChecked(clicked);
        if (clicked) {
            link_.SetSearchDelay(d.delayMs);
        }
    }
}

void DeviceSearch::CustomItem5Click(ui::Object&) {
    if (link_.state.OperationMode == link::mode::Search) {
        // Stop: the probe still awaited ends like a single read.
        link_.EndOperation(link::EndCause::Stopped);
        return;
    }
    // Another operation (the model preset and the factory reset leave the menu usable) is
    // never cut short, or the register it was about to write would never be written; an
    // answer still awaited is handled first.
    if (!link_.IdleOnly() || link_.DeferIfBusy([this](ui::Object& s) { CustomItem5Click(s); })) {
        return;
    }
    start();
}

void DeviceSearch::start() {
    frame_.TePageControl1.setEnabled(false);
    frame_.CustomItem1.setEnabled(false);
    frame_.CustomItem2.setEnabled(false);
    link_.SetDeviceAddress(0);
    found_.clear();
    holdForAnswer_ = false;
    waitedHere_ = false;
    // An upgrade may have left its own range on the shared bar.
    frame_.TeProgressBar1.setRange(1, LastAddress);
    frame_.TeProgressBar1.setPosition(0);
    frame_.TeProgressBar1.setVisible(true);
    frame_.CustomItem5.setCaption(std::string(StopCaption));
    link_.StartOperation(link::mode::Search, ProbeIntervalMs);
}

void DeviceSearch::ProbeStep() {
    const auto& s = link_.state;
    if (holdForAnswer_) {
        // The answer to this address is still coming in: it is decoded as a probe's when
        // its read ends, or this wait times out and the scan goes on.
        holdForAnswer_ = false;
        waitedHere_ = true;
        link_.AwaitAnswer(ProbeKind, AnswerWaitMs);
        return;
    }
    waitedHere_ = false;
    if (s.DeviceAddress >= LastAddress) {
        // Past the last slave address lie the broadcast (0, after the wrap) and addresses
        // no panel takes: the scan never probes them.
        notFound();
        return;
    }
    link_.SetDeviceAddress(static_cast<std::uint8_t>(s.DeviceAddress + 1));
    frame_.TeProgressBar1.setPosition(s.DeviceAddress);
    link_.MarkRequest(link_.SendReadRegisters(link::reg::ModelCode, 1), ProbeKind);
}

std::uint8_t DeviceSearch::DecodeProbe(const link::Answer& answer) {
    const auto& s = link_.state;
    const std::uint16_t value = answer.word(0);
    const std::uint8_t address = answer.address;
    // Another kind of device is passed over, and so is an answer that names no slave (the
    // broadcast address, or one past the last): taken, it would make every later request
    // a broadcast or go to no panel. After the last address the next step ends the scan.
    if ((value != Model16Loops && value != Model8Loops) || address < 1 || address > LastAddress) {
        return 0;
    }
    // The answer's own address: a late answer comes while a later address is probed.
    link_.SetDeviceAddress(address);
    const bool scanning = s.OperationMode == link::mode::Search;
    holdForAnswer_ = false;
    link_.log.add(std::string(value == Model16Loops ? FoundModel22 : FoundModel23) +
                  link::FormatZeroPadded(s.DeviceAddress, 3));
    if (std::none_of(found_.begin(), found_.end(),
                     [address](const FoundPanel& p) { return p.address == address; })) {
        found_.push_back({address, value});
    }
    if (scanning && findAll && address < LastAddress) {
        return 0; // the scan goes on with the next address
    }
    if (scanning) {
        link_.EndOperation(link::EndCause::Completed);
    } else {
        // The user stopped the scan before this late answer came.
        connection_.TeSpinEdit1.setValue(s.DeviceAddress);
        if (focusMenuBar) {
            focusMenuBar();
        }
    }
    return 0;
}

void DeviceSearch::ProbeFailed() {
    const auto& s = link_.state;
    // An answer ends by 200 ms of silence, so with a shorter delay every answer is still
    // being read when its probe times out. Probing the next address at once would leave
    // an answer that ends in the 5 ms before that probe with no request kind, and so
    // undecoded (a panel that answers at once, at 200 ms), and the last address has no
    // next probe at all: the answer whose read has begun is waited for, once.
    if (!waitedHere_ && link_.port().readBegun()) {
        holdForAnswer_ = true;
        return;
    }
    if (s.DeviceAddress < LastAddress) {
        return; // the scan goes on with the next address
    }
    notFound();
}

void DeviceSearch::notFound() {
    link_.port().close();
    if (!found_.empty()) {
        // Every panel on the bus has been looked for: the tool talks to the first found.
        link_.SetDeviceAddress(found_.front().address);
        link_.EndOperation(link::EndCause::Completed);
        return;
    }
    link_.SetDeviceAddress(LastAddress);
    link_.log.add(NotFound);
    link_.EndOperation(link::EndCause::Failed);
}

void DeviceSearch::restoreWindow() {
    frame_.TeProgressBar1.setVisible(false);
    frame_.TePageControl1.setEnabled(true);
    frame_.CustomItem1.setEnabled(true);
    frame_.CustomItem2.setEnabled(true);
    frame_.CustomItem5.setCaption(std::string(StartCaption));
    connection_.TeSpinEdit1.setValue(link_.state.DeviceAddress);
    if (focusMenuBar) {
        focusMenuBar();
    }
}

} // namespace tarem::search
