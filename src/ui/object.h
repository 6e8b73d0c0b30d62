#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tarem::ui {

// Anything that can be the sender of an event: controls, menu items, timers.
class Object {
public:
    explicit Object(std::string name) : name_(std::move(name)) {}
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return name_; }

private:
    std::string name_;
};

// An event handler receives the object the event came from.
using Handler = std::function<void(Object& sender)>;

// The observer hook that views subscribe to: called after every state change.
class Notifier {
public:
    using Id = std::size_t;

    Id subscribe(std::function<void()> fn) {
        observers_.emplace_back(nextId_, std::move(fn));
        return nextId_++;
    }
    void unsubscribe(Id id) {
        std::erase_if(observers_, [id](const auto& o) { return o.first == id; });
    }
    void notify() const {
        // Copy first: an observer may subscribe or unsubscribe while being notified.
        const auto snapshot = observers_;
        for (const auto& o : snapshot) {
            o.second();
        }
    }

private:
    std::vector<std::pair<Id, std::function<void()>>> observers_;
    Id nextId_ = 1;
};

} // namespace tarem::ui
