#include "qt/combo_box.h"

#include <QAbstractItemView>
#include <QScrollBar>

#include <algorithm>

namespace tarem::qt {

void ComboBox::showPopup() {
    // Measured as the list draws its entries, in the font and style they have now.
    QAbstractItemView* list = view();
    int widest = 0;
    for (int row = 0; row < count(); ++row) {
        widest =
            std::max(widest, list->sizeHintForIndex(model()->index(row, modelColumn())).width());
    }
    const int scrollBar =
        count() > maxVisibleItems() ? list->verticalScrollBar()->sizeHint().width() : 0;
    list->setMinimumWidth(widest + 2 * list->frameWidth() + scrollBar);
    QComboBox::showPopup();
}

} // namespace tarem::qt
