// The main() of test programs that need a Qt application: widgets render offscreen unless
// the caller chose a platform, and Qt gets a private runtime folder when none is set.

#include <QApplication>
#include <QByteArray>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    std::string runtimeDir;
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tarem-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) { // mkdtemp makes it 0700
            runtimeDir = pattern;
            qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtimeDir));
        }
    }
    int result = 0;
    {
        QApplication application(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    if (!runtimeDir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(runtimeDir, ignored);
    }
    return result;
}
