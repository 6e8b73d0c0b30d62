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

// Longer than any device name a system gives (a file name has at most 255 bytes).
constexpr std::size_t MaxPortNameBytes = 255;

// Whether the bytes are well-formed UTF-8, so that a menu can show them as they are.
bool isUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t length = c < 0x80            ? 1
                                   : (c >> 5U) == 0x6  ? 2
                                   : (c >> 4U) == 0xE  ? 3
                                   : (c >> 3U) == 0x1E ? 4
                                                       : 0;
        if (length == 0 || (length > 1 && c < 0xC2) || i + length > s.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) >> 6U) != 0x2) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

// A line of the port file that can name a port: not empty, not overlong, no control
// characters, text the menu can show.
bool isPortName(std::string_view line) {
    const auto control = [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c < 0x20 || c == 0x7F;
    };
    return !line.empty() && line.size() <= MaxPortNameBytes &&
           std::none_of(line.begin(), line.end(), control) && isUtf8(line);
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
    // Far more than MaxFileLines names take; a larger file is no port list.
    constexpr std::size_t MaxFileBytes = 64 * 1024;
    const ui::FileContents file = files_.readFile(PortFileName, MaxFileBytes);
    if (!file.bytes) {
        if (clearLogOnError) {
            link_.log.memo().clear();
        }
        link_.log.setBlue();
        link_.log.add(std::string(msg::PortFileError) + file.error + ".");
        return false;
    }
    const auto lines = splitLines(*file.bytes, MaxFileLines);
    bool reported = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // A damaged or foreign file must not fill the menu with names no port can have.
        if (isPortName(lines[i])) {
            addPortItem(lines[i]);
        } else {
            // Like the file's own error, shown on a fresh log when the file is read silently,
            // so that each press on the menu bar does not add the lines again.
            if (clearLogOnError && !reported) {
                link_.log.memo().clear();
            }
            reported = true;
            link_.log.setBlue();
            link_.log.add(std::string(msg::PortFileError) + "строка " + std::to_string(i + 1) +
                          " не является именем порта.");
        }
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
