#include "qt/control_views.h"

#include <QTabWidget>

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
