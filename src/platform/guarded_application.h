#pragma once

#include <QCoreApplication>

#include <cstdio>
#include <exception>

namespace tarem::qt {

// The application object of either front end: an exception that escapes a handler is
// reported on standard error and the event is dropped, instead of ending the program.
template <typename Base> class GuardedApplication final : public Base {
public:
    using Base::Base;

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return Base::notify(receiver, event);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                         e.what());
        } catch (...) {
            std::fprintf(stderr, "%s: unknown failure in an event handler\n",
                         qPrintable(QCoreApplication::applicationName()));
        }
        return false;
    }
};

} // namespace tarem::qt
