/*
 * Reports any exception escaping an event handler on standard error instead of letting it end the
 * program.
 */
#include "qt/application.h"

#include <cstdio>
#include <exception>

namespace tarem::qt {

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarem-service: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "tarem-service: unknown failure in an event handler\n");
    }
    // The event counts as not handled once its handler has thrown.
    return false;
}

} // namespace tarem::qt
