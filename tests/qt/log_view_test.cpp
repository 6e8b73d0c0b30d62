// The traffic log's pane: what it shows, what a user can select and copy, and that a change
// repaints the pane alone.

#include "qt/fonts.h"
#include "qt/log_view.h"
#include "support/paint_count.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarem {
namespace {

class LogViewTest : public ::testing::Test {
protected:
    // A real, exposed window with the log font, so the pixel positions computed by at() match what
    // is drawn.
    LogViewTest() {
        host.resize(600, 300);
        log->setGeometry(10, 10, 500, 120);
        log->setFont(qt::LogFont());
        host.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    // The point of the viewport where character `column` of the line shown `row` lines
    // below the top begins, a little below the line's top.
    QPoint at(int row, int column) const {
        const QFontMetrics metrics(log->font());
        const std::string& line = shown[static_cast<std::size_t>(row)];
        const QString text = QString::fromStdString(line);
        // Four pixels in from the viewport's corner; for example, with a line spacing of 16, row 2
        // gives y = 4 + 32 + 8 = 44, the middle of the third line.
        return {4 + metrics.horizontalAdvance(text.left(column)),
                4 + row * metrics.lineSpacing() + metrics.lineSpacing() / 2};
    }

    void drag(QPoint from, QPoint to) {
        QTest::mousePress(log->viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(log->viewport(), to);
        QTest::mouseRelease(log->viewport(), Qt::LeftButton, {}, to);
    }

    QWidget host;
    // Owned by host through its parent, and destroyed with it.
    qt::LogView* log = new qt::LogView(&host);
    // The trailing spaces are part of the text and must come back when copied.
    std::vector<std::string> shown{"TX : F7 03 00 00 00 20 50 84 ", "RX : F7 03 40 00 01 ",
                                   "   : ОК."};
};

TEST_F(LogViewTest, ShowsTheLinesInTheirColourAndKeepsTheNewestInSight) {
    log->setLines(shown);
    log->setTextColor(QColor(255, 0, 0));
    EXPECT_EQ(log->text(), "TX : F7 03 00 00 00 20 50 84 \nRX : F7 03 40 00 01 \n   : ОК.");
    EXPECT_EQ(log->textColor(), QColor(255, 0, 0));
    // Three lines take much less than the 120-pixel height, so there is nothing to scroll.
    EXPECT_EQ(log->verticalScrollBar()->maximum(), 0) << "three lines fit";

    std::vector<std::string> many;
    for (int i = 0; i < 40; ++i) {
        many.push_back("     " + std::to_string(i));
    }
    log->setLines(many);
    EXPECT_GT(log->verticalScrollBar()->maximum(), 0);
    // The newest line is kept in sight: after a change the view is scrolled to the bottom.
    EXPECT_EQ(log->verticalScrollBar()->value(), log->verticalScrollBar()->maximum());
    log->setLines(std::vector<std::string>{});
    EXPECT_EQ(log->text(), "");
    EXPECT_EQ(log->verticalScrollBar()->maximum(), 0);
}

TEST_F(LogViewTest, SelectedTextIsCopiedExactly) {
    log->setLines(shown);
    struct Case {
        const char* name;
        QPoint from;
        QPoint to;
        QString copied;
    };
    // Column 26 of the first line is the "8" of "84 ", and column 5 of the third is "О", so that
    // drag copies "84 " through "   : ". A point below every line selects to the end of the text.
    const std::vector<Case> cases{
        {"within a line", at(0, 5), at(0, 10), "F7 03"},
        {"backwards", at(0, 10), at(0, 5), "F7 03"},
        {"across lines", at(0, 26), at(2, 5), "84 \nRX : F7 03 40 00 01 \n   : "},
        {"below the last line", at(1, 5), QPoint(300, 110), "F7 03 40 00 01 \n   : ОК."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drag(c.from, c.to);
        EXPECT_EQ(log->selectedText(), c.copied);
        // Ctrl+C must put exactly the selected text on the clipboard.
        QTest::keyClick(log, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), c.copied);
    }

    // A double click on column 6 of the RX line, inside "F7", selects that word alone.
    QTest::mouseDClick(log->viewport(), Qt::LeftButton, {}, at(1, 6));
    EXPECT_EQ(log->selectedText(), "F7");
    QTest::keyClick(log, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(log->selectedText(), log->text());

    // A change of the lines drops the selection: it would stand on other text.
    log->setLines(std::vector<std::string>{"TX :", "RX :"});
    EXPECT_EQ(log->selectedText(), "");
}

TEST_F(LogViewTest, AChangeRepaintsThePaneAloneAndNothingWhenTheSame) {
    log->setLines(shown);
    // Lets the paint caused by the first setLines happen before the counters are installed, so it
    // is not counted.
    QApplication::processEvents();
    test::PaintCount behind;
    test::PaintCount pane;
    host.installEventFilter(&behind);
    // The same counter watches host and the log widget itself, so behind.count covers the frame
    // and everything behind the pane; pane counts only the viewport.
    log->installEventFilter(&behind); // the frame
    log->viewport()->installEventFilter(&pane);

    std::vector<std::string> next = shown;
    next[1] = "RX : F7 03 40 00 02 ";
    log->setLines(next);
    log->setTextColor(QColor(0, 0, 255));
    QApplication::processEvents();
    EXPECT_GE(pane.count, 1);
    EXPECT_EQ(behind.count, 0) << "the pane paints all of its area itself";

    pane.count = 0;
    // The same lines and colour again must not cause any repaint.
    log->setLines(next);
    log->setTextColor(QColor(0, 0, 255));
    QApplication::processEvents();
    EXPECT_EQ(pane.count, 0);
}

} // namespace
} // namespace tarem
