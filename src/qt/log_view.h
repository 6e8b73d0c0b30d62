#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QGlyphRun>
#include <QRawFont>
#include <QString>

#include <span>
#include <string>
#include <vector>

class QPainter;

namespace tarem::qt {

// A read-only pane of text lines in one colour, drawn line by line. It is made for the
// traffic log, whose lines change several times a second while polling: a change stores
// the lines and repaints the lines that changed, and nothing behind the pane, which paints
// all of its area itself. A new line becomes a run of glyphs once: the log's characters
// (hexadecimal bytes, Latin and Cyrillic text) need no shaping, so each is looked up in the
// font; a line with a character the font lacks is drawn as text, with the fallback fonts.
// The newest line is kept in sight. Text can be selected with the mouse and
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
        QGlyphRun glyphs; // empty when the line is drawn as text
        int width = 0;
    };

    // The font's raw form and the measures the pane uses, read once per font.
    void takeFontMetrics();
    int lineHeight() const;
    int fullLinesInView() const;
    Place placeAt(QPoint viewportPoint) const;
    int xOf(const Line& line, int column) const;
    void draw(QPainter& painter, QPoint topLeft, const Line& line) const;
    bool hasSelection() const { return anchor_ != cursor_; }
    // The part of the viewport where lines [from, to) are, as the view is scrolled now.
    QRect linesArea(int from, int to) const;
    void updateScrollBars();
    void scrollToEnd();
    Line shape(const std::string& source) const;
    // The widest line's width, and the scroll bars' ranges from it.
    void measure();

    QRawFont raw_;
    int ascent_ = 0;
    int lineHeight_ = 1;
    int charWidth_ = 1;
    std::vector<Line> lines_;
    int widest_ = 0;
    QColor color_{Qt::black};
    Place anchor_;
    Place cursor_;
};

} // namespace tarem::qt
