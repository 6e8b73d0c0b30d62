#pragma once

#include "ui/control.h"

#include <cstdint>

namespace tarem::ui {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb Red{255, 0, 0};
inline constexpr Rgb Blue{0, 0, 255};
inline constexpr Rgb Navy{0, 0, 128};

// A read-only multi-line text pane with one text colour for all its lines.
class Memo final : public Control {
public:
    Memo(std::string name, Control* parent) : Control(std::move(name), parent) {}

    const std::vector<std::string>& lines() const { return lines_; }
    void add(std::string line) {
        lines_.push_back(std::move(line));
        notify();
    }
    void clear() {
        lines_.clear();
        notify();
    }
    // All lines at once, with one notification: a view redraws once for the whole change.
    void setLines(std::vector<std::string> lines) {
        if (lines != lines_) {
            lines_ = std::move(lines);
            notify();
        }
    }
    Rgb color() const { return color_; }
    void setColor(Rgb c) {
        if (!(color_ == c)) {
            color_ = c;
            notify();
        }
    }

private:
    std::vector<std::string> lines_;
    Rgb color_ = Navy;
};

// A progress bar with its range and position.
class ProgressBar final : public Control {
public:
    ProgressBar(std::string name, Control* parent, int minimum, int maximum)
        : Control(std::move(name), parent), min_(minimum), max_(maximum), position_(minimum) {}

    int minimum() const { return min_; }
    int maximum() const { return max_; }
    int position() const { return position_; }
    void setRange(int minimum, int maximum) {
        min_ = minimum;
        max_ = maximum;
        notify();
    }
    void setPosition(int p) {
        if (p != position_) {
            position_ = p;
            notify();
        }
    }

private:
    int min_;
    int max_;
    int position_;
};

} // namespace tarem::ui
