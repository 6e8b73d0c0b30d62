#pragma once

#include <QLabel>
#include <QPixmap>

namespace tarem::qt {

// A label that draws what lies behind it from a picture it keeps, so that a new text
// repaints the label alone instead of every widget beneath it (a group box, a page, the
// window), as a transparent label makes the toolkit do. The picture is taken when the text
// first changes while the label is on screen, from each widget that holds the label,
// painted without its children; it is dropped when the label or the widget holding it is
// moved or resized, when the label is shown again or the look of what holds it changes, and
// taken again at the next change. Widgets other than those holding the label must not
// overlap it.
class BackdropLabel final : public QLabel {
public:
    explicit BackdropLabel(QWidget* parent);

    // Sets the text; a label on screen first keeps a picture of what is behind it.
    void changeText(const QString& text);
    bool hasBackdrop() const { return !backdrop_.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeBackdrop();
    void dropBackdrop();

    QPixmap backdrop_;
};

} // namespace tarem::qt
