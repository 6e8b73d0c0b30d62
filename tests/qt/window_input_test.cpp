// The mouse wheel and the keys on the tool's window: only a deliberate choice changes a value
// that is written to the panel.

#include "app/tform1.h"
#include "qt/main_window.h"
#include "scripted_window.h"
#include "support/fixed_port_lister.h"
#include "support/memory_files.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_port.h"
#include "ui/virtual_event_loop.h"

#include <QApplication>
#include <QComboBox>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace tarem {
namespace {

class WindowInputTest : public ::testing::Test, protected test::ScriptedWindow {
protected:
    WindowInputTest() {
        lister.ports = std::vector<std::string>{"ttyUSB0"};
        // A screen too low for the whole window: its contents scroll, so a wheel passed on
        // to the parent shows as a move of the scroll bar.
        window.start(700);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    // Shows the page once what runs has ended, and lets the page's show action end (no panel
    // answers), with the focus on no control of the page and nothing recorded on the line yet.
    void show(ui::TabSheet& page) {
        loop.advance(5000);
        form.frame.TePageControl1.selectPage(page);
        ASSERT_EQ(form.frame.TePageControl1.activePage(), &page);
        loop.advance(5000);
        QCoreApplication::processEvents();
        window.menuBar()->setFocus();
        window.scrollArea()->verticalScrollBar()->setValue(0);
        port.written.clear();
    }

    // One notch of the wheel (towards the user: scroll down) with the mouse over the middle
    // of the widget, as the window system hands it to the window.
    void wheelDown(QWidget& w) {
        const QPoint centre = w.rect().center();
        QWheelEvent event(QPointF(w.mapTo(&window, centre)), QPointF(w.mapToGlobal(centre)),
                          QPoint(), QPoint(0, -QWheelEvent::DefaultDeltasPerStep), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&event);
        // Straight to notify(), as QTest does with keys: sendEvent() would make the event
        // a synthetic one, which Qt neither passes on to the parent nor lets give the focus.
        QCoreApplication::instance()->notify(window.windowHandle(), &event);
    }

    // The frames that write to the panel (functions 6 and 16); reads are left out.
    std::vector<std::vector<std::uint8_t>> writes() const {
        std::vector<std::vector<std::uint8_t>> found;
        for (const auto& frame : port.written) {
            if (frame.size() > 1 && (frame[1] == 0x06 || frame[1] == 0x10)) {
                found.push_back(frame);
            }
        }
        return found;
    }

    // The item index of a drop-down, the value of a spin box.
    static int valueOf(const QWidget& w) {
        if (const auto* combo = qobject_cast<const QComboBox*>(&w)) {
            return combo->currentIndex();
        }
        const auto* spin = qobject_cast<const QSpinBox*>(&w);
        return spin != nullptr ? spin->value() : 0;
    }

    int scrolled() const { return window.scrollArea()->verticalScrollBar()->value(); }
};

// A loop's attribute, the panel's baud rate, and the two addresses of the link settings.
struct WheelCase {
    const char* control;
    int expectedWrites; // with the focus, one notch
};
const WheelCase WheelCases[] = {
    {"CBox1_0", 1}, {"CBox16_7", 1}, {"TeSComboBox1", 1}, {"TeSpinEdit1", 0}, {"TeSpinEdit2", 0},
};

ui::TabSheet& pageOf(app::TForm1& form, const std::string& control) {
    return control.rfind("CBox", 0) == 0 ? form.frame.TeTabSheet1 : form.frame.TeTabSheet2;
}

TEST_F(WindowInputTest, TheWheelOverAControlWithoutTheFocusScrollsTheWindowAndChangesNothing) {
    for (const WheelCase& c : WheelCases) {
        SCOPED_TRACE(c.control);
        show(pageOf(form, c.control));
        QWidget* w = widget<QWidget>(c.control);
        ASSERT_NE(w, nullptr);
        const int before = valueOf(*w);

        wheelDown(*w);

        EXPECT_EQ(valueOf(*w), before);
        EXPECT_TRUE(writes().empty());
        EXPECT_FALSE(w->hasFocus()) << "the wheel gave it the focus";
        EXPECT_GT(scrolled(), 0) << "the wheel did not reach the window's contents";
    }
    EXPECT_EQ(form.link.state.DeviceAddress, 247);
}

TEST_F(WindowInputTest, WithTheFocusTheWheelIsADeliberateChoiceAndWritesAsBefore) {
    for (const WheelCase& c : WheelCases) {
        SCOPED_TRACE(c.control);
        show(pageOf(form, c.control));
        QWidget* w = widget<QWidget>(c.control);
        ASSERT_NE(w, nullptr);
        const int before = valueOf(*w);
        w->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(w->hasFocus());

        wheelDown(*w);

        // The next entry down the list, or one less.
        const bool list = qobject_cast<QComboBox*>(w) != nullptr;
        EXPECT_EQ(valueOf(*w), list ? before + 1 : before - 1);
        EXPECT_EQ(writes().size(), static_cast<std::size_t>(c.expectedWrites));
        EXPECT_EQ(scrolled(), 0);
    }
    // The address the tool talks to followed its spin edit.
    EXPECT_EQ(form.link.state.DeviceAddress, 246);
}

TEST_F(WindowInputTest, CtrlPageDownAndUpChangeThePageNotTheFocusedControl) {
    struct Case {
        ui::TabSheet& page;
        const char* focused;
        Qt::Key key;
        ui::TabSheet& shown;
    };
    const Case cases[] = {
        {form.frame.TeTabSheet1, "CBox1_0", Qt::Key_PageDown, form.frame.TeTabSheet4},
        {form.frame.TeTabSheet1, "CBox1_0", Qt::Key_PageUp, form.frame.TeTabSheet2},
        {form.frame.TeTabSheet2, "TeSComboBox1", Qt::Key_PageDown, form.frame.TeTabSheet1},
        {form.frame.TeTabSheet2, "TeSpinEdit1", Qt::Key_PageUp, form.frame.TeTabSheet3},
        {form.frame.TeTabSheet2, "TeSpinEdit2", Qt::Key_PageDown, form.frame.TeTabSheet1},
        // Past the last page comes the first, as with Ctrl+Tab.
        {form.frame.TeTabSheet3, "BUTT_A1", Qt::Key_PageUp, form.frame.TeTabSheet6},
    };
    const auto pageIndex = [this](const ui::TabSheet& page) {
        const auto& pages = form.frame.TePageControl1.pages();
        return static_cast<int>(std::find(pages.begin(), pages.end(), &page) - pages.begin());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.focused) + (c.key == Qt::Key_PageDown ? " PgDn" : " PgUp"));
        show(c.page);
        QWidget* w = widget<QWidget>(c.focused);
        ASSERT_NE(w, nullptr);
        w->setFocus(Qt::TabFocusReason);
        const int before = valueOf(*w);

        QTest::keyClick(w, c.key, Qt::ControlModifier);

        EXPECT_EQ(form.frame.TePageControl1.activePage()->name(), c.shown.name());
        EXPECT_EQ(widget<QTabWidget>("TePageControl1")->currentIndex(), pageIndex(c.shown));
        EXPECT_EQ(valueOf(*w), before);
        EXPECT_TRUE(writes().empty());
    }
    EXPECT_EQ(form.link.state.DeviceAddress, 247);
}

} // namespace
} // namespace tarem
