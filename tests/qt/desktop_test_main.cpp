// The main() of the window's tests on a desktop: a private X display of the size given in
// TAREM_DESKTOP_SCREEN ("1366x768") with a window manager, then a Qt application on it.

#include "desktop_session.h"

#include <QApplication>
#include <QByteArray>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    int width = 0;
    int height = 0;
    const QByteArray size = qgetenv("TAREM_DESKTOP_SCREEN");
    if (std::sscanf(size.constData(), "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
        std::fprintf(stderr, "TAREM_DESKTOP_SCREEN must give the screen as WIDTHxHEIGHT\n");
        return 2;
    }
    std::string runtimeDir =
        (std::filesystem::temp_directory_path() / "tarem-desktop-XXXXXX").string();
    if (::mkdtemp(runtimeDir.data()) == nullptr) { // mkdtemp makes it 0700
        std::perror("mkdtemp");
        return 2;
    }
    int result = 1;
    {
        tarem::test::DesktopSession desktop(width, height);
        if (desktop.display().empty()) {
            std::fprintf(stderr, "no desktop for the test: %s\n", desktop.error().c_str());
        } else {
            qputenv("QT_QPA_PLATFORM", "xcb");
            qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtimeDir));
            // The window's tests wait for the window manager's frame.
            qputenv("TAREM_WINDOW_MANAGER", "openbox");
            QApplication application(argc, argv);
            result = RUN_ALL_TESTS();
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(runtimeDir, ignored);
    return result;
}
