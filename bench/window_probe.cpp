// tarem-bench-window: the tool's window, built as tarem-service builds it, on the port of a
// simulated panel. It says "shown" once the window has been painted for the first time,
// then polls the panel's status for the given time with every widget redrawing as it
// would on a screen (or, with "hidden", with the window hidden, to tell the drawing's share),
// and prints what it measured as one JSON object. tarem-bench runs it under the offscreen
// platform.

#include "app/tform1.h"
#include "bench/timed_port.h"
#include "bench/usage.h"
#include "platform/model_session.h"
#include "qt/application.h"
#include "qt/fonts.h"
#include "qt/main_window.h"
#include "qt/qt_dialogs.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

using Clock = tarem::bench::TimedPort::Clock;

// Ends an event loop once the first paint of any widget is over: the window paints all
// its widgets in one round, and the loop ends when the event loop next runs.
class FirstPaint final : public QObject {
public:
    explicit FirstPaint(QEventLoop& loop) : loop_(loop) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!painted_ && event->type() == QEvent::Paint) {
            painted_ = true;
            QTimer::singleShot(0, &loop_, &QEventLoop::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop& loop_;
    bool painted_ = false;
};

// Counts the paint events each widget receives, by the widget's name (or its class when it
// has none): what the window redraws while it polls.
class PaintCounter final : public QObject {
public:
    QJsonObject counts() const {
        QJsonObject out;
        for (auto it = counts_.begin(); it != counts_.end(); ++it) {
            out.insert(it.key(), it.value());
        }
        return out;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            const QString name = watched->objectName();
            ++counts_[name.isEmpty() ? QString::fromLatin1(watched->metaObject()->className())
                                     : name];
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QMap<QString, int> counts_;
};

void runFor(int ms) {
    QEventLoop events;
    QTimer::singleShot(ms, &events, &QEventLoop::quit);
    events.exec();
}

} // namespace

int main(int argc, char** argv) {
    using namespace tarem;
    if (argc < 3 || argc > 4 || (argc == 4 && std::string(argv[3]) != "hidden")) {
        std::fputs("Usage: tarem-bench-window PORT POLL-SECONDS [hidden]\n", stderr);
        return 2;
    }
    const bool hidden = argc == 4;
    const std::string portPath = argv[1];
    const int pollSeconds = std::stoi(argv[2]);

    qt::Application application(argc, argv);
    qt::Application::setFont(qt::UiFont());
    QEventLoop untilPainted;
    FirstPaint firstPaint(untilPainted);
    application.installEventFilter(&firstPaint);

    qt::QtDialogs dialogs;
    qt::ModelSession model(dialogs);
    bench::TimedPort& port = model.wrapLine<bench::TimedPort>();
    qt::LineOptions line;
    line.port = portPath;
    model.start(line);
    app::TForm1& form = model.form();
    qt::MainWindow window(form);
    dialogs.setParent(&window);
    window.start();
    window.show();

    untilPainted.exec();
    application.removeEventFilter(&firstPaint);
    std::printf("shown %.1f\n", bench::ReadUsage(RUSAGE_SELF).peakRssMb);
    std::fflush(stdout);

    if (hidden) {
        window.hide();
    }
    // The status page is the one shown at start; polling as a technician starts it.
    PaintCounter paints;
    application.installEventFilter(&paints);
    const double cpu0 = bench::ReadUsage(RUSAGE_SELF).cpuMs;
    const double portCpu0 = port.openCloseCpuMs();
    const auto t0 = Clock::now();
    form.status.CB_X0.setChecked(true);
    form.status.BUTT_A1.click();
    runFor(pollSeconds * 1000);
    form.status.BUTT_A1.click(); // "СТОП"
    runFor(500);
    const double wallMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    const double cpu = bench::ReadUsage(RUSAGE_SELF).cpuMs - cpu0;

    QJsonArray writes;
    for (const auto& at : port.writes()) {
        writes.append(std::chrono::duration<double, std::milli>(at - t0).count());
    }
    const QJsonObject result{
        {"writes_ms", writes},
        {"cpu_ms", cpu},
        {"port_open_close_cpu_ms", port.openCloseCpuMs() - portCpu0},
        {"wall_ms", wallMs},
        {"peak_rss_mb", bench::ReadUsage(RUSAGE_SELF).peakRssMb},
        {"paints", paints.counts()},
        {"log_lines", static_cast<qint64>(form.frame.TeMemo1.lines().size())},
    };
    std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
    return 0;
}
