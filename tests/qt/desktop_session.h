#pragma once

#include <string>
#include <sys/types.h>

namespace tarem::test {

// A private X display with a window manager, to show the window as a desktop shows it: Xvfb
// on a display number it finds free, one screen of the given size, and openbox on it. Both are
// children of the test: killed and reaped when this object goes, and killed by the kernel when
// the test dies first.
class DesktopSession {
public:
    DesktopSession(int width, int height);
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // ":N" once the X server accepts clients; empty when it did not start, with the reason
    // in error().
    const std::string& display() const { return display_; }
    const std::string& error() const { return error_; }

private:
    pid_t server_ = -1;
    pid_t manager_ = -1;
    std::string folder_;
    std::string display_;
    std::string error_;
};

} // namespace tarem::test
