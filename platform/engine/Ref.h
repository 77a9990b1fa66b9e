#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/engine/Object.h"

namespace engine {

namespace detail {
// Set while Instantiate copies a hierarchy: maps an original object's life to its copy's.
std::shared_ptr<Life> RemapLife(const std::shared_ptr<Life>& original);
}  // namespace detail

// Weak handle to a scene object (GameObject or a component type). Tests false once the target
// is destroyed. Copies made while Instantiate copies a hierarchy point at the copied target when
// the original target is inside the copied hierarchy (that is how template references remap).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT
    Ref(T* target) {  // NOLINT: implicit from a raw pointer, like assigning an engine object
        if (target != nullptr) life_ = static_cast<const Object*>(target)->life_;
    }
    template <class U>
        requires std::convertible_to<U*, T*>
    Ref(const Ref<U>& other)  // NOLINT
        : life_(detail::RemapLife(other.life_)) {}
    Ref(const Ref& other) : life_(detail::RemapLife(other.life_)) {}
    Ref(Ref&& other) noexcept = default;
    Ref& operator=(const Ref& other) {
        life_ = detail::RemapLife(other.life_);
        return *this;
    }
    Ref& operator=(Ref&& other) noexcept = default;
    Ref& operator=(std::nullptr_t) {
        life_.reset();
        return *this;
    }

    // The target, or null when unset or destroyed.
    T* Get() const {
        if (!life_ || !life_->alive) return nullptr;
        return Cast(life_->object);
    }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    void Reset() { life_.reset(); }

    // Equality by target identity; a destroyed target equals null.
    template <class U>
    bool operator==(const Ref<U>& o) const {
        return static_cast<const void*>(LiveObject()) == static_cast<const void*>(o.LiveObject());
    }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const T* p) const { return Get() == p; }

    const Object* LiveObject() const { return (life_ && life_->alive) ? life_->object : nullptr; }

private:
    static T* Cast(Object* o) {
        if constexpr (std::is_same_v<T, Object>) return o;
        else return static_cast<T*>(o);
    }
    std::shared_ptr<detail::Life> life_;
    template <class U> friend class Ref;
};

// For plain classes (views, services) that are not scene objects: destroyed with its owner;
// guards bound to it drop their calls afterwards.
class Lifetime {
public:
    Lifetime() : alive_(std::make_shared<bool>(true)) {}
    ~Lifetime() { *alive_ = false; }
    Lifetime(const Lifetime&) : alive_(std::make_shared<bool>(true)) {}
    Lifetime& operator=(const Lifetime&) { return *this; }
    // Ends the lifetime early (a view marked disposed).
    void End() { *alive_ = false; }
    bool Alive() const { return *alive_; }
    std::shared_ptr<const bool> Token() const { return alive_; }

private:
    std::shared_ptr<bool> alive_;
};

// Binds a callback to a receiver: the returned callable does nothing once the receiver has died.
// Use for callbacks that may arrive after a frame (requests, tweens, events). Returns void.
//   request.Send(Guarded(Ref<MyView>(this), [this](const Answer& a) { Show(a); }));
template <class T, class F>
auto Guarded(Ref<T> receiver, F fn) {
    return [receiver = std::move(receiver), fn = std::move(fn)](auto&&... args) mutable {
        if (receiver) std::invoke(fn, std::forward<decltype(args)>(args)...);
    };
}
template <class F>
auto Guarded(const Lifetime& receiver, F fn) {
    return [alive = receiver.Token(), fn = std::move(fn)](auto&&... args) mutable {
        if (*alive) std::invoke(fn, std::forward<decltype(args)>(args)...);
    };
}

}  // namespace engine
