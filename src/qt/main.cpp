// tarem-service: the service tool's window.

#include "app/tform1.h"
#include "doc/help_page.h"
#include "platform/model_session.h"
#include "qt/application.h"
#include "qt/fonts.h"
#include "qt/main_window.h"
#include "qt/qt_dialogs.h"
#include "qt/screenshots.h"

#include <QTimer>

#include <tarem_version.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Printed for --help and after every option error, and turned into the manual page by --print-man.
constexpr const char* Usage =
    R"(Usage: tarem-service [--port NAME] [--demo] [--local-echo] [--traffic-file FILE]
                     [--screenshot DIR]

The window of the TAREM-16I service tool: it watches the panel's state, sends its control
commands, programs its parameters, loops and extinguishing outputs, sets its clock,
downloads its event archive, finds it on the bus and loads new firmware, over MODBUS-RTU
on a serial port.

Options:
  --port NAME          start on the serial port NAME, listed first under Connection -> Port:
                       a system name (ttyUSB0) or the path of any serial device, a
                       pseudo-terminal included (/dev/serial/by-id/..., /dev/pts/3)
  --demo               start a simulated panel (tarem-panel-sim) on a pseudo-terminal and
                       select its port (unless --port names another), to try the tool
                       without a panel
  --local-echo         the adapter hears its own transmission (a 2-wire RS-485 adapter):
                       the echo of each request is taken off before its answer is read
  --traffic-file FILE  append every request and answer of the session to FILE, each line
                       with the date and time, written at once (to send in a field problem)
  --screenshot DIR     render every page to DIR/<n>-<page>.png without a display, then exit
                       (after a first status read when a panel is on the line: --demo or
                       --port)
  --help               show this text
  --version            show the program's version

Exit status: 0 when the window is closed or the pages are rendered; 1 when no display is
available or a page cannot be rendered; 2 for a bad option or a traffic file that cannot
be opened.
)";

// An option that is absent leaves its field false or empty, so an absent value stays distinct from
// an empty one.
struct Options {
    bool demo = false;
    bool localEcho = false;
    std::optional<std::string> port;
    std::optional<std::string> screenshotDir;
    std::optional<std::string> trafficFile;
};

// Returns the options when every argument is valid. Otherwise it returns nullopt with exitCode
// set: 0 after --version, --print-man or --help has printed its text, and 2 after an error
// message. Parsing stops at the first such argument, so "--help --bogus" prints the help and exits
// with 0. A repeated option keeps its last value. --print-man is taken only as the sole argument;
// anywhere else it is an unknown option.
std::optional<Options> parse(int argc, char** argv, int& exitCode) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--demo") {
            options.demo = true;
        } else if (arg == "--local-echo") {
            options.localEcho = true;
        } else if (arg == "--port") {
            // --port rejects both a missing name and an empty one. --screenshot and --traffic-file
            // only check that a value follows.
            if (i + 1 == argc || *argv[i + 1] == '\0') {
                std::fprintf(stderr, "tarem-service: --port needs a port name\n\n%s", Usage);
                exitCode = 2;
                return std::nullopt;
            }
            options.port = argv[++i];
        } else if (arg == "--screenshot") {
            if (i + 1 == argc) {
                std::fprintf(stderr, "tarem-service: --screenshot needs a folder\n\n%s", Usage);
                exitCode = 2;
                return std::nullopt;
            }
            options.screenshotDir = argv[++i];
        } else if (arg == "--traffic-file") {
            if (i + 1 == argc) {
                std::fprintf(stderr, "tarem-service: --traffic-file needs a file\n\n%s", Usage);
                exitCode = 2;
                return std::nullopt;
            }
            options.trafficFile = argv[++i];
        } else if (arg == "--version") {
            std::puts("tarem-service " TAREM_VERSION);
            exitCode = 0;
            return std::nullopt;
        } else if (arg == "--print-man" && argc == 2) {
            // The build writes the manual page with this hidden option.
            std::fputs(tarem::doc::ManPage({"tarem-service",
                                            "service tool for the TAREM-16I alarm "
                                            "control panel",
                                            TAREM_VERSION},
                                           Usage)
                           .c_str(),
                       stdout);
            exitCode = 0;
            return std::nullopt;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(Usage, stdout);
            exitCode = 0;
            return std::nullopt;
        } else {
            std::fprintf(stderr, "tarem-service: unknown option %s\n\n%s", argv[i], Usage);
            exitCode = 2;
            return std::nullopt;
        }
    }
    return options;
}

