/*
 * Turns changes of a component's enabled flag into OnEnable and OnDisable calls, passes its
 * routines to the world, and delivers named messages to its handlers. Callbacks run through the
 * world's Call, which is given the component they belong to. The handler list stays null until the
 * first AddMessage, so readers test it first.
 */
#include "platform/engine/Component.h"

#include <fmt/format.h>

#include "platform/engine/Log.h"
#include "platform/engine/internal/World.h"

namespace engine {

// Only the enabled flag and the handlers carry over; object, type, life-cycle flags and list slots
// keep their defaults, so the copy starts unattached and not awoken.
Component::Component(const Component& other)
    : Object(other),
      enabled_(other.enabled_),
      messages_(other.messages_ ? std::make_unique<Messages>(*other.messages_) : nullptr) {}

Component::~Component() = default;

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (gameObject_ == nullptr) return;
    auto& w = detail::W();
    w.Touch(gameObject_);
    if (enabled) w.Enlist(this);
    if (!awoken_ || destroying_ || !gameObject_->ActiveInHierarchy()) return;
    // The notified flag flips before the callback, so SetEnabled(false) called inside OnEnable on
    // an active object runs OnDisable at once.
    if (enabled && !enabledNotified_) {
        enabledNotified_ = true;
        w.QueueStart(this);
        w.Call(this, "OnEnable", [this] { OnEnable(); });
    } else if (!enabled && enabledNotified_) {
        enabledNotified_ = false;
        w.Call(this, "OnDisable", [this] { OnDisable(); });
    }
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && gameObject_ != nullptr && gameObject_->ActiveInHierarchy() && !destroying_;
}

const std::string& Component::Tag() const { return gameObject_->Tag(); }
bool Component::CompareTag(std::string_view tag) const { return gameObject_->CompareTag(tag); }

RoutineHandle Component::StartRoutine(Routine routine) { return detail::W().StartRoutine(this, std::move(routine)); }

void Component::StopRoutine(RoutineHandle handle) {
    if (!handle.Empty()) detail::W().StopRoutine(this, handle.Id());
}

void Component::StopAllRoutines() {
    if (routineCount_ > 0) detail::W().StopRoutinesOf(this);
}

void Component::AddMessage(std::string name, MessageHandler handler) {
    if (!messages_) messages_ = std::make_unique<Messages>();
    messages_->emplace_back(std::move(name), std::move(handler));
}

bool Component::HasMessage(std::string_view name) const {
    if (messages_)
        for (const auto& m : *messages_)
            if (m.first == name) return true;
    return false;
}

bool Component::Receive(std::string_view name, const std::any& arg) {
    bool any = false;
    if (!messages_) return any;
    // A handler may destroy this component; the loop tests this before it reads messages_ again.
    auto life = detail::LifeOf(this);
    // Handlers may register more handlers; walk by index over the ones present now.
    for (size_t i = 0, n = messages_->size(); i < n && life->alive; ++i) {
        if ((*messages_)[i].first != name) continue;
        any = true;
        // Copied because a handler that registers another can make the vector reallocate while it
        // runs.
        auto handler = (*messages_)[i].second;
        detail::W().Call(this, "SendMessage", [&] { handler(*this, arg); });
    }
    return any;
}

}  // namespace engine
