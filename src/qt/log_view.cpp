/*
 * A read-only, selectable text view for log lines, painted by hand on a scroll area's viewport.
 * Each line is shaped once into a glyph run from a raw font when the font has every one of its
 * characters; otherwise it is drawn as plain text. setLines reuses lines that did not change and
 * repaints only the rows that did. The vertical scroll bar counts lines and the horizontal one
 * counts pixels. A selection is an anchor place and a cursor place, set by the mouse, the keys and
 * the context menu, and drawn by paintEvent over the text.
 */
#include "qt/log_view.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace tarem::qt {

namespace {

// Blank pixels between the frame and the text, as a text editor leaves.
constexpr int Margin = 4;

} // namespace

LogView::LogView(QWidget* parent) : QAbstractScrollArea(parent) {
    // Must run before any line is shaped, because shape reads raw_ and ascent_.
    takeFontMetrics();
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills its whole area with the base colour, so Qt need not clear the background
    // first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setCursor(Qt::IBeamCursor);
}

void LogView::setLines(std::span<const std::string> lines) {
    // An identical list returns at once and leaves both the scroll position and the selection
    // untouched.
    const bool same = std::equal(lines.begin(), lines.end(), lines_.begin(), lines_.end(),
                                 [](const std::string& a, const Line& b) { return a == b.source; });
    if (same) {
        return;
    }
    std::vector<Line> next;
    next.reserve(lines.size());
    std::size_t firstChanged = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Lines are matched by position: a line whose source is unchanged at the same index keeps
        // its shaped glyphs, so appending three lines to 100 shapes only those three.
        if (i < lines_.size() && lines_[i].source == lines[i]) {
            next.push_back(std::move(lines_[i])); // already made
        } else {
            next.push_back(shape(lines[i]));
            firstChanged = std::min(firstChanged, i);
        }
    }
    const int oldCount = static_cast<int>(lines_.size());
    // Taken before the swap, so the check below can tell whether scrollToEnd moved the view.
    const int scrolledTo = verticalScrollBar()->value();
    lines_ = std::move(next);
    // A selection is dropped with its lines, and drawn away.
    const bool selected = hasSelection();
    anchor_ = cursor_ = Place{};
    measure();
    // Any change scrolls to the last line, so the view follows the tail of the log.
    scrollToEnd();
    // A scroll moves every row and a dropped selection may cover any of them, so the whole
    // viewport is repainted.
    if (selected || verticalScrollBar()->value() != scrolledTo) {
        viewport()->update();
    } else {
        const int from = std::min(static_cast<int>(firstChanged), oldCount);
        viewport()->update(linesArea(from, std::max(oldCount, static_cast<int>(lines_.size()))));
    }
}

QStringList LogView::lines() const {
    QStringList out;
    for (const Line& line : lines_) {
        out << line.text;
    }
    return out;
}

QString LogView::text() const {
    return lines().join(QLatin1Char('\n'));
}

void LogView::setTextColor(const QColor& color) {
    if (color != color_) {
        color_ = color;
        // Every line is repainted in the new colour; linesArea clips the area to the viewport.
        viewport()->update(linesArea(0, static_cast<int>(lines_.size())));
    }
}

QString LogView::selectedText() const {
    // Ordering the two places lets the selection run from the earlier to the later one, whichever
    // way it was dragged.
    const Place from = std::min(anchor_, cursor_);
    const Place to = std::max(anchor_, cursor_);
    QStringList parts;
    for (int i = from.line; i <= to.line && i < static_cast<int>(lines_.size()); ++i) {
        const QString& text = lines_[static_cast<std::size_t>(i)].text;
        const int begin = i == from.line ? from.column : 0;
        const int end = i == to.line ? to.column : static_cast<int>(text.size());
        parts << text.mid(begin, end - begin);
    }
    return parts.join(QLatin1Char('\n'));
}

void LogView::selectAll() {
    anchor_ = Place{};
    // The cursor goes after the last character of the last line; with no lines both places stay at
    // the start.
    cursor_ = lines_.empty() ? Place{}
                             : Place{static_cast<int>(lines_.size()) - 1,
                                     static_cast<int>(lines_.back().text.size())};
    viewport()->update();
}

void LogView::copy() const {
    if (hasSelection()) {
        QGuiApplication::clipboard()->setText(selectedText());
    }
}