// QT_QPA_PLATFORM counts as soon as it is set, even when empty. DISPLAY and WAYLAND_DISPLAY count
// only when they are not empty.
bool displayAvailable() {
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char** argv) {
    using namespace tarem;
    int exitCode = 0;
    const auto options = parse(argc, argv, exitCode);
    if (!options) {
        return exitCode;
    }
    if (options->screenshotDir) {
        // Must happen before the Application is built, as Qt picks its platform from this variable
        // then. It overwrites any value the user set.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else if (!displayAvailable()) {
        std::fputs("tarem-service: no display is available (neither DISPLAY nor "
                   "WAYLAND_DISPLAY is set).\n"
                   "To see the tool without a display, render its pages to PNG files:\n"
                   "  tarem-service --demo --screenshot DIR\n",
                   stderr);
        return 1;
    }

    // Built only after parsing and the display check, so --help, --version and option errors work
    // with no display at all.
    qt::Application application(argc, argv);
    qt::Application::setFont(qt::UiFont());
    qt::Application::setApplicationVersion(QStringLiteral(TAREM_VERSION));
    // The desktop matches the window to its installed entry, and so to its icon.
    qt::Application::setDesktopFileName(QStringLiteral("tarem-service"));

    // Locals are destroyed in reverse order. The window therefore goes before the model's form it
    // binds to, and the model goes before the dialogs it was given.
    qt::QtDialogs dialogs;
    qt::ModelSession model(dialogs);
    qt::LineOptions line;
    line.port = options->port;
    line.demo = options->demo;
    line.localEcho = options->localEcho;
    line.trafficFile = options->trafficFile;
    // A traffic file that cannot be opened stops the program before any window appears. The demo's
    // failures only warn.
    const qt::ModelSession::Start started = model.start(line);
    switch (started.problem) {
    case qt::ModelSession::Problem::None:
        break;
    case qt::ModelSession::Problem::TrafficFile:
        std::fprintf(stderr, "tarem-service: %s\n", started.message.c_str());
        return 2;
    case qt::ModelSession::Problem::DemoMissing:
    case qt::ModelSession::Problem::DemoFailed:
        // The window is useful without the demo panel: it starts all the same.
        std::fprintf(stderr, "tarem-service: %s; starting without it\n", started.message.c_str());
        break;
    }
    if (model.demo() != nullptr && !model.demo()->sampleImagePath().isEmpty()) {
        std::fprintf(stderr, "tarem-service: a firmware image for \"Upgrade Firmware\": %s\n",
                     qPrintable(model.demo()->sampleImagePath()));
    }
    app::TForm1& form = model.form();
    qt::MainWindow window(form);
    // The dialogs get the window as their parent only now, once it exists.
    dialogs.setParent(&window);
    // start runs before show, while the window may have no handle and its decoration height reads
    // 0. The window refits itself on its Show, Move and activation events.
    window.start();
    window.show();

    if (options->screenshotDir) {
        // A zero-delay timer runs once the event loop has started, after the shown window's first
        // events. The lambda captures locals by reference, and they live until exec returns. "A
        // panel is on the line" means a demo panel was started or a port was named.
        QTimer::singleShot(0, &window, [&] {
            std::string error;
            const bool saved =
                qt::SaveScreenshots(window, form, QString::fromStdString(*options->screenshotDir),
                                    model.demo() != nullptr || options->port.has_value(), error);
            if (!saved) {
                std::fprintf(stderr, "tarem-service: %s\n", error.c_str());
            }
            qt::Application::exit(saved ? 0 : 1);
        });
    }
    // Returns the code passed to exit by the screenshot step, or 0 when the window is closed.
    return qt::Application::exec();
}
