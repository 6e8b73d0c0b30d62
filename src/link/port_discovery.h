#pragma once

#include "link/link.h"
#include "link/port_lister.h"
#include "ui/services.h"
#include "ui/window_frame.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarem::link {

namespace msg {
inline constexpr std::string_view PortListDenied =
    "   : РЕЕСТР - ОШИБКА ДОСТУПА К СПИСКУ COM-ПОРТОВ.";
inline constexpr std::string_view PortListFromFile =
    "   : ЗАПРОС СПИСКА ИЗ ФАЙЛА \"COMPORTS.TXT\".....";
inline constexpr std::string_view PortFileOk = "   : OK."; // Latin O and K
// The file name begins with the Cyrillic С; the error text and a dot follow.
inline constexpr std::string_view PortFileError = "   : ФАЙЛ \"СOMPORTS.TXT\": - ";
} // namespace msg

inline constexpr const char* PortFileName = "comports.txt";

// The "Connection" menu: the "Port" submenu built from the system list of serial ports
// (or from "comports.txt" when that list cannot be read), the port selection, and the
// local baud rate chosen under "BaudRate".
class PortDiscovery {
public:
    static constexpr std::size_t MaxPortItems = 32;
    static constexpr std::size_t MaxFileLines = 10;
    static constexpr std::string_view DefaultPort = "COM1";

    // Attaches the port selection and the eight baud-rate handlers to the menu.
    PortDiscovery(ui::WindowFrame& frame, Link& link, PortLister& lister, ui::FileSystem& files);
    PortDiscovery(const PortDiscovery&) = delete;
    PortDiscovery& operator=(const PortDiscovery&) = delete;

    // Rebuilds the "Port" submenu and marks the item of the current port.
    void DiscoverPorts();
    // The click of a port item: the port of its caption becomes the current port.
    void My(ui::Object& sender);
    // The click of a baud-rate item (BR_1200Click .. BR_57600Click by index).
    void BaudRateClick(std::uint8_t baudIndex);
    void UncheckBaudItems();
    // Checks the item of the index alone, shows its rate in panel 1 and sets the port's
    // rate; BaudIndex is the caller's to set.
    void ApplyLocalBaudRate(std::uint8_t baudIndex);

private:
    void addPortItem(const std::string& caption);
    // Adds an item for each of the first MaxFileLines lines of the file and marks one;
    // false, with the error logged, when the file cannot be read.
    bool addItemsFromFile(bool clearLogOnError);
    void markCurrentPort();

    ui::WindowFrame& frame_;
    Link& link_;
    PortLister& lister_;
    ui::FileSystem& files_;
};

} // namespace tarem::link
