// A label whose text changes often: what is on screen after a change is what an ordinary
// label shows, and the widgets behind it are not painted again.

#include "qt/backdrop_label.h"
#include "support/paint_count.h"

#include <QApplication>
#include <QGroupBox>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace tarem {
namespace {

// A window with a group box holding a label across the box's title row and frame line.
template <class Label> struct Window {
    Window() {
        window.resize(300, 120);
        box.setGeometry(10, 10, 280, 100);
        label->setGeometry(150, 2, 120, 22);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setText(QStringLiteral("12:00:00 01.01.2026"));
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // What the window shows, as the window system was given it.
    QImage screen() const {
        QApplication::processEvents();
        return window.screen()->grabWindow(window.winId()).toImage();
    }
    QWidget window;
    QGroupBox box{QStringLiteral("СТАТУС"), &window};
    Label* label = new Label(&box);
};

TEST(BackdropLabel, ANewTextLooksAsOnAnOrdinaryLabelAndRepaintsTheLabelAlone) {
    Window<qt::BackdropLabel> kept;
    Window<QLabel> plain;
    test::PaintCount behind;
    kept.box.installEventFilter(&behind);
    kept.window.installEventFilter(&behind);

    const auto change = [&](const QString& text) {
        kept.label->changeText(text);
        plain.label->setText(text);
        EXPECT_TRUE(kept.label->hasBackdrop());
        EXPECT_EQ(kept.screen(), plain.screen()) << text.toStdString();
    };
    change(QStringLiteral("12:00:01 01.01.2026"));
    EXPECT_EQ(behind.count, 2) << "the box and the window paint once, into the picture";
    behind.count = 0;
    change(QStringLiteral("—"));
    change(QStringLiteral("23:59:59 31.12.2099"));
    EXPECT_EQ(behind.count, 0);

    // A resize drops the picture: the widgets behind paint again, then a new one is taken.
    kept.label->resize(100, 22);
    plain.label->resize(100, 22);
    EXPECT_FALSE(kept.label->hasBackdrop());
    EXPECT_EQ(kept.screen(), plain.screen());
    change(QStringLiteral("00:00:00 02.01.2026"));

    // So does a new size of the box, whose frame may now pass under the label.
    kept.box.resize(250, 100);
    plain.box.resize(250, 100);
    EXPECT_FALSE(kept.label->hasBackdrop());
    change(QStringLiteral("00:00:01 02.01.2026"));
}

TEST(BackdropLabel, AHiddenLabelTakesNoPicture) {
    qt::BackdropLabel label(nullptr);
    label.changeText(QStringLiteral("12:00"));
    EXPECT_EQ(label.text(), "12:00");
    EXPECT_FALSE(label.hasBackdrop());
}

} // namespace
} // namespace tarem
