#include "link/port_discovery.h"

#include <algorithm>

namespace tarem::link {

namespace {

// The first `limit` lines of a text file, each taken whole without its line end (LF or
// CR LF); a last line without a line end counts too.
std::vector<std::string> splitLines(const std::vector<std::uint8_t>& bytes, std::size_t limit) {
    std::vector<std::string> lines;
    auto begin = bytes.begin();
    while (begin != bytes.end() && lines.size() < limit) {
        const auto end = std::find(begin, bytes.end(), '\n');
        std::string line(begin, end);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(std::move(line));
        begin = end == bytes.end() ? end : end + 1;
    }
    return lines;
}

} // namespace

PortDiscovery::PortDiscovery(ui::WindowFrame& frame, Link& link, PortLister& lister,
                             ui::FileSystem& files)
    : frame_(frame), link_(link), lister_(lister), files_(files) {
    const auto items = frame_.baudItems();
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i]->onClick = [this, i](ui::Object&) { BaudRateClick(static_cast<std::uint8_t>(i)); };
    }
}

void PortDiscovery::DiscoverPorts() {
    const auto ports = lister_.listPorts();
    if (!ports) {
        link_.log.memo().clear();
        link_.log.add(msg::PortListDenied);
        link_.log.add(msg::PortListFromFile);
        frame_.PORT1.clearOwned();
        if (addItemsFromFile(false)) {
            link_.log.add(msg::PortFileOk);
        }
        return;
    }
    frame_.PORT1.clearOwned();
    if (ports->empty()) {
        addItemsFromFile(true);
        return;
    }
    const std::size_t count = std::min(ports->size(), MaxPortItems);
    for (std::size_t i = 0; i < count; ++i) {
        addPortItem((*ports)[i]);
    }
    markCurrentPort();
}

void PortDiscovery::My(ui::Object& sender) {
    for (ui::MenuItem* item : frame_.PORT1.items()) {
        item->setChecked(false);
    }
    const auto* item = dynamic_cast<const ui::MenuItem*>(&sender);
    if (item == nullptr) {
        return;
    }
    link_.port().setPortName(item->caption());
    frame_.StatusBar1.setPanelText(0, item->caption());
}

void PortDiscovery::BaudRateClick(std::uint8_t baudIndex) {
    ApplyLocalBaudRate(baudIndex);
    link_.state.BaudIndex = baudIndex;
}

void PortDiscovery::UncheckBaudItems() {
    for (ui::MenuItem* item : frame_.baudItems()) {
        item->setChecked(false);
    }
}

void PortDiscovery::ApplyLocalBaudRate(std::uint8_t baudIndex) {
    if (baudIndex >= BaudRates.size()) {
        return;
    }
    UncheckBaudItems();
    frame_.baudItems()[baudIndex]->setChecked(true);
    frame_.StatusBar1.setPanelText(1, std::string("BaudRate = ") + BaudTexts[baudIndex]);
    link_.port().setBaudRate(BaudRates[baudIndex]);
}

void PortDiscovery::addPortItem(const std::string& caption) {
    const std::size_t number = frame_.PORT1.items().size() + 1;
    ui::MenuItem& item = frame_.PORT1.addOwned("PortItem" + std::to_string(number), caption);
    item.onClick = [this](ui::Object& sender) { My(sender); };
}

bool PortDiscovery::addItemsFromFile(bool clearLogOnError) {
    std::string error;
    const auto bytes = files_.readFile(PortFileName, error);
    if (!bytes) {
        if (clearLogOnError) {
            link_.log.memo().clear();
        }
        link_.log.setBlue();
        link_.log.add(std::string(msg::PortFileError) + error + ".");
        return false;
    }
    for (const std::string& name : splitLines(*bytes, MaxFileLines)) {
        addPortItem(name);
    }
    if (!frame_.PORT1.items().empty()) {
        markCurrentPort();
    }
    return true;
}

void PortDiscovery::markCurrentPort() {
    const auto& items = frame_.PORT1.items();
    if (items.empty()) {
        return;
    }
    auto byCaption = [&items](std::string_view caption) {
        return std::find_if(items.begin(), items.end(),
                            [caption](const ui::MenuItem* i) { return i->caption() == caption; });
    };
    auto it = byCaption(link_.port().portName());
    if (it == items.end()) {
        it = byCaption(DefaultPort);
    }
    ui::MenuItem& chosen = it == items.end() ? *items.front() : **it;
    chosen.setChecked(true);
    link_.port().setPortName(chosen.caption());
    frame_.StatusBar1.setPanelText(0, chosen.caption());
}

} // namespace tarem::link
