/*
 * Lists the names of the serial ports Qt reports, in Qt's order; the result is always a list,
 * possibly empty.
 */
#include "platform/qt_port_lister.h"

#include <QSerialPortInfo>

namespace tarem::qt {

std::optional<std::vector<std::string>> QtPortLister::listPorts() {
    std::vector<std::string> names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        names.push_back(info.portName().toStdString());
    }
    return names;
}

} // namespace tarem::qt
