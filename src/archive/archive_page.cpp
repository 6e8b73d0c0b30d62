#include "archive/archive_page.h"

#include <array>

namespace tarem::archive {

namespace {

// Number, zone, from-text, arrow, to-text, time, date.
constexpr std::array<int, ArchivePage::GridColumns> ColumnWidths{48, 76, 140, 28, 140, 66, 84};

} // namespace

ArchivePage::ArchivePage(ui::WindowFrame& frame, link::Link& link) : frame_(frame), link_(link) {
    int y = 4;
    for (ui::Button* button : {&File_ButtA, &File_ButtB, &File_ButtC, &File_ButtD}) {
        button->setGeometry(4, y, 252, 34);
        y += 42;
    }
    TeProgressBar2.setGeometry(4, y + 4, 252, 18);
    TeProgressBar2.setVisible(false);

    FileGrid.setGeometry(264, 4, 592, 416);
    FileGrid.setFixed(1, 1);
    for (std::size_t c = 0; c < ColumnWidths.size(); ++c) {
        FileGrid.setColumnWidth(static_cast<int>(c), ColumnWidths[c]);
    }

    frame_.TeTabSheet5.onShow = [this](ui::Object& s) { TeTabSheet5Show(s); };
}

void ArchivePage::TeTabSheet5Show(ui::Object&) {
    link_.log.reset();
}

} // namespace tarem::archive
