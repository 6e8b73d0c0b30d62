#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QStaticText>
#include <QString>

#include <span>
#include <string>
#include <vector>

namespace tarem::qt {

// A read-only pane of text lines in one colour, drawn line by line. It is made for the
// traffic log, whose lines change several times a second while polling: a change only
// stores the lines and repaints the pane (it lays out nothing and never repaints what lies
// behind it, because it paints all of its area itself), and a line is shaped once, when it
// first appears. The newest line is kept in sight. Text can be selected with the mouse and
// copied (Ctrl+C, the context menu); Ctrl+A selects all.
class LogView final : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit LogView(QWidget* parent = nullptr);

    void setLines(std::span<const std::string> lines);
    QStringList lines() const;
    // All lines joined by line feeds.
    QString text() const;

    QColor textColor() const { return color_; }
    void setTextColor(const QColor& color);

    QString selectedText() const;
    void selectAll();
    void copy() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // A place between two characters: before character `column` of line `line`.
    struct Place {
        int line = 0;
        int column = 0;
        friend auto operator<=>(const Place&, const Place&) = default;
    };
    struct Line {
        std::string source;
        QString text;
        QStaticText shaped;
    };

    int lineHeight() const;
    int fullLinesInView() const;
    Place placeAt(QPoint viewportPoint) const;
    int xOf(const Line& line, int column) const;
    bool hasSelection() const { return anchor_ != cursor_; }
    void updateScrollBars();
    void scrollToEnd();
    Line shape(const std::string& source) const;
    // The widest line's width, and the scroll bars' ranges from it.
    void measure();

    std::vector<Line> lines_;
    int widest_ = 0;
    QColor color_{Qt::black};
    Place anchor_;
    Place cursor_;
};

} // namespace tarem::qt
