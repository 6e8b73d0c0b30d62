#pragma once

#include "ui/button.h"
#include "ui/control.h"
#include "ui/memo.h"
#include "ui/menu_item.h"
#include "ui/page_control.h"
#include "ui/status_bar.h"

#include <array>

namespace tarem::ui {

// The main window's frame: the controls that every page and operation shares (menus,
// page control and its six pages, the two logs, the progress bar, the tool bar button
// and the status bar). The pages fill their tab sheets with their own controls.
struct WindowFrame {
    WindowFrame();

    static constexpr int ClientWidth = 866;
    static constexpr int ClientHeight = 710;

    Control Form1{"Form1", nullptr};

    // Menus.
    MenuItem TeMenuBar1{"TeMenuBar1"};
    MenuItem CustomItem1{"CustomItem1", "Connection"};
    MenuItem PORT1{"PORT1", "Port"};
    MenuItem BaudRate{"BaudRate", "BaudRate"};
    MenuItem BR_1200{"BR_1200", "1200"};
    MenuItem BR_2400{"BR_2400", "2400"};
    MenuItem BR_4800{"BR_4800", "4800"};
    MenuItem BR_9600{"BR_9600", "9600"};
    MenuItem BR_14400{"BR_14400", "14400"};
    MenuItem BR_19200{"BR_19200", "19200"};
    MenuItem BR_38400{"BR_38400", "38400"};
    MenuItem BR_57600{"BR_57600", "57600"};
    MenuItem CustomItem4{"CustomItem4", "Search"};
    MenuItem CustomItem5{"CustomItem5", "Start"};
    MenuItem CustomItem6{"CustomItem6", "Delay"};
    MenuItem CustomItem7{"CustomItem7", "100ms"};
    MenuItem CustomItem8{"CustomItem8", "150ms"};
    MenuItem CustomItem9{"CustomItem9", "200ms"};
    MenuItem CustomItem10{"CustomItem10", "250ms"};
    MenuItem CustomItem11{"CustomItem11", "300ms"};
    MenuItem CustomItem12{"CustomItem12", "350ms"};
    MenuItem CustomItem2{"CustomItem2", "Upgrade"};
    MenuItem CustomItem13{"CustomItem13", "Upgrade Firmware"};
    MenuItem CustomItem14{"CustomItem14", "-"};

    // The baud-rate items by BaudIndex.
    std::array<MenuItem*, 8> baudItems() {
        return {&BR_1200, &BR_2400, &BR_4800, &BR_9600, &BR_14400, &BR_19200, &BR_38400, &BR_57600};
    }
    // The search delay items, 100 to 350 ms.
    std::array<MenuItem*, 6> delayItems() {
        return {&CustomItem7,  &CustomItem8,  &CustomItem9,
                &CustomItem10, &CustomItem11, &CustomItem12};
    }

    // Tool bar.
    Button BUTT_A9{"BUTT_A9", &Form1};

    // Pages, in tab order.
    PageControl TePageControl1{"TePageControl1", &Form1};
    TabSheet TeTabSheet3{"TeTabSheet3", &TePageControl1, "СТАТУС"};
    TabSheet TeTabSheet2{"TeTabSheet2", &TePageControl1, "ПРОГРАММИРОВАНИЕ"};
    TabSheet TeTabSheet1{"TeTabSheet1", &TePageControl1, "ПРОГРАММИРОВАНИЕ ШС"};
    TabSheet TeTabSheet4{"TeTabSheet4", &TePageControl1, "ПРОГРАММИРОВАНИЕ АСПТ"};
    TabSheet TeTabSheet5{"TeTabSheet5", &TePageControl1, "АРХИВ СОБЫТИЙ"};
    TabSheet TeTabSheet6{"TeTabSheet6", &TePageControl1, "КАЛИБРОВКА"};

    // Logs, progress and status.
    Memo TeMemo1{"TeMemo1", &Form1};
    Memo TeMemo2{"TeMemo2", &Form1};
    ProgressBar TeProgressBar1{"TeProgressBar1", &Form1, 1, 247};
    StatusBar StatusBar1{"StatusBar1",
                         &Form1,
                         {{"", 50, Align::Center},
                          {"BaudRate = 9600", 100, Align::Center},
                          {"DEVICE : A = 247; Baud = 9600", 350, Align::Left},
                          {"", 1000, Align::Left}}};
};

} // namespace tarem::ui
