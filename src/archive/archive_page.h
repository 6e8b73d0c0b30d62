#pragma once

#include "link/link.h"
#include "ui/button.h"
#include "ui/grid.h"
#include "ui/memo.h"
#include "ui/window_frame.h"

namespace tarem::archive {

// The page "АРХИВ СОБЫТИЙ": the four archive buttons, the grid of the last 20 records and
// the progress bar of the two reading operations.
class ArchivePage {
public:
    static constexpr int GridColumns = 7;
    static constexpr int GridRows = 21;

    ArchivePage(ui::WindowFrame& frame, link::Link& link);
    ArchivePage(const ArchivePage&) = delete;
    ArchivePage& operator=(const ArchivePage&) = delete;

private:
    ui::WindowFrame& frame_;

public:
    ui::Button File_ButtA{"File_ButtA", &frame_.TeTabSheet5, "АРХИВ : СКАЧАТЬ В ФАЙЛ"};
    ui::Button File_ButtB{"File_ButtB", &frame_.TeTabSheet5, "АРХИВ : ПОСЛЕДНИЕ 20 ЗАПИСЕЙ"};
    ui::Button File_ButtC{"File_ButtC", &frame_.TeTabSheet5, "АРХИВ : КОЛИЧЕСТВО ЗАПИСЕЙ"};
    ui::Button File_ButtD{"File_ButtD", &frame_.TeTabSheet5, "АРХИВ : СБРОС"};
    // Row 0 stays empty; rows 1..20: number, zone, from, arrow, to, time, date.
    ui::Grid FileGrid{"FileGrid", &frame_.TeTabSheet5, GridColumns, GridRows};
    ui::ProgressBar TeProgressBar2{"TeProgressBar2", &frame_.TeTabSheet5, 0, 20};

    // Showing the page clears the traffic log to "TX :" and "RX :"; it sends nothing.
    void TeTabSheet5Show(ui::Object& sender);

private:
    link::Link& link_;
};

} // namespace tarem::archive
