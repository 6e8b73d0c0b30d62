// The window on the screen it opens on: run once for each screen size and scale factor
// (the test list sets the platform, the screen and QT_SCALE_FACTOR). Writes what the user
// sees of every page to $TAREM_SCREENSHOT_DIR when that is set.

#include "app/tform1.h"
#include "qt/captions.h"
#include "qt/main_window.h"
#include "scripted_window.h"
#include "support/fixed_port_lister.h"
#include "support/memory_files.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_port.h"
#include "ui/virtual_event_loop.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace tarem {
namespace {

class ScreenTest : public ::testing::Test, protected test::ScriptedWindow {
protected:
    ScreenTest() {
        lister.ports = std::vector<std::string>{"ttyUSB0"};
        window.start();
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window, FrameTimeoutMs));
        if (qEnvironmentVariableIsSet("TAREM_WINDOW_MANAGER")) {
            // The window manager frames the window once it is shown, and the window fits
            // itself to that frame.
            EXPECT_TRUE(QTest::qWaitFor(
                [this] {
                    return window.windowHandle()->frameMargins().top() > 0 &&
                           freeArea().contains(window.frameGeometry());
                },
                FrameTimeoutMs))
                << "framed: " << window.windowHandle()->frameMargins().top() << ", "
                << text(window.frameGeometry()) << " on " << text(freeArea());
        }
    }

    // A loaded machine may take long to start a window manager and frame a window.
    static constexpr int FrameTimeoutMs = 60000;

    // The part of the screen the desktop leaves to windows.
    QRect freeArea() const { return window.screen()->availableGeometry(); }
    static std::string text(const QRect& r) {
        return QStringLiteral("%1x%2%3%4%5%6")
            .arg(r.width())
            .arg(r.height())
            .arg(r.x() < 0 ? "" : "+")
            .arg(r.x())
            .arg(r.y() < 0 ? "" : "+")
            .arg(r.y())
            .toStdString();
    }

    // The widgets of the window model's controls that the model shows on the page shown.
    QList<QWidget*> shownControls() const {
        QList<QWidget*> shown;
        for (QWidget* w : window.content()->findChildren<QWidget*>()) {
            if (!w->objectName().isEmpty() && w->isVisibleTo(&window)) {
                shown << w;
            }
        }
        return shown;
    }

    // Scrolls the window's contents as little as shows the whole widget, as far as the
    // scroll bar goes.
    void scrollTo(const QWidget& w) {
        QScrollBar* bar = window.scrollArea()->verticalScrollBar();
        const int viewportHeight = window.scrollArea()->viewport()->height();
        const QRect inContent(w.mapTo(window.content(), QPoint(0, 0)), w.size());
        if (inContent.bottom() >= bar->value() + viewportHeight) {
            bar->setValue(inContent.bottom() + 1 - viewportHeight);
        }
        if (inContent.top() < bar->value()) {
            bar->setValue(inContent.top());
        }
    }

    std::vector<ui::TabSheet*> pages() { return form.frame.TePageControl1.pages(); }
    void show(ui::TabSheet& page) {
        form.frame.TePageControl1.selectPage(page);
        loop.advance(5000); // the page's show action times out: no panel on the line
        QCoreApplication::processEvents();
    }

    // "1024x600@1": the screen the window is on, in the window's pixels, and its scale.
    static QString screenLabel(const QScreen& screen) {
        return QStringLiteral("%1x%2@%3")
            .arg(screen.geometry().width())
            .arg(screen.geometry().height())
            .arg(screen.devicePixelRatio());
    }

    void saveShot(const QString& name) {
        const QString dir = qEnvironmentVariable("TAREM_SCREENSHOT_DIR");
        if (dir.isEmpty()) {
            return;
        }
        ASSERT_TRUE(QDir().mkpath(dir));
        const QString file =
            QDir(dir).filePath(screenLabel(*window.screen()) + "-" + name + ".png");
        EXPECT_TRUE(window.grab().save(file)) << file.toStdString();
    }
};

