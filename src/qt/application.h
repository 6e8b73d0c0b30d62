#pragma once

#include "platform/guarded_application.h"

#include <QApplication>

namespace tarem::qt {

// The window's application object: an exception that escapes a handler is reported on
// standard error and the event is dropped, instead of ending the program.
using Application = GuardedApplication<QApplication>;

} // namespace tarem::qt
