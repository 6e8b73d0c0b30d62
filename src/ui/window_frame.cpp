/*
 * Builds the fixed menu tree, the tab order and the starting visibility from the frame's members.
 */
#include "ui/window_frame.h"

namespace tarem::ui {

WindowFrame::WindowFrame() {
    Form1.setCaption("ТАРЕМ-16И   (MODBUS-RTU)       V3.7 - 2025");
    Form1.setGeometry(0, 0, ClientWidth, ClientHeight);

    TeMenuBar1.add(CustomItem1);
    CustomItem1.add(PORT1);
    CustomItem1.add(BaudRate);
    for (MenuItem* item : baudItems()) {
        BaudRate.add(*item);
    }
    TeMenuBar1.add(CustomItem4);
    CustomItem4.add(CustomItem5);
    CustomItem4.add(CustomItem6);
    for (MenuItem* item : delayItems()) {
        CustomItem6.add(*item);
    }
    // The 150 ms delay item starts checked.
    CustomItem8.setChecked(true);
    TeMenuBar1.add(CustomItem2);
    CustomItem2.add(CustomItem13);
    CustomItem14.setSeparator(true);
    CustomItem2.add(CustomItem14);

    BUTT_A9.setHint("Отключение звука");
    BUTT_A9.setPicture("sound-off");

    // Pages are added in tab order rather than name order, so the first one, TeTabSheet3, becomes
    // the shown page.
    for (TabSheet* page :
         {&TeTabSheet3, &TeTabSheet2, &TeTabSheet1, &TeTabSheet4, &TeTabSheet5, &TeTabSheet6}) {
        TePageControl1.addPage(*page);
    }

    TeMemo1.add("TX :");
    TeMemo1.add("RX :");
    TeMemo2.add("TX :");
    TeMemo2.add("RX :");
    // At start, only the first log is shown and the progress bar is hidden.
    TeMemo2.setVisible(false);
    TeProgressBar1.setVisible(false);
}

} // namespace tarem::ui
