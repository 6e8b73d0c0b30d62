/*
 * Mirrors the model's menu tree as a tree of nodes, each holding the Qt action for one item and,
 * for a submenu, its QMenu. The constructor syncs the root, and sync builds each level through
 * rebuildChildren and bind, which syncs each new node in turn, so the whole tree is built
 * recursively. Every node listens to its item's changed notifier and syncs on it. A triggered
 * action clicks its item and then syncs. Child lists are compared by pointer and rebuilt whole on
 * any difference. Release unsubscribes and deletes the Qt objects, leaves first.
 */
#include "qt/menu_binder.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>

#include <algorithm>

namespace tarem::qt {

namespace {

QString text(const ui::MenuItem& item) {
    return QString::fromStdString(item.caption());
}

// A menu of the menu bar opens with Alt and its first letter unless its caption marks
// another one.
QString menuBarText(const ui::MenuItem& item) {
    // For example "File" becomes "&File", while "&Port" and an empty caption are kept as they are.
    const QString caption = text(item);
    return caption.contains(QLatin1Char('&')) || caption.isEmpty() ? caption
                                                                   : QLatin1Char('&') + caption;
}

} // namespace

MenuBinder::MenuBinder(ui::MenuItem& bar, QMenuBar& menuBar) {
    root_.item = &bar;
    root_.container = &menuBar;
    // The root has no action, so its sync only compares and rebuilds the top-level menus.
    root_.subscription = bar.changed().subscribe([this] { sync(root_); });
    sync(root_);
}

MenuBinder::~MenuBinder() {
    release(root_, true);
}

// A separator, a submenu or a plain action, each owned by the container. Every entry placed
// straight on the menu bar becomes a menu, even with no items yet. The lambdas keep a raw pointer
// to the node, which stays valid while its parent's children vector owns it. Using context_ as the
// receiver ends the connections when the binder goes.
std::unique_ptr<MenuBinder::Node> MenuBinder::bind(ui::MenuItem& item, QWidget* container) {
    auto node = std::make_unique<Node>();
    node->item = &item;
    node->container = container;
    if (item.separator()) {
        node->action = new QAction(container);
        node->action->setSeparator(true);
    } else if (!item.items().empty() || qobject_cast<QMenuBar*>(container) != nullptr) {
        node->menu = new QMenu(container);
        node->action = node->menu->menuAction();
    } else {
        node->action = new QAction(text(item), container);
    }
    container->addAction(node->action);
    node->action->setObjectName(QString::fromStdString(item.name()));
    Node* raw = node.get();
    // Syncing right after the click shows the item's state as the click left it.
    QObject::connect(node->action, &QAction::triggered, &context_, [this, raw] {
        raw->item->click();
        sync(*raw);
    });
    node->subscription = item.changed().subscribe([this, raw] { sync(*raw); });
    sync(*raw);
    return node;
}

void MenuBinder::sync(Node& node) {
    ui::MenuItem& item = *node.item;
    if (node.action != nullptr) {
        // Keeps the setters below from emitting the action's own signals while the model's state
        // is copied in.
        const QSignalBlocker blocker(node.action);
        const bool onMenuBar = qobject_cast<QMenuBar*>(node.container.data()) != nullptr;
        node.action->setText(onMenuBar ? menuBarText(item) : text(item));
        node.action->setEnabled(item.enabled());
        // Only a checked item is checkable: no empty check box beside the others.
        node.action->setCheckable(item.checked());
        node.action->setChecked(item.checked());
        // An item that was a plain action and now has items gets its submenu here.
        if (node.menu == nullptr && !item.items().empty()) {
            node.menu = new QMenu(text(item), node.container);
            node.action->setMenu(node.menu);
        }
    }
    // The lists are compared by pointer, so the same items in the same order keep their nodes.
    if (node.shownItems != item.items()) {
        rebuildChildren(node);
    }
}

void MenuBinder::rebuildChildren(Node& node) {
    const std::vector<ui::MenuItem*>& items = node.item->items();
    for (auto& child : node.children) {
        // An item no longer listed was freed with the list it belonged to.
        const bool alive = std::find(items.begin(), items.end(), child->item) != items.end();
        // A child whose item is gone is not unsubscribed, as its notifier was freed with it.
        release(*child, alive);
    }
    node.children.clear();
    node.shownItems = items;
    QWidget* container =
        node.menu != nullptr ? static_cast<QWidget*>(node.menu.data()) : node.container.data();
    for (ui::MenuItem* child : items) {
        node.children.push_back(bind(*child, container));
    }
}

void MenuBinder::release(Node& node, bool alive) {
    for (auto& child : node.children) {
        release(*child, alive);
    }
    node.children.clear();
    if (alive) {
        node.item->changed().unsubscribe(node.subscription);
    }
    // A submenu's action belongs to its menu; any other action to its container.
    delete node.menu.data();
    // A submenu's action was the menu's and went with it, and the QPointer then reads null. An
    // action whose container is already gone is also skipped.
    if (node.action != nullptr && node.action->parent() == node.container) {
        delete node.action;
    }
}

} // namespace tarem::qt
