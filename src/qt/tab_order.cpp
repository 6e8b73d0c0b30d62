/*
 * Sets the Tab order of the controls under a root widget by walking the layout geometrically.
 * readingOrder sorts a container's direct child widgets into rows. collect descends into
 * containers (group boxes, stacked widgets, plain QWidgets and tab widgets) and gathers the leaves
 * that take Tab focus. SetReadingTabOrder then chains the gathered stops pair by pair. Widgets are
 * placed by their current positions, so the window should be laid out before the order is set.
 */
#include "qt/tab_order.h"

#include <QGroupBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace tarem::qt {

namespace {

// The child widgets of a container in reading order.
std::vector<QWidget*> readingOrder(const QWidget& container) {
    std::vector<QWidget*> children;
    for (QObject* object : container.children()) {
        auto* child = qobject_cast<QWidget*>(object);
        // Top-level children such as dialogs are left out of the walk.
        if (child != nullptr && !child->isWindow()) {
            children.push_back(child);
        }
    }
    // The sort is stable, so widgets at the same y keep their child order.
    std::stable_sort(children.begin(), children.end(),
                     [](const QWidget* a, const QWidget* b) { return a->y() < b->y(); });
    // A row is led by its topmost widget and holds every widget whose middle lies beside it.
    std::vector<QWidget*> ordered;
    auto rowStart = children.begin();
    while (rowStart != children.end()) {
        const int top = (*rowStart)->y();
        // The bottom is at least 1 below the top, so a zero-height leader still forms a row.
        // Example: a leader at y=10 with height 100 gives bottom 110. A button at y=60 with height
        // 20 has its middle at 70 and joins the row; one at y=105 with height 20 has its middle at
        // 115 and starts the next row.
        const int bottom = top + std::max(1, (*rowStart)->height());
        const auto rowEnd = std::find_if(rowStart, children.end(), [bottom](const QWidget* w) {
            return w->y() + w->height() / 2 >= bottom;
        });
        std::vector<QWidget*> row(rowStart, rowEnd);
        std::stable_sort(row.begin(), row.end(), [](const QWidget* a, const QWidget* b) {
            // Within a row the walk goes left to right. Equal x falls back to top to bottom, so a
            // column of buttons beside a grid is walked downward.
            return a->x() != b->x() ? a->x() < b->x() : a->y() < b->y();
        });
        ordered.insert(ordered.end(), row.begin(), row.end());
        rowStart = rowEnd;
    }
    return ordered;
}

// Declared ahead because collect and collectChildren call each other.
void collect(QWidget& widget, std::vector<QWidget*>& stops);

void collectChildren(const QWidget& container, std::vector<QWidget*>& stops) {
    for (QWidget* child : readingOrder(container)) {
        collect(*child, stops);
    }
}

void collect(QWidget& widget, std::vector<QWidget*>& stops) {
    if (auto* tabs = qobject_cast<QTabWidget*>(&widget)) {
        // The tab bar is a single stop. It is followed by the controls of each page, in page index
        // order.
        stops.push_back(tabs->tabBar());
        for (int i = 0; i < tabs->count(); ++i) {
            collectChildren(*tabs->widget(i), stops);
        }
        return;
    }
    const bool container = qobject_cast<QGroupBox*>(&widget) != nullptr ||
                           qobject_cast<QStackedWidget*>(&widget) != nullptr ||
                           widget.metaObject() == &QWidget::staticMetaObject;
    if (container) {
        collectChildren(widget, stops);
    } else if ((widget.focusPolicy() & Qt::TabFocus) != 0) {
        stops.push_back(&widget);
    }
}

} // namespace

void SetReadingTabOrder(QWidget& root) {
    std::vector<QWidget*> stops;
    collectChildren(root, stops);
    // With fewer than two stops the order is left untouched.
    for (std::size_t i = 1; i < stops.size(); ++i) {
        QWidget::setTabOrder(stops[i - 1], stops[i]);
    }
}

} // namespace tarem::qt
