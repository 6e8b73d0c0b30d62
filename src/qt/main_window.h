#pragma once

#include "app/tform1.h"
#include "qt/binder.h"

#include <QMainWindow>

#include <memory>

class QScrollArea;

namespace tarem::qt {

// The tool's window: the menu bar and, below it, the 866 x 710 client area with one
// widget per control of the window model. It owns nothing but its widgets and their
// binding; the model decides everything.
class MainWindow final : public QMainWindow {
public:
    explicit MainWindow(app::TForm1& form);
    ~MainWindow() override;

    // Runs the window model's creation steps for the screen the window opens on, then
    // fixes the window's size (scrolling when the whole window, frame and menu bar
    // included, is too high for the part of the screen the desktop leaves free) and centres
    // it there.
    void start();
    // Runs the creation steps for a screen of the given height.
    void start(int screenHeight);

    // The client area below the menu bar.
    QWidget* content() const { return content_; }
    QScrollArea* scrollArea() const { return scroll_; }

protected:
    bool event(QEvent* event) override;

private:
    // Title bar and borders, as far as the window system has told them.
    int decorationHeight() const;
    // Fits the window again once the window system has added a frame of another height.
    void refitToFrame();
    void fixSize();
    void centre();

    app::TForm1& form_;
    QScrollArea* scroll_;
    QWidget* content_;
    std::unique_ptr<Binder> binder_;
    int screenHeight_ = 0;
    int decoration_ = 0;
};

} // namespace tarem::qt