LogView::Line LogView::shape(const std::string& source) const {
    Line line{source, QString::fromStdString(source), {}, 0};
    // Glyph index 0 is the font's missing glyph. A line with such a character, or with a glyph
    // count different from its length, is drawn as plain text by QPainter, which does its own font
    // fallback.
    const QList<quint32> indexes = raw_.glyphIndexesForString(line.text);
    const bool inFont = raw_.isValid() && indexes.size() == line.text.size() &&
                        std::find(indexes.begin(), indexes.end(), 0U) == indexes.end();
    if (!inFont) {
        line.width = fontMetrics().horizontalAdvance(line.text);
        return line;
    }
    // Positions are running sums of the advances, set on the baseline at ascent_, so the run can
    // be drawn from the line's top-left corner. The width is rounded up so the last glyph is never
    // cut off.
    const QList<QPointF> advances = raw_.advancesForGlyphIndexes(indexes);
    QList<QPointF> positions;
    positions.reserve(advances.size());
    qreal x = 0;
    for (const QPointF& advance : advances) {
        positions.append(QPointF(x, ascent_));
        x += advance.x();
    }
    line.glyphs.setRawFont(raw_);
    line.glyphs.setGlyphIndexes(indexes);
    line.glyphs.setPositions(positions);
    line.width = static_cast<int>(std::ceil(x));
    return line;
}

void LogView::measure() {
    // widest_ sets the horizontal scroll range.
    widest_ = 0;
    for (const Line& line : lines_) {
        widest_ = std::max(widest_, line.width);
    }
    updateScrollBars();
}

QRect LogView::linesArea(int from, int to) const {
    const int first = verticalScrollBar()->value();
    const int height = lineHeight();
    const QRect area(0, Margin + (from - first) * height, viewport()->width(),
                     (to - from) * height);
    return area.intersected(viewport()->rect());
}

void LogView::takeFontMetrics() {
    raw_ = QRawFont::fromFont(font());
    const QFontMetrics metrics = fontMetrics();
    ascent_ = metrics.ascent();
    // Line height and character width are kept at 1 or more, so divisions by them and the scroll
    // steps never get zero.
    lineHeight_ = std::max(1, metrics.lineSpacing());
    charWidth_ = std::max(1, metrics.averageCharWidth());
}

int LogView::lineHeight() const {
    return lineHeight_;
}

int LogView::fullLinesInView() const {
    // Counts whole lines between the margins, never fewer than 1: a 100-pixel viewport with
    // 14-pixel lines holds (100 − 8) / 14 = 6.
    return std::max(1, (viewport()->height() - 2 * Margin) / lineHeight());
}

void LogView::updateScrollBars() {
    const int inView = fullLinesInView();
    QScrollBar* vertical = verticalScrollBar();
    vertical->setRange(0, std::max(0, static_cast<int>(lines_.size()) - inView));
    vertical->setPageStep(inView);
    vertical->setSingleStep(1);
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setRange(0, std::max(0, widest_ + 2 * Margin - viewport()->width()));
    horizontal->setPageStep(viewport()->width());
    horizontal->setSingleStep(charWidth_);
}