TEST_F(ScreenTest, TheWholeWindowIsOnTheScreenAndEveryControlCanBeScrolledTo) {
    // The whole window, frame included, within the part of the screen left to windows.
    const QRect screen = freeArea();
    const QRect outer = window.frameGeometry();
    EXPECT_TRUE(screen.contains(outer)) << screenLabel(*window.screen()).toStdString() << ": "
                                        << text(outer) << " on " << text(screen);
    // Scrolling exactly when the whole window would not fit.
    const int wholeHeight = window.menuBar()->height() + ui::WindowFrame::ClientHeight +
                            (outer.height() - window.height());
    EXPECT_EQ(form.scrollable(), screen.height() < wholeHeight)
        << "the whole window is " << wholeHeight << " high";
    EXPECT_EQ(window.scrollArea()->verticalScrollBar()->isVisible(), form.scrollable());

    QScrollArea* scroll = window.scrollArea();
    QWidget* viewport = scroll->viewport();
    int n = 0;
    for (ui::TabSheet* page : pages()) {
        show(*page);
        scroll->verticalScrollBar()->setValue(0);
        saveShot(QStringLiteral("%1-%2").arg(++n).arg(QString::fromStdString(page->name())));
        for (QWidget* w : shownControls()) {
            scrollTo(*w);
            const QRect inViewport(w->mapTo(viewport, QPoint(0, 0)), w->size());
            EXPECT_TRUE(viewport->rect().contains(inViewport))
                << page->name() << ": " << w->objectName().toStdString();
            const QRect onScreen(w->mapToGlobal(QPoint(0, 0)), w->size());
            EXPECT_TRUE(screen.contains(onScreen))
                << page->name() << ": " << w->objectName().toStdString();
        }
    }
    if (form.scrollable()) {
        show(*pages().front());
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        saveShot("1-TeTabSheet3-scrolled");
    }
}

// Every caption fits its control, so nothing is cut at this scale.
TEST_F(ScreenTest, NoTextIsCut) {
    const auto plain = [](const QString& caption) {
        return QString::fromStdString(qt::PlainCaption(caption.toStdString()));
    };
    for (ui::TabSheet* page : pages()) {
        show(*page);
        for (QWidget* w : shownControls()) {
            const std::string where = page->name() + ": " + w->objectName().toStdString();
            const QFontMetrics metrics = w->fontMetrics();
            if (auto* button = qobject_cast<QPushButton*>(w); button && button->icon().isNull()) {
                const int needed = metrics.horizontalAdvance(plain(button->text())) + 4;
                EXPECT_LE(needed, button->width()) << where;
                EXPECT_LE(metrics.height(), button->height()) << where;
            } else if (qobject_cast<QCheckBox*>(w) != nullptr ||
                       qobject_cast<QRadioButton*>(w) != nullptr ||
                       qobject_cast<QLabel*>(w) != nullptr) {
                EXPECT_LE(w->sizeHint().width(), w->width()) << where;
                EXPECT_LE(metrics.height(), w->height()) << where;
            } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
                EXPECT_LE(metrics.horizontalAdvance(box->title()) + 16, box->width()) << where;
            } else if (auto* table = qobject_cast<QTableWidget*>(w)) {
                for (int r = 0; r < table->rowCount(); ++r) {
                    for (int c = 0; c < table->columnCount(); ++c) {
                        const QString text = table->item(r, c)->text();
                        EXPECT_LE(metrics.horizontalAdvance(text), table->columnWidth(c))
                            << where << " cell " << c << "," << r << ": " << text.toStdString();
                    }
                }
            }
        }
    }
    auto* tabs = window.content()->findChild<QTabWidget*>("TePageControl1");
    ASSERT_NE(tabs, nullptr);
    EXPECT_LE(tabs->tabBar()->sizeHint().width(), tabs->width()) << "the page tabs";
}

// An open drop-down list is at least as wide as its widest entry, however narrow the closed
// list is.
TEST_F(ScreenTest, EveryDropDownListShowsItsLongestEntryWhole) {
    int lists = 0;
    for (ui::TabSheet* page : pages()) {
        show(*page);
        for (QWidget* w : shownControls()) {
            auto* combo = qobject_cast<QComboBox*>(w);
            if (combo == nullptr) {
                continue;
            }
            ++lists;
            combo->showPopup();
            QAbstractItemView* list = combo->view();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(list->window(), FrameTimeoutMs));
            for (int row = 0; row < combo->count(); ++row) {
                EXPECT_LE(list->sizeHintForIndex(list->model()->index(row, 0)).width(),
                          list->viewport()->width())
                    << page->name() << ": " << combo->objectName().toStdString() << ": "
                    << combo->itemText(row).toStdString();
            }
            combo->hidePopup();
        }
    }
    EXPECT_GT(lists, 128) << "the loops' attributes and the baud rate";
}

} // namespace
} // namespace tarem
