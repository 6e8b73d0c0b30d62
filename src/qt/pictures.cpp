#include "qt/pictures.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QStyle>
#include <QStyleOption>

#include <array>
#include <utility>

namespace tarem::qt {

namespace {

// The pictures are drawn on a 32 x 32 canvas and scaled to whatever size is asked.
constexpr int Size = 32;

// A loudspeaker crossed out in red: the sound is switched off.
void drawSoundOff(QPainter& p) {
    QPainterPath speaker;
    speaker.moveTo(4, 12);
    speaker.lineTo(10, 12);
    speaker.lineTo(17, 5);
    speaker.lineTo(17, 27);
    speaker.lineTo(10, 20);
    speaker.lineTo(4, 20);
    speaker.closeSubpath();
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.setBrush(QColor(90, 90, 90));
    p.drawPath(speaker);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(90, 90, 90), 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(13, 10, 10, 12), -50 * 16, 100 * 16);

    p.setPen(QPen(QColor(220, 0, 0), 3.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20, 10), QPointF(29, 22));
    p.drawLine(QPointF(29, 10), QPointF(20, 22));
}

// Two arrows chasing each other round a circle: read again.
void drawRefresh(QPainter& p) {
    const QColor green(30, 130, 60);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(green, 3.0, Qt::SolidLine, Qt::RoundCap));
    const QRectF circle(7, 7, 18, 18);
    p.drawArc(circle, 20 * 16, 140 * 16);
    p.drawArc(circle, 200 * 16, 140 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(green);
    p.drawPolygon(QPolygonF({QPointF(26, 10), QPointF(27, 19), QPointF(19, 16)}));
    p.drawPolygon(QPolygonF({QPointF(6, 22), QPointF(5, 13), QPointF(13, 16)}));
}

using Painter = void (*)(QPainter&);

constexpr std::array<std::pair<std::string_view, Painter>, 2> Pictures{{
    {"sound-off", &drawSoundOff},
    {"refresh", &drawRefresh},
}};

// Draws its picture as vectors at every size and device pixel ratio asked, so a button's
// picture stays sharp on a scaled screen.
class PictureEngine final : public QIconEngine {
public:
    explicit PictureEngine(Painter draw) : paint_(draw) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode /*mode*/,
               QIcon::State /*state*/) override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.topLeft());
        painter->scale(rect.width() / double(Size), rect.height() / double(Size));
        paint_(*painter);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        {
            QPainter painter(&pixmap);
            paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        }
        if (mode == QIcon::Disabled) {
            QStyleOption option;
            option.palette = QApplication::palette();
            return QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
        }
        return pixmap;
    }

    QSize actualSize(const QSize& size, QIcon::Mode /*mode*/, QIcon::State /*state*/) override {
        return size;
    }

    QIconEngine* clone() const override { return new PictureEngine(paint_); }

private:
    Painter paint_;
};

} // namespace

QIcon PictureIcon(std::string_view picture) {
    for (const auto& [name, paint] : Pictures) {
        if (name == picture) {
            return QIcon(new PictureEngine(paint));
        }
    }
    return {};
}

} // namespace tarem::qt
