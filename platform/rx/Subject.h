#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace rx {

// The payload of a stream that only says "something happened".
struct Unit {
    bool operator==(const Unit&) const = default;
};

// Handle of one subscription. Copies share the subscription; Dispose is idempotent and safe
// after the subject is gone. Dropping the handle does not unsubscribe (see ScopedSubscription).
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> dispose)
        : state_(std::make_shared<State>(State{std::move(dispose)})) {}

    void Dispose() {
        if (!state_ || !state_->dispose) return;
        auto dispose = std::move(state_->dispose);
        state_->dispose = nullptr;
        dispose();
    }
    bool IsDisposed() const { return !state_ || !state_->dispose; }

private:
    struct State {
        std::function<void()> dispose;
    };
    std::shared_ptr<State> state_;
};

// Disposes its subscription when it goes out of scope (for components that die).
class ScopedSubscription {
public:
    ScopedSubscription() = default;
    explicit ScopedSubscription(Subscription s) : s_(std::move(s)) {}
    ~ScopedSubscription() { s_.Dispose(); }
    ScopedSubscription(ScopedSubscription&& o) noexcept : s_(std::exchange(o.s_, Subscription())) {}
    ScopedSubscription& operator=(ScopedSubscription&& o) noexcept {
        if (this != &o) {
            s_.Dispose();
            s_ = std::exchange(o.s_, Subscription());
        }
        return *this;
    }
    ScopedSubscription(const ScopedSubscription&) = delete;
    ScopedSubscription& operator=(const ScopedSubscription&) = delete;
    void Dispose() { s_.Dispose(); }

private:
    Subscription s_;
};

// A stream that observers subscribe to.
template <typename T>
class Observable {
public:
    virtual ~Observable() = default;
    virtual Subscription Subscribe(std::function<void(const T&)> onNext, std::function<void()> onCompleted = {}) = 0;
};

// Hot subject: OnNext reaches the observers subscribed at that moment, in subscription order.
// Observers added while it runs wait for the next value; observers disposed while it runs are
// not called any more. After OnCompleted (or Dispose) values are ignored; a later subscriber
// gets OnCompleted at once when the subject completed, nothing when it was disposed.
template <typename T>
class Subject : public Observable<T> {
public:
    Subject() : core_(std::make_shared<Core>()) {}
    ~Subject() override { Dispose(); }
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;

    Subscription Subscribe(std::function<void(const T&)> onNext, std::function<void()> onCompleted = {}) override {
        if (core_->disposed) return {};
        if (core_->completed) {
            if (onCompleted) onCompleted();
            return {};
        }
        auto observer = std::make_shared<Observer>(Observer{std::move(onNext), std::move(onCompleted), true});
        core_->observers.push_back(observer);
        std::weak_ptr<Core> weakCore = core_;
        std::weak_ptr<Observer> weakObserver = observer;
        return Subscription([weakCore, weakObserver] {
            auto o = weakObserver.lock();
            if (!o) return;
            o->alive = false;
            if (auto core = weakCore.lock()) {
                auto& list = core->observers;
                for (auto it = list.begin(); it != list.end(); ++it)
                    if (*it == o) {
                        list.erase(it);
                        break;
                    }
            }
        });
    }

    void OnNext(const T& value) {
        if (core_->completed || core_->disposed) return;
        auto core = core_;  // a handler may destroy the subject
        const auto snapshot = core->observers;
        for (const auto& o : snapshot) {
            if (core->disposed) return;
            if (o->alive && o->onNext) o->onNext(value);
        }
    }

    // For streams without payload.
    template <typename U = T, typename = std::enable_if_t<std::is_same_v<U, Unit>>>
    void OnNext() {
        OnNext(Unit{});
    }

    void OnCompleted() {
        if (core_->completed || core_->disposed) return;
        auto core = core_;
        core->completed = true;
        const auto snapshot = std::exchange(core->observers, {});
        for (const auto& o : snapshot) {
            if (!o->alive) continue;
            o->alive = false;
            if (o->onCompleted) o->onCompleted();
        }
    }

    // Drops every observer without telling them; later values are ignored.
    void Dispose() {
        if (core_->disposed) return;
        core_->disposed = true;
        for (auto& o : core_->observers) o->alive = false;
        core_->observers.clear();
    }

    bool HasObservers() const { return !core_->observers.empty(); }
    bool IsCompleted() const { return core_->completed; }
    bool IsDisposed() const { return core_->disposed; }

    Observable<T>& AsObservable() { return *this; }

private:
    struct Observer {
        std::function<void(const T&)> onNext;
        std::function<void()> onCompleted;
        bool alive;
    };
    struct Core {
        std::vector<std::shared_ptr<Observer>> observers;
        bool completed = false;
        bool disposed = false;
    };
    std::shared_ptr<Core> core_;
};

}  // namespace rx
