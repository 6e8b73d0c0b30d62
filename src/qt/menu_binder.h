#pragma once

#include "ui/menu_item.h"

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class QMenuBar;

namespace tarem::qt {

// Binds the model's menu tree to a QMenuBar both ways: captions, check marks and enabled
// states follow the model; a triggered action clicks its model item. A menu whose items
// change (the port list, rebuilt at run time) is rebuilt at once, so a press on the menu
// bar that rebuilds the list is seen by the menu it opens.
//
// An item with items is a submenu; an item that gets its first items later (the port
// list) becomes one then.
class MenuBinder {
public:
    MenuBinder(ui::MenuItem& bar, QMenuBar& menuBar);
    ~MenuBinder();
    MenuBinder(const MenuBinder&) = delete;
    MenuBinder& operator=(const MenuBinder&) = delete;

private:
    struct Node {
        ui::MenuItem* item = nullptr;
        QPointer<QWidget> container; // the menu bar or menu that holds the action
        QPointer<QAction> action;
        QPointer<QMenu> menu;
        ui::Notifier::Id subscription = 0;
        std::vector<ui::MenuItem*> shownItems;
        std::vector<std::unique_ptr<Node>> children;
    };

    std::unique_ptr<Node> bind(ui::MenuItem& item, QWidget* container);
    void sync(Node& node);
    void rebuildChildren(Node& node);
    // Unsubscribes from the items still alive and removes the node's actions.
    void release(Node& node, bool alive);

    QObject context_;
    Node root_;
};

} // namespace tarem::qt
