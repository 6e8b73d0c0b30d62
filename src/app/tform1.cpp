#include "app/tform1.h"

#include "app/frame_layout.h"

namespace tarem::app {

TForm1::TForm1(ui::EventLoop& loop, link::SerialPort& port, Services services)
    : link(loop, port, frame.TeMemo1), status(frame, link, services.clock),
      parameters(frame, link, services.clock), ports(frame, link, services.ports, services.files),
      connection(frame, link, services.dialogs, ports), loops(frame, link), aspt(frame, link),
      calibration(frame, link),
      archive(frame, link, connection,
              archive::ArchiveServices{services.clock, services.dialogs, services.files}),
      search(frame, link, connection),
      firmware(frame, link, connection, services.dialogs, services.files) {
    LayOutFrame(frame);
    search.focusMenuBar = [this] { FormActivate(); };
}

void TForm1::FormCreate(int screenHeight) {
    FitToScreen(screenHeight);

    link.ClearRequest();
    link.SetDeviceAddress(247);
    link.SetBaudIndex(3);
    const auto& s = link.state;

    connection.TeLabel5.setCaption(std::string(link::AddressCaptionPrefix) +
                                   link::FormatZeroPadded(s.DeviceAddress, 3));
    connection.TeSpinEdit1.setValue(s.DeviceAddress);
    connection.TeSpinEdit2.setValue(s.DeviceAddress);

    status.FillStatusGrids();
    applyBaudIndex();
    calibration.FillAdcGridTitles();
    ports.DiscoverPorts();
}

void TForm1::FitToScreen(int screenHeight) {
    // The whole window counts, not only its client area: on a 768-pixel screen the client
    // area alone fits, but with the title and menu bars the status bar falls off the screen.
    height_ = ui::WindowFrame::ClientHeight + frameHeight;
    width_ = ui::WindowFrame::ClientWidth;
    scrollable_ = screenHeight - ScreenReserve < height_;
    if (scrollable_) {
        height_ = screenHeight - ScreenReserve;
        // The contents are taller than the window now, so the vertical scroll bar shows.
        width_ += scrollBarWidth;
    }
}

void TForm1::applyBaudIndex() {
    const std::uint8_t index = link.state.BaudIndex;
    ports.ApplyLocalBaudRate(index);
    frame.StatusBar1.setPanelText(2, std::string(link::DevicePrefixLatin) +
                                         link::FormatZeroPadded(link.state.DeviceAddress, 3) +
                                         "; Baud = " + link::BaudTexts[index]);
}

void TForm1::FormActivate() {
    if (focusMenuBar) {
        focusMenuBar();
    }
}

void TForm1::TeMenuBar1MouseDown() {
    ports.DiscoverPorts();
}

} // namespace tarem::app
