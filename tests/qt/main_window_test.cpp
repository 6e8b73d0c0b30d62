// The tool's window over the whole window model, offscreen.

#include "app/tform1.h"
#include "qt/log_view.h"
#include "qt/main_window.h"
#include "qt/status_bar_widget.h"
#include "scripted_window.h"
#include "support/fixed_port_lister.h"
#include "support/memory_files.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_port.h"
#include "ui/virtual_event_loop.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace tarem {
namespace {

using ::testing::ElementsAre;

class MainWindowTest : public ::testing::Test, protected test::ScriptedWindow {
protected:
    // The window, form, port, lister and loop used by these tests come from ScriptedWindow; each
    // test starts with two ports listed.
    MainWindowTest() { lister.ports = std::vector<std::string>{"ttyS7", "ttyUSB0"}; }

    // Alt and a letter, Cyrillic ones included, as the keyboard sends them.
    void altKey(QChar letter) {
        // The key code is the upper-case letter's code point and the text is the lower-case
        // letter, so 'з' is sent as key U+0417 with text "з".
        const auto key = static_cast<Qt::Key>(letter.toUpper().unicode());
        const QString text = letter.toLower();
        QTest::sendKeyEvent(QTest::Press, &window, key, text, Qt::AltModifier);
        QTest::sendKeyEvent(QTest::Release, &window, key, text, Qt::AltModifier);
    }
    QStringList portItems() {
        QStringList items;
        // An empty list when the PORT1 action has no submenu.
        if (QMenu* menu = window.menuBar()->findChild<QAction*>("PORT1")->menu()) {
            for (QAction* a : menu->actions()) {
                items << a->text();
            }
        }
        return items;
    }
};

TEST_F(MainWindowTest, HasTheModelsPagesCaptionAndFixedSize) {
    // The argument is the screen height the window is fitted to: at 1080 the whole window fits,
    // and at 700 (below) it scrolls.
    window.start(1080);
    window.show();

    auto* tabs = widget<QTabWidget>("TePageControl1");
    QStringList captions;
    for (int i = 0; i < tabs->count(); ++i) {
        captions << tabs->tabText(i);
    }
    EXPECT_EQ(captions, QStringList({"СТАТУС", "ПРОГРАММИРОВАНИЕ", "ПРОГРАММИРОВАНИЕ ШС",
                                     "ПРОГРАММИРОВАНИЕ АСПТ", "АРХИВ СОБЫТИЙ", "КАЛИБРОВКА"}));
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(window.windowTitle(), "ТАРЕМ-16И   (MODBUS-RTU)       V3.7 - 2025");
    // The content keeps its 866x710 size, the window cannot be resized or maximised, and no scroll
    // bar shows at this height.
    EXPECT_EQ(window.content()->size(), QSize(866, 710));
    EXPECT_EQ(window.width(), 866);
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(window.scrollArea()->verticalScrollBar()->isVisible());
    // The fonts must cover Cyrillic, since every caption is written in Cyrillic.
    EXPECT_TRUE(QFontMetrics(window.font()).inFontUcs4(U'Ж'));
    EXPECT_TRUE(QFontMetrics(widget<QLabel>("TeLabel5")->font()).inFontUcs4(U'Ж'));
}

TEST_F(MainWindowTest, ScrollsOnAScreenTooLow) {
    window.start(700);
    window.show();

    // The whole window, frame included, is 25 pixels lower than the screen.
    EXPECT_EQ(window.frameGeometry().height(), 675);
    EXPECT_TRUE(window.scrollArea()->verticalScrollBar()->isVisible());
    // The window is widened by exactly the scroll bar's width, so the 866-pixel content stays
    // whole beside the bar.
    EXPECT_EQ(window.width(), 866 + window.style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    EXPECT_EQ(window.content()->size(), QSize(866, 710));
}

TEST_F(MainWindowTest, CreationStepsAndExchangesShowInTheWidgets) {
    window.start(1080);
    window.show();
    auto* statusBar = window.content()->findChild<qt::StatusBarWidget*>("StatusBar1");
    ASSERT_NE(statusBar, nullptr);
    EXPECT_EQ(statusBar->panelText(0), "ttyS7");
    EXPECT_EQ(statusBar->panelText(1), "BaudRate = 9600");
    EXPECT_EQ(widget<QLabel>("TeLabel5")->text(), "АДРЕС ПРИБОРА - 247");
    EXPECT_THAT(portItems(), ElementsAre("ttyS7", "ttyUSB0"));

    // A click on the status page's read button reaches its handler, which sends.
    QTest::mouseClick(widget<QPushButton>("BUTT_A1"), Qt::LeftButton);
    // Checked first because back() on an empty list is undefined.
    ASSERT_FALSE(port.written.empty());
    EXPECT_THAT(port.written.back(), ElementsAre(0xF7, 0x03, 0x00, 0x00, 0x00, 0x20, 0x50, 0x84));
    // The log shows the same eight bytes that were written, then the RX line.
    EXPECT_TRUE(
        widget<qt::LogView>("TeMemo1")->text().startsWith("TX : F7 03 00 00 00 20 50 84 \nRX :"));
}

TEST_F(MainWindowTest, PictureButtonsShowTheirPicture) {
    window.start(1080);
    std::vector<const ui::Button*> pictureButtons;
    // A std::function so that the lambda can call itself; it walks the whole control tree down
    // from Form1.
    const std::function<void(const ui::Control&)> collect = [&](const ui::Control& control) {
        const auto* button = dynamic_cast<const ui::Button*>(&control);
        if (button != nullptr && !button->picture().empty()) {
            pictureButtons.push_back(button);
        }
        for (const ui::Control* child : control.children()) {
            collect(*child);
        }
    };
    collect(form.frame.Form1);

    ASSERT_FALSE(pictureButtons.empty());
    for (const ui::Button* button : pictureButtons) {
        // Each model control's widget carries the control's name as its object name.
        auto* shown = widget<QPushButton>(button->name().c_str());
        ASSERT_NE(shown, nullptr);
        EXPECT_FALSE(shown->icon().isNull()) << button->name() << ": " << button->picture();
    }
}

TEST_F(MainWindowTest, PressOnTheMenuBarRebuildsThePortList) {
    window.start(1080);
    window.show();
    // Added after the window is built: only the press on the menu bar below brings the new port
    // into the menu.
    lister.ports->push_back("ttyACM0");

    QMenuBar* bar = window.menuBar();
    // The first action of the menu bar is pressed and released at its centre, as a click would do.
    const QPoint connection = bar->actionGeometry(bar->actions().front()).center();
    QTest::mousePress(bar, Qt::LeftButton, {}, connection);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, connection);

    EXPECT_THAT(portItems(), ElementsAre("ttyS7", "ttyUSB0", "ttyACM0"));
}

TEST_F(MainWindowTest, AltAndAButtonsLetterPressesTheButtonOfThePageShown) {
    // These pages each have one "&ЗАПРОС ПАРАМЕТРОВ" button: only the shown page's is pressed.
    struct Case {
        ui::TabSheet& page;
        ui::Button& button;
    };
    const Case cases[] = {
        {form.frame.TeTabSheet3, form.status.BUTT_A1},
        {form.frame.TeTabSheet2, form.parameters.BUTT_A2},
        {form.frame.TeTabSheet1, form.loops.BUTT_C1},
    };
    std::vector<std::string> pressed;
    // The handlers are replaced before start(), so a press records which button it reached.
    for (const Case& c : cases) {
        c.button.onClick = [&pressed](ui::Object& sender) { pressed.push_back(sender.name()); };
    }
    window.start(1080);
    window.show();
    // Shortcuts and mnemonics reach only the active window.
    QApplication::setActiveWindow(&window);
    for (const Case& c : cases) {
        form.frame.TePageControl1.selectPage(c.page);
        // Advances the virtual loop by 5 s so that whatever the page change scheduled has finished
        // before the key is sent.
        loop.advance(5000);
        pressed.clear();
        // З is the mnemonic letter of "&ЗАПРОС ПАРАМЕТРОВ" on all three pages.
        altKey(QChar(u'З'));
        // A mnemonic presses its button as a click does, shown down for a moment.
        EXPECT_TRUE(QTest::qWaitFor([&pressed] { return !pressed.empty(); }, 1000));
        EXPECT_THAT(pressed, ElementsAre(c.button.name())) << c.page.name();
    }
}

TEST_F(MainWindowTest, AltAndAMenusFirstLetterOpensIt) {
    window.start(1080);
    window.show();
    QApplication::setActiveWindow(&window);
    for (const char* menu : {"CustomItem1", "CustomItem4", "CustomItem2"}) {
        QMenu* expected = window.menuBar()->findChild<QAction*>(menu)->menu();
        ASSERT_NE(expected, nullptr) << menu;
        // The letter after '&' in the menu title is its mnemonic; the menu is closed again before
        // the next one is tried.
        altKey(expected->title().at(expected->title().indexOf('&') + 1));
        EXPECT_EQ(QApplication::activePopupWidget(), expected) << menu;
        expected->close();
    }
}

TEST_F(MainWindowTest, TabWalksTheLoopButtonsRowByRow) {
    window.start(1080);
    window.show();
    QStringList loopButtons;
    QWidget* start = widget<QPushButton>("BUTT_A1");
    // Goes once around the focus chain, from BUTT_A1 back to it, keeping the loop buttons in the
    // order Tab reaches them.
    for (QWidget* w = start->nextInFocusChain(); w != start; w = w->nextInFocusChain()) {
        if (w->objectName().startsWith("BUTT_X")) {
            loopButtons << w->objectName();
        }
    }
    QStringList expected;
    for (const char row : {'A', 'B', 'C', 'D'}) {
        for (const char column : {'1', '2', '3', '4'}) {
            // The names are column then row, so the expected order is BUTT_X1A, BUTT_X2A,
            // BUTT_X3A, BUTT_X4A, then row B, and so on.
            expected << QStringLiteral("BUTT_X%1%2").arg(column).arg(row);
        }
    }
    EXPECT_EQ(loopButtons, expected);
}

TEST_F(MainWindowTest, CtrlTabShowsTheNextPage) {
    window.start(1080);
    window.show();
    QApplication::setActiveWindow(&window);
    QPushButton* button = widget<QPushButton>("BUTT_A1");
    button->setFocus();
    // Ctrl+Tab from a button on the first page, TeTabSheet3, must show TeTabSheet2.
    QTest::keyClick(button, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(form.frame.TePageControl1.activePage(), &form.frame.TeTabSheet2);
}

TEST_F(MainWindowTest, AClickSelectsAStatusRowOrOneArchiveCell) {
    window.start(1080);
    window.show();
    const auto clickCell = [](QTableWidget* table, int row, int column) {
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualItemRect(table->item(row, column)).center());
        QList<QPair<int, int>> cells;
        for (const QTableWidgetItem* item : table->selectedItems()) {
            cells.append({item->row(), item->column()});
        }
        // Sorted by row, then column, so the result does not depend on the order in which the
        // table reports its selection.
        std::sort(cells.begin(), cells.end());
        return cells;
    };
    // The whole row but its fixed title cell.
    using Cells = QList<QPair<int, int>>;
    // On the status grids a click selects row cells 1 and 2 wherever it lands in that row, and a
    // click on the title cell in column 0 selects nothing.
    EXPECT_EQ(clickCell(widget<QTableWidget>("StatusGrid_A"), 3, 1), Cells({{3, 1}, {3, 2}}));
    EXPECT_EQ(clickCell(widget<QTableWidget>("StatusGrid_C"), 4, 2), Cells({{4, 1}, {4, 2}}));
    EXPECT_EQ(clickCell(widget<QTableWidget>("StatusGrid_B"), 5, 0), Cells());

    form.frame.TePageControl1.selectPage(form.frame.TeTabSheet5);
    // The archive grid on TeTabSheet5 selects only the cell that was clicked.
    EXPECT_EQ(clickCell(widget<QTableWidget>("FileGrid"), 2, 3), Cells({{2, 3}}));
}

} // namespace
} // namespace tarem
