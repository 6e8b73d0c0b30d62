#pragma once

#include "ui/object.h"

#include <string>
#include <string_view>
#include <vector>

namespace tarem::ui {

// Position and size in pixels, relative to the parent control.
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

enum class Align { Left, Center, Right };

// A node of the window's control tree. Children register with their parent on
// construction and leave it on destruction; the parent does not own them.
class Control : public Object {
public:
    Control(std::string name, Control* parent);
    ~Control() override;

    Control* parent() const { return parent_; }
    const std::vector<Control*>& children() const { return children_; }
    // Finds a control of this subtree by name (this one included), or nullptr.
    Control* find(std::string_view name);

    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption);
    const std::string& hint() const { return hint_; }
    void setHint(std::string hint);
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool visible() const { return visible_; }
    void setVisible(bool visible);
    // Enabled, and every parent enabled: only then does the control take user input.
    bool effectivelyEnabled() const;
    Rect geometry() const { return geometry_; }
    void setGeometry(Rect r);
    void setGeometry(int x, int y, int w, int h) { setGeometry(Rect{x, y, w, h}); }
    Align alignment() const { return alignment_; }
    void setAlignment(Align a);

    // Observers are told after every change of the control's state.
    Notifier& changed() { return changed_; }

protected:
    void notify() const { changed_.notify(); }

private:
    Control* parent_;
    std::vector<Control*> children_;
    std::string caption_;
    std::string hint_;
    bool enabled_ = true;
    bool visible_ = true;
    Rect geometry_;
    Align alignment_ = Align::Left;
    Notifier changed_;
};

// A text label.
class Label final : public Control {
public:
    Label(std::string name, Control* parent, std::string caption = {});
};

// A framed group of controls with a caption.
class GroupBox final : public Control {
public:
    GroupBox(std::string name, Control* parent, std::string caption = {});
};

} // namespace tarem::ui
