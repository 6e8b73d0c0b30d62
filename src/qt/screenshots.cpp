/*
 * Saves one picture per page of the form's page control. After each page switch it waits for the
 * link to go idle, so the page's exchange can finish before the page is drawn. WaitUntil runs a
 * nested event loop polled by a timer, so timers and I/O are still served while it waits.
 * renderWindow stacks the menu bar over the content widget in one pixmap, sized from the widgets'
 * current sizes, so the window must already be laid out.
 */
#include "qt/screenshots.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

namespace tarem::qt {

namespace {

// Each wait for the link gives up after 3 s. The return value of WaitUntil is ignored, so the page
// is saved even if the link never went idle.
constexpr int ExchangeTimeoutMs = 3000;
constexpr int PollMs = 10;

QPixmap renderWindow(MainWindow& window) {
    QMenuBar* menu = window.menuBar();
    QWidget* content = window.content();
    // The width is the content's alone. Example: a 30 px menu bar over a 600 px high content
    // widget gives a picture 630 px high.
    QPixmap shot(content->width(), menu->height() + content->height());
    // The pixmap starts with undefined pixels, so it is filled first; any strip the two widgets
    // leave uncovered then shows the window colour.
    shot.fill(window.palette().color(QPalette::Window));
    menu->render(&shot, QPoint(0, 0));
    content->render(&shot, QPoint(0, menu->height()));
    return shot;
}

} // namespace

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    // A condition that already holds returns at once, without entering the loop.
    if (condition()) {
        return true;
    }
    const QDeadlineTimer deadline(timeoutMs);
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(PollMs);
    // The check runs every 10 ms inside the nested loop. The result is read again after the loop,
    // so a condition that became true at the deadline still counts.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition() || deadline.hasExpired()) {
            loop.quit();
        }
    });
    poll.start();
    loop.exec();
    return condition();
}

bool SaveScreenshots(MainWindow& window, app::TForm1& form, const QString& dir, bool readStatus,
                     std::string& error) {
    if (!QDir().mkpath(dir)) {
        error = "cannot create the folder " + dir.toStdString();
        return false;
    }
    const auto idle = [&form] { return form.link.Idle(); };
    if (readStatus) {
        form.status.BUTT_A1.click();
        WaitUntil(idle, ExchangeTimeoutMs);
    }
    ui::PageControl& pages = form.frame.TePageControl1;
    int n = 0;
    for (ui::TabSheet* page : pages.pages()) {
        pages.selectPage(*page);
        WaitUntil(idle, ExchangeTimeoutMs);
        // Lets the pending paint and layout events of the newly shown page run before it is
        // rendered.
        QCoreApplication::processEvents();
        const QString file = QDir(dir).filePath(
            QStringLiteral("%1-%2.png").arg(++n).arg(QString::fromStdString(page->name())));
        if (!renderWindow(window).save(file)) {
            error = "cannot write " + file.toStdString();
            return false;
        }
    }
    return true;
}

} // namespace tarem::qt
