#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"

namespace Korvel::Delvmar::Managers {

namespace detail {

// What every list of the bus shares: its name, kind and reset (for the bus's table and tests).
class EventListBase {
public:
    EventListBase(std::string_view name, bool slot) : name_(name), slot_(slot) {}
    virtual ~EventListBase() = default;
    EventListBase(const EventListBase&) = delete;
    EventListBase& operator=(const EventListBase&) = delete;

    std::string_view Name() const { return name_; }
    // A plain callback slot rather than a list with subscriptions.
    bool IsSlot() const { return slot_; }
    // Live handlers (a slot: 1 when set).
    virtual size_t Count() const = 0;
    virtual void Clear() = 0;
    // Removes one subscription; false when it is not there (any more).
    virtual bool Remove(uint64_t id) = 0;

private:
    std::string_view name_;
    bool slot_;
};

}  // namespace detail

// What subscribing returns. Keeping it is optional: subscriptions last until unsubscribed (or
// until their receiver dies). A plain value; dropping it does not unsubscribe.
class Subscription {
public:
    Subscription() = default;
    Subscription(detail::EventListBase* list, uint64_t id) : list_(list), id_(id) {}
    // Removes this subscription; later calls do nothing.
    void Unsubscribe() {
        if (list_ != nullptr) list_->Remove(id_);
        list_ = nullptr;
    }
    bool Empty() const { return list_ == nullptr; }

private:
    detail::EventListBase* list_ = nullptr;
    uint64_t id_ = 0;
};

// One event of the bus: an ordered list of handlers called synchronously, in subscription order,
// by Raise. A handler may stand in the list more than once and then runs once per subscription.
// During a raise, handlers added are first called by the next raise and handlers removed are not
// called any more; a nested raise of the same list runs to its end first. A handler bound to a
// receiver does nothing once the receiver is destroyed: it is dropped at the next raise and no
// longer counts. A raise allocates nothing.
template <class... Args>
class EventList final : public detail::EventListBase {
public:
    using Handler = std::function<void(Args...)>;

    explicit EventList(std::string_view name) : EventListBase(name, false) {}

    // Unbound: lasts until unsubscribed (static code and tests).
    Subscription Subscribe(Handler handler) { return Add(std::move(handler), nullptr); }
    // Bound to a scene object (a component or a game object): the way scene components subscribe.
    Subscription Subscribe(const engine::Object* receiver, Handler handler) {
        if (receiver == nullptr) return Add(std::move(handler), nullptr);
        auto life = engine::detail::LifeOf(receiver);
        const bool* alive = &life->alive;
        return Add(std::move(handler), std::shared_ptr<const bool>(std::move(life), alive));
    }
    // Bound to a plain class's Lifetime.
    Subscription Subscribe(const engine::Lifetime& receiver, Handler handler) {
        return Add(std::move(handler), receiver.Token());
    }
    // A component's method, bound to the component:  EventManager::LoadGame.Subscribe(this, &Garage::Load);
    template <class R, class T, class... P>
        requires std::is_base_of_v<T, R>
    Subscription Subscribe(R* receiver, void (T::*method)(P...)) {
        static_assert(std::is_base_of_v<engine::Object, R>, "bind plain classes through a Lifetime and a lambda");
        T* target = receiver;
        return Subscribe(static_cast<const engine::Object*>(receiver),
                         Handler([target, method](Args... args) { (target->*method)(std::forward<Args>(args)...); }));
    }

    void Raise(Args... args) {
        if (entries_.empty()) return;
        const size_t count = entries_.size();
        RaiseScope scope(*this);
        for (size_t i = 0; i < count; ++i) {
            // Entries stay in place while handlers subscribe (and the vector grows) during the call.
            Entry& entry = *entries_[i];
            if (entry.removed) continue;
            if (entry.alive && !*entry.alive) {
                entry.removed = true;
                dirty_ = true;
                continue;
            }
            entry.handler(args...);
        }
    }

    size_t Count() const override {
        size_t live = 0;
        for (const auto& entry : entries_)
            if (!entry->removed && (!entry->alive || *entry->alive)) ++live;
        return live;
    }
    bool Empty() const { return Count() == 0; }

    void Clear() override {
        if (raising_ > 0) {
            for (auto& entry : entries_) entry->removed = true;
            dirty_ = true;
        } else {
            entries_.clear();
        }
    }

    bool Remove(uint64_t id) override {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if ((*it)->id != id || (*it)->removed) continue;
            if (raising_ > 0) {
                // The handler may be the one running: it goes when the raise ends.
                (*it)->removed = true;
                dirty_ = true;
            } else {
                entries_.erase(it);
            }
            return true;
        }
        return false;
    }

private:
    struct Entry {
        uint64_t id = 0;
        Handler handler;
        std::shared_ptr<const bool> alive;  // the receiver's life; null when unbound
        bool removed = false;
    };

    struct RaiseScope {
        explicit RaiseScope(EventList& list) : list_(list) { ++list_.raising_; }
        ~RaiseScope() {
            if (--list_.raising_ == 0 && list_.dirty_) {
                std::erase_if(list_.entries_, [](const std::unique_ptr<Entry>& e) { return e->removed; });
                list_.dirty_ = false;
            }
        }
        RaiseScope(const RaiseScope&) = delete;
        RaiseScope& operator=(const RaiseScope&) = delete;
        EventList& list_;
    };

    Subscription Add(Handler handler, std::shared_ptr<const bool> alive) {
        if (!handler) return {};
        entries_.push_back(std::make_unique<Entry>(Entry{++lastId_, std::move(handler), std::move(alive), false}));
        return Subscription(this, lastId_);
    }

    std::vector<std::unique_ptr<Entry>> entries_;
    uint64_t lastId_ = 0;
    int raising_ = 0;
    bool dirty_ = false;
};

// A plain callback field of the bus: assigned rather than subscribed, raised like a list.
template <class... Args>
class EventSlot final : public detail::EventListBase {
public:
    using Handler = std::function<void(Args...)>;

    explicit EventSlot(std::string_view name) : EventListBase(name, true) {}

    EventSlot& operator=(Handler handler) {
        handler_ = std::move(handler);
        return *this;
    }
    explicit operator bool() const { return static_cast<bool>(handler_); }

    // Nothing when unset.
    void Raise(Args... args) const {
        if (!handler_) return;
        auto call = handler_;  // the handler may reassign the slot
        call(args...);
    }

    size_t Count() const override { return handler_ ? 1 : 0; }
    void Clear() override { handler_ = nullptr; }
    bool Remove(uint64_t) override { return false; }

private:
    Handler handler_;
};

}  // namespace Korvel::Delvmar::Managers
