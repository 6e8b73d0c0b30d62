// tarem-service itself, run as a user runs it: its command line, and a port chosen there.

#include "e2e/panel_process.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/prctl.h>

namespace tarem {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr int RunLimitMs = 60000;

struct ServiceRun {
    int exit = -1;
    std::string out;
    std::string err;
};

// Runs tarem-service in the folder until it ends; killed when it outlasts RunLimitMs, and
// with the test when the test dies first.
ServiceRun runService(const QStringList& arguments, const QString& folder = QDir::tempPath()) {
    QProcess service;
    service.setWorkingDirectory(folder);
    service.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    service.start(QStringLiteral(TAREM_SERVICE_PATH), arguments);
    ServiceRun run;
    if (!service.waitForFinished(RunLimitMs)) {
        ADD_FAILURE() << "tarem-service did not end within " << RunLimitMs << " ms";
        service.kill();
        service.waitForFinished();
        return run;
    }
    run.exit = service.exitStatus() == QProcess::NormalExit ? service.exitCode() : -1;
    run.out = service.readAllStandardOutput().toStdString();
    run.err = service.readAllStandardError().toStdString();
    return run;
}

// The window renders its pages offscreen and exits, after a first status read on the port
// named, where a simulated panel answers.
TEST(ServiceProgram, APortGivenByItsPathIsListedAndChosenAtStart) {
    test::PanelProcess panel;
    ASSERT_FALSE(panel.nodePath().empty()) << "the simulated panel did not start";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Where the system lists no port, the window offers the names in comports.txt; the port
    // given must come before them and be the one chosen.
    QFile ports(folder.filePath(QStringLiteral("comports.txt")));
    ASSERT_TRUE(ports.open(QIODevice::WriteOnly));
    ports.write("ttyS5\n");
    ports.close();
    const QString traffic = folder.filePath(QStringLiteral("traffic.txt"));

    const ServiceRun run =
        runService({"--port", QString::fromStdString(panel.nodePath()), "--traffic-file", traffic,
                    "--screenshot", folder.filePath(QStringLiteral("shots"))},
                   folder.path());

    EXPECT_EQ(run.exit, 0) << run.err;
    QFile record(traffic);
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    const std::string lines = record.readAll().toStdString();
    // The status read first, then the pages' reads: answered on the port given (a loaded
    // machine may let one of them time out).
    EXPECT_THAT(lines, HasSubstr("TX : F7 03 00 00 00 20 50 84 \n"));
    EXPECT_THAT(lines, HasSubstr("RX : F7 03 "));
    EXPECT_THAT(lines, HasSubstr("   : ОК."));
    EXPECT_THAT(lines, Not(HasSubstr("ОШИБКА ОТКРЫТИЯ ПОРТА")));
}

TEST(ServiceProgram, CommandLine) {
    const struct {
        QStringList arguments;
        int exit;
        const char* text; // in the output for exit 0, in the errors otherwise
    } cases[] = {
        {{"--help"}, 0, "--port NAME"},
        {{"--port"}, 2, "tarem-service: --port needs a port name"},
        {{"--port", ""}, 2, "tarem-service: --port needs a port name"},
        {{"--ports", "ttyUSB0"}, 2, "tarem-service: unknown option --ports"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const ServiceRun run = runService(c.arguments);
        EXPECT_EQ(run.exit, c.exit);
        EXPECT_THAT(c.exit == 0 ? run.out : run.err, HasSubstr(c.text));
    }
}

} // namespace
} // namespace tarem
