#pragma once

#include "link/serial_port.h"

#include <cstdint>
#include <string>

namespace tarem::link {

// How one exchange ended. The traffic log's closing line is written from this value; a
// front end that needs to know the end asks for the value, never for the line.
enum class ExchangeEnd {
    Ok,            // the answer fitted the request and was decoded
    Timeout,       // nothing came in time
    BadCrc,        // bytes came, but no frame with a good CRC
    Exception,     // the panel refused the request: exceptionCode says why
    WrongAnswer,   // a frame that is no answer to the request, or one its decoder refused
    EchoCollision, // the adapter's echo of the request differed from the request
    PortError,     // the request could not be written: portReason says why
};

struct ExchangeResult {
    ExchangeEnd end = ExchangeEnd::Ok;
    std::uint8_t exceptionCode = 0;
    std::string portReason;
    SerialPort::OpenFailure openFailure = SerialPort::OpenFailure::None;
    // Who holds a busy port, when its lock file says.
    std::string portHolder;
};

// What the link noticed on the line beside the exchange's end.
enum class LineEvent {
    StaleAnswerDropped, // a read begun before the request was written: the previous one's
    EchoHeard,          // the read began with the request itself: the adapter echoes
};

// Why an operation ended.
enum class EndCause {
    Completed,   // it ran its course
    Stopped,     // the user stopped it
    Failed,      // the panel did not answer as needed: an exchange failed, or too many did
    FileError,   // a file it writes could not be written
    PortFailure, // a request of the operation could not be written to the port
};

} // namespace tarem::link