void LogView::scrollToEnd() {
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

int LogView::xOf(const Line& line, int column) const {
    if (line.glyphs.isEmpty()) {
        // A plain-text line measures the text before the column; a shaped line reads that column's
        // glyph position, and the column past the last glyph gets the line's width.
        return fontMetrics().horizontalAdvance(line.text.left(column));
    }
    const QList<QPointF> positions = line.glyphs.positions();
    return column < positions.size() ? static_cast<int>(positions[column].x()) : line.width;
}

LogView::Place LogView::placeAt(QPoint point) const {
    if (lines_.empty()) {
        return {};
    }
    // A point above the top margin maps to the row before the first visible one. A row before 0
    // clamps to the start of the text, and a row past the end clamps to the end of the last line.
    const int row = verticalScrollBar()->value() +
                    (point.y() < Margin ? -1 : (point.y() - Margin) / lineHeight());
    const int last = static_cast<int>(lines_.size()) - 1;
    if (row < 0) {
        return {};
    }
    if (row > last) {
        return {last, static_cast<int>(lines_.back().text.size())};
    }
    // The character boundary nearest to x: a binary search over the advances of the line's
    // beginnings, which grow with the column.
    const Line& line = lines_[static_cast<std::size_t>(row)];
    const int x = point.x() - Margin + horizontalScrollBar()->value();
    int low = 0;
    int high = static_cast<int>(line.text.size());
    // The search finds the character under x; the step after it moves to the nearer boundary. With
    // boundaries at 0, 7 and 14 and x = 11, the search gives 1, and since 11 − 7 = 4 is more than
    // 14 − 11 = 3, the result becomes 2.
    while (low < high) {
        const int mid = (low + high) / 2;
        if (xOf(line, mid + 1) <= x) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    if (low < line.text.size() && x - xOf(line, low) > xOf(line, low + 1) - x) {
        ++low;
    }
    return {row, low};
}

void LogView::draw(QPainter& painter, QPoint topLeft, const Line& line) const {
    if (line.glyphs.isEmpty()) {
        // Plain text is drawn on the baseline, one ascent below the top, to match the glyph runs,
        // whose positions already include ascent_.
        painter.drawText(topLeft + QPoint(0, ascent_), line.text);
    } else {
        painter.drawGlyphRun(topLeft, line.glyphs);
    }
}

void LogView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    // Only rows that meet the exposed rectangle are drawn. The loop starts at the row holding its
    // top and stops at the first row that lies below its bottom.
    const QRect area = event->rect();
    painter.fillRect(area, palette().base());
    const int height = lineHeight();
    const int first = verticalScrollBar()->value();
    const int left = Margin - horizontalScrollBar()->value();
    const Place from = std::min(anchor_, cursor_);
    const Place to = std::max(anchor_, cursor_);
    for (int i = first + std::max(0, (area.top() - Margin) / height);
         i < static_cast<int>(lines_.size()); ++i) {
        const int top = Margin + (i - first) * height;
        if (top > area.bottom()) {
            break;
        }
        const Line& line = lines_[static_cast<std::size_t>(i)];
        painter.setPen(color_);
        draw(painter, QPoint(left, top), line);
        // Selected text is drawn twice: first in the normal colour, then again clipped to the
        // highlight in the highlighted-text colour.
        if (hasSelection() && from.line <= i && i <= to.line) {
            // The selected part in the highlight colours; a selected line end shows as
            // one blank's width of highlight.
            const int begin = left + xOf(line, i == from.line ? from.column : 0);
            int end = left + xOf(line, i == to.line ? to.column : line.text.size());
            if (i < to.line) {
                end += fontMetrics().horizontalAdvance(QLatin1Char(' '));
            }
            const QRect selected(begin, top, end - begin, height);
            painter.fillRect(selected, palette().highlight());
            painter.save();
            painter.setClipRect(selected);
            painter.setPen(palette().highlightedText().color());
            draw(painter, QPoint(left, top), line);
            painter.restore();
        }
    }
}

void LogView::resizeEvent(QResizeEvent* event) {
    // The base resize runs first, so the scroll ranges are computed from the viewport's new size.
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void LogView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    // Glyph indexes and positions belong to the old raw font, so every line is shaped and measured
    // again.
    if (event->type() == QEvent::FontChange) {
        takeFontMetrics();
        for (Line& line : lines_) {
            line = shape(line.source);
        }
        measure();
        viewport()->update();
    }
}

void LogView::keyPressEvent(QKeyEvent* event) {
    // Only copy and select all are handled here; other keys such as arrows and page keys go to the
    // scroll area, which scrolls.
    if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else {
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void LogView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    cursor_ = placeAt(event->position().toPoint());
    // Without Shift the press starts a new, empty selection; with Shift it extends the existing
    // one from its anchor.
    if ((event->modifiers() & Qt::ShiftModifier) == 0) {
        anchor_ = cursor_;
    }
    viewport()->update();
}

void LogView::mouseMoveEvent(QMouseEvent* event) {
    if ((event->buttons() & Qt::LeftButton) == 0) {
        return;
    }
    // Dragging past the top or the bottom scrolls a line at a time.
    const QPoint point = event->position().toPoint();
    if (point.y() < 0) {
        // The scroll happens before placeAt, so the place is found in the scrolled view.
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    } else if (point.y() >= viewport()->height()) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    }
    cursor_ = placeAt(point);
    viewport()->update();
}

void LogView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Selects the word under the pointer: one byte of a frame, or one word of a message.
    const Place at = placeAt(event->position().toPoint());
    // With no lines placeAt still returns the start place, which names no line, so this check must
    // come before the indexing below.
    if (lines_.empty()) {
        return;
    }
    const QString& text = lines_[static_cast<std::size_t>(at.line)].text;
    int begin = at.column;
    int end = at.column;
    // The selection spreads both ways from the column to the nearest whitespace: in "01 A5 FF", a
    // double click inside "A5" selects columns 3 to 5.
    while (begin > 0 && !text.at(begin - 1).isSpace()) {
        --begin;
    }
    while (end < text.size() && !text.at(end).isSpace()) {
        ++end;
    }
    anchor_ = {at.line, begin};
    cursor_ = {at.line, end};
    viewport()->update();
}

void LogView::contextMenuEvent(QContextMenuEvent* event) {
    // The menu lives only while exec runs, and its actions are enabled from the selection as it is
    // when the menu opens.
    QMenu menu(this);
    QAction* copyAction = menu.addAction(tr("&Copy"));
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(hasSelection());
    connect(copyAction, &QAction::triggered, this, &LogView::copy);
    QAction* allAction = menu.addAction(tr("Select All"));
    allAction->setShortcut(QKeySequence::SelectAll);
    allAction->setEnabled(!lines_.empty());
    connect(allAction, &QAction::triggered, this, &LogView::selectAll);
    menu.exec(event->globalPos());
}

// Painting reads the scroll bar values directly, so any scroll repaints the viewport instead of
// shifting its pixels.
void LogView::scrollContentsBy(int /*dx*/, int /*dy*/) {
    viewport()->update();
}

} // namespace tarem::qt
