/*
 * A QLabel that, the first time its text changes while it is shown, captures what the widgets
 * holding it paint under it and then draws that picture itself as an opaque background. New text
 * is then painted over a fixed picture without the holders repainting. A move, resize or show of
 * the label, a resize or move of its parent, a palette, style, enabled, parent or font change, or
 * a new device pixel ratio drops the picture, and the widgets behind paint again.
 */
#include "qt/backdrop_label.h"

#include <QEvent>
#include <QPainter>

#include <vector>

namespace tarem::qt {

BackdropLabel::BackdropLabel(QWidget* parent) : QLabel(parent) {}

void BackdropLabel::changeText(const QString& text) {
    if (text == this->text()) {
        return;
    }
    // The picture is taken only once, and only while the label and its window are visible;
    // otherwise the text is simply set.
    if (backdrop_.isNull() && isVisible() && window()->isVisible()) {
        takeBackdrop();
    }
    setText(text);
}

void BackdropLabel::takeBackdrop() {
    std::vector<QWidget*> holders;
    // The chain runs from the parent up to and including the window.
    for (QWidget* w = parentWidget(); w != nullptr;
         w = w->isWindow() ? nullptr : w->parentWidget()) {
        holders.push_back(w);
    }
    if (holders.empty()) {
        return;
    }
    const qreal ratio = devicePixelRatioF();
    // The pixmap is sized in device pixels: a 100x20 label at ratio 2 gives 200x40.
    QPixmap picture(size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    // From the window inwards, each holder paints its own part of the label's area over
    // the one that holds it; the window paints its background first.
    for (auto it = holders.rbegin(); it != holders.rend(); ++it) {
        QWidget* holder = *it;
        const QRect area(mapTo(holder, QPoint(0, 0)), size());
        holder->render(&picture, QPoint(), QRegion(area),
                       holder->isWindow() ? QWidget::DrawWindowBackground : QWidget::RenderFlags());
    }
    backdrop_ = picture;
    // With the picture drawn as an opaque background, Qt no longer paints the holders under the
    // label.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    // The holder's frame may pass under the label once the holder has another size.
    holders.front()->removeEventFilter(this);
    // The filter is removed before being installed, so repeated captures never install it twice.
    holders.front()->installEventFilter(this);
}

bool BackdropLabel::eventFilter(QObject* watched, QEvent* event) {
    // Only the parent's resize or move matters. The filter stays installed and does nothing while
    // no picture is held.
    if (watched == parentWidget() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        dropBackdrop();
    }
    return QLabel::eventFilter(watched, event);
}

void BackdropLabel::dropBackdrop() {
    if (!backdrop_.isNull()) {
        backdrop_ = QPixmap();
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        update();
    }
}

void BackdropLabel::paintEvent(QPaintEvent* event) {
    if (!backdrop_.isNull()) {
        // A different ratio means the label is now on another screen, where the picture no longer
        // fits.
        if (backdrop_.devicePixelRatio() != devicePixelRatioF()) {
            // Another screen: what is behind is painted again, by the widgets themselves.
            dropBackdrop();
            return;
        }
        QPainter painter(this);
        painter.drawPixmap(0, 0, backdrop_);
    }
    QLabel::paintEvent(event);
}

void BackdropLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::EnabledChange:
    case QEvent::ParentChange:
    case QEvent::FontChange:
        dropBackdrop();
        break;
    default:
        break;
    }
}

void BackdropLabel::moveEvent(QMoveEvent* event) {
    QLabel::moveEvent(event);
    dropBackdrop();
}

void BackdropLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    dropBackdrop();
}

void BackdropLabel::showEvent(QShowEvent* event) {
    QLabel::showEvent(event);
    dropBackdrop();
}

} // namespace tarem::qt
