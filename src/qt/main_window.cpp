#include "qt/main_window.h"

#include "qt/fonts.h"

#include <QEvent>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

namespace tarem::qt {

MainWindow::MainWindow(app::TForm1& form)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                               Qt::WindowCloseButtonHint),
      form_(form), scroll_(new QScrollArea(this)), content_(new QWidget) {
    setFont(UiFont());
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(false);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidget(content_);
    setCentralWidget(scroll_);

    binder_ = std::make_unique<Binder>(form_.frame.Form1, *content_);
    binder_->bindMenus(form_.frame.TeMenuBar1, *menuBar());
    Binder::onMenuBarPress(*menuBar(), [this] { form_.TeMenuBar1MouseDown(); });

    form_.scrollBarWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    form_.focusMenuBar = [this] { menuBar()->setFocus(Qt::ActiveWindowFocusReason); };
}

// The binding (a member) goes before the widgets, while the model is still alive.
MainWindow::~MainWindow() {
    form_.focusMenuBar = nullptr;
}

void MainWindow::start() {
    const QScreen* screen = this->screen();
    start(screen != nullptr ? screen->geometry().height() : ui::WindowFrame::ClientHeight * 2);
}

void MainWindow::start(int screenHeight) {
    form_.FormCreate(screenHeight);
    fixSize();
    if (const QScreen* screen = this->screen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

void MainWindow::fixSize() {
    const int menuHeight = menuBar()->sizeHint().height();
    if (form_.scrollable()) {
        // The window is as high as the screen allows; its contents scroll under it.
        scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setFixedSize(form_.windowWidth(), form_.windowHeight());
    } else {
        scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFixedSize(form_.windowWidth(), menuHeight + form_.windowHeight());
    }
}

bool MainWindow::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::WindowActivate) {
        form_.FormActivate();
    }
    return handled;
}

} // namespace tarem::qt
