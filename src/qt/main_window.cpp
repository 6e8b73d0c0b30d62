#include "qt/main_window.h"

#include "qt/fonts.h"
#include "qt/tab_order.h"

#include <QEvent>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWindow>

#include <algorithm>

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
    SetReadingTabOrder(*content_);

    form_.scrollBarWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    form_.focusMenuBar = [this] { menuBar()->setFocus(Qt::ActiveWindowFocusReason); };
}

// The binding (a member) goes before the widgets, while the model is still alive.
MainWindow::~MainWindow() {
    form_.focusMenuBar = nullptr;
}

void MainWindow::start() {
    const QScreen* screen = this->screen();
    if (screen == nullptr) {
        start(ui::WindowFrame::ClientHeight * 2);
        return;
    }
    // The model keeps ScreenReserve pixels of the screen's height for the desktop's own bars,
    // not knowing them. The window system knows them: the free part of the screen leaves out
    // its panels and docks, and may leave out nothing. The model is given the height whose
    // reserve leaves exactly that free part, so the whole window fits it and scrolls only
    // when it must.
    start(screen->availableGeometry().height() + app::TForm1::ScreenReserve);
}

void MainWindow::start(int screenHeight) {
    screenHeight_ = screenHeight;
    decoration_ = decorationHeight();
    form_.frameHeight = menuBar()->sizeHint().height() + decoration_;
    form_.FormCreate(screenHeight);
    fixSize();
    centre();
}

int MainWindow::decorationHeight() const {
    const QWindow* handle = windowHandle();
    if (handle == nullptr) {
        return 0;
    }
    const QMargins margins = handle->frameMargins();
    return margins.top() + margins.bottom();
}

void MainWindow::refitToFrame() {
    const int decoration = decorationHeight();
    if (screenHeight_ == 0 || decoration == decoration_) {
        return;
    }
    decoration_ = decoration;
    form_.frameHeight = menuBar()->sizeHint().height() + decoration_;
    form_.FitToScreen(screenHeight_);
    fixSize();
    centre();
}

void MainWindow::fixSize() {
    // The model's height is the whole window's; the frame is the window system's to add.
    scroll_->setVerticalScrollBarPolicy(form_.scrollable() ? Qt::ScrollBarAlwaysOn
                                                           : Qt::ScrollBarAlwaysOff);
    setFixedSize(form_.windowWidth(), form_.windowHeight() - decoration_);
}

void MainWindow::centre() {
    const QScreen* screen = this->screen();
    if (screen == nullptr) {
        return;
    }
    // Centred on the free part of the screen, but never with the title bar above it.
    const QRect free = screen->availableGeometry();
    const QSize outer(width(), height() + decoration_);
    const QPoint topLeft = free.center() - QPoint(outer.width() / 2, outer.height() / 2);
    move(std::max(topLeft.x(), free.left()), std::max(topLeft.y(), free.top()));
}

bool MainWindow::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    switch (event->type()) {
    case QEvent::WindowActivate:
        refitToFrame();
        form_.FormActivate();
        break;
    case QEvent::Show:
    case QEvent::Move:
        // A window manager tells the frame's size only once it has framed the window.
        refitToFrame();
        break;
    default:
        break;
    }
    return handled;
}

} // namespace tarem::qt
