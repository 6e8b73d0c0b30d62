// tarem-panel-sim: a simulated panel on a pseudo-terminal or a serial device.
#include "doc/help_page.h"
#include "sim/options.h"
#include "sim/panel_server.h"
#include "sim/panel_simulator.h"
#include "sim/posix_event_loop.h"
#include "sim/sample_archive.h"
#include "sim/stop_signals.h"
#include "sim/tty.h"

#include <tarem_version.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

using namespace tarem::sim;

namespace {

// Builds the panel's DateTime from the local time. tm_mon counts from 0, so it gets 1 added, and
// tm_year counts from 1900, so % 100 leaves the last two digits of the year for the years
// 2000..2099.
DateTime localNow() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
    return DateTime{tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_mday, tm.tm_mon + 1, tm.tm_year % 100};
}

// Sets the address, rate and model first, then the clock, so that the default archive start comes
// from the same now. With --archive 30 and no --archive-start, the first record is dated 60 * 30 =
// 1800 seconds before now.
void setUp(PanelSimulator& panel, const Options& o) {
    panel.setAddress(o.address);
    panel.setBaudRate(o.baud);
    panel.setModel(o.model);
    const DateTime now = localNow();
    panel.setClock(now.hour, now.minute, now.second, now.day, now.month, now.year2, 0);
    // Unless told when they began, the sample events end about now.
    fillSampleArchive(panel, o.archive,
                      o.archiveStart.value_or(fromSeconds(toSeconds(now) - 60LL * o.archive)));
    // Entering the bootloader fills the flash and EEPROM buffers with FF. The sample archive and
    // the clock set above are left as they are.
    if (o.bootloader) {
        panel.enterBootloader();
    }
    panel.setEnterBootloaderOnUpgrade(o.autoBootloader);
    panel.setBootloaderTrailingByte(o.bootTrailingByte);
    panel.setBootloaderSilent(o.bootSilent);
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--print-man") {
        // The build writes the manual page with this hidden option.
        std::fputs(tarem::doc::ManPage({"tarem-panel-sim",
                                        "a simulated TAREM-16I panel on a "
                                        "pseudo-terminal or a serial device",
                                        TAREM_VERSION},
                                       HelpText)
                       .c_str(),
                   stdout);
        return 0;
    }
    std::string error;
    const auto options = parseOptions(args, error);
    // Exit status 2 is kept for a bad option, as the help text promises, and the help follows the
    // reason.
    if (!options) {
        std::fprintf(stderr, "tarem-panel-sim: %s\n\n%s", error.c_str(), HelpText);
        return 2;
    }
    if (options->help) {
        std::fputs(HelpText, stdout);
        return 0;
    }
    if (options->version) {
        std::puts("tarem-panel-sim " TAREM_VERSION);
        return 0;
    }
    PanelSimulator panel;
    setUp(panel, *options);

    PosixEventLoop loop;
    // A negative descriptor means the stop signals could not be installed. Otherwise watching it
    // lets SIGINT or SIGTERM end loop.run() below.
    const int stopFd = installStopSignals();
    if (stopFd < 0) {
        std::perror("tarem-panel-sim: signals");
        return 1;
    }
    loop.watch(stopFd, [&loop] { loop.quit(); });

    int portFd = -1;
    int slaveFd = -1;
    std::string path;
    if (options->device) {
        path = *options->device;
        if (!openSerialDevice(path, panel.baudRate(), portFd, error)) {
            std::fprintf(stderr, "tarem-panel-sim: %s\n", error.c_str());
            return 1;
        }
    } else {
        // On a pseudo-terminal the slave end is kept open for the whole run and closed only after
        // the loop.
        PseudoTerminal pty;
        if (!openPseudoTerminal(panel.baudRate(), pty, error)) {
            std::fprintf(stderr, "tarem-panel-sim: %s\n", error.c_str());
            return 1;
        }
        portFd = pty.master;
        slaveFd = pty.slave;
        path = pty.path;
    }
    // The port path is the first line on standard output, and it is flushed at once so a parent
    // process can read it before any request comes.
    std::printf("%s\n", path.c_str());
    std::fflush(stdout);

    bool failed = false;
    {
        // The server lives in this inner scope so that its destructor unwatches portFd and cancels
        // any frame timer before the descriptor is closed. Only a serial device (device set) lets
        // the line follow the panel's baud register.
        PanelServer server(loop, panel, portFd,
                           ServerSettings{options->turnaroundMs, options->fault,
                                          options->faultEvery, options->device.has_value(),
                                          options->verbose, options->imageOut, options->expectImage,
                                          options->echo});
        loop.run();
        failed = server.failed();
    }
    ::close(portFd);
    if (slaveFd >= 0) {
        ::close(slaveFd);
    }
    ::close(stopFd);
    // failed is set only when the server saw the port fail, which gives status 1. A stop signal
    // alone gives 0.
    return failed ? 1 : 0;
}
