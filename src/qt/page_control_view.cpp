#include "qt/control_views.h"

#include <QKeySequence>
#include <QShortcut>
#include <QTabWidget>

#include <utility>

namespace tarem::qt {

PageControlView::PageControlView(ui::PageControl& pages, QWidget* parent)
    : ControlView(pages, new QTabWidget(parent)), model_(pages),
      tabs_(static_cast<QTabWidget*>(widget())) {
    for (ui::TabSheet* page : model_.pages()) {
        auto* pageWidget = new QWidget;
        tabs_->addTab(pageWidget, QString::fromStdString(page->caption()));
        pageWidgets_[page] = pageWidget;
        watch(*page);
    }
    // A tab chosen by the user (mouse or keyboard) is the user's choice of the page; the
    // model may refuse it, so the shown tab is then put back.
    QObject::connect(tabs_, &QTabWidget::currentChanged, context(), [this](int index) {
        if (index >= 0 && static_cast<std::size_t>(index) < model_.pages().size()) {
            model_.selectPage(*model_.pages()[static_cast<std::size_t>(index)]);
        }
        sync();
    });
    // Ctrl+PageDown and Ctrl+PageUp show the next and the previous page, as Ctrl+Tab and
    // Ctrl+Shift+Tab do. As the window's shortcuts they come before the focused control, which
    // would otherwise take them for PageDown and PageUp and step its value: a drop-down on a
    // page of settings then writes the value it stepped to, to the panel.
    for (const auto& [key, step] :
         {std::pair{Qt::Key_PageDown, 1}, std::pair{Qt::Key_PageUp, -1}}) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | key), tabs_);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, context(),
                         [this, step = step] { showNeighbour(step); });
    }
}

void PageControlView::showNeighbour(int step) {
    // The next tab the user can choose, round past the ends; the model takes the choice as
    // it takes a click on that tab.
    const int count = tabs_->count();
    int index = tabs_->currentIndex();
    for (int tried = 1; tried < count; ++tried) {
        index = (index + step + count) % count;
        if (tabs_->isTabVisible(index) && tabs_->isTabEnabled(index)) {
            tabs_->setCurrentIndex(index);
            return;
        }
    }
}

QWidget* PageControlView::childParent(ui::Control& child) {
    const auto it = pageWidgets_.find(&child);
    return it != pageWidgets_.end() ? it->second : ControlView::childParent(child);
}

void PageControlView::syncContent() {
    const auto& pages = model_.pages();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const int index = static_cast<int>(i);
        tabs_->setTabText(index, QString::fromStdString(pages[i]->caption()));
        tabs_->setTabVisible(index, pages[i]->visible());
        tabs_->setTabEnabled(index, pages[i]->enabled());
        if (pages[i] == model_.activePage()) {
            tabs_->setCurrentIndex(index);
        }
    }
}

} // namespace tarem::qt
