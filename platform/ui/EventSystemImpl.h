/*
 * Template bodies that find which object receives an event and then call its handlers, both by
 * testing components with dynamic_cast against the handler interface H.
 */
#pragma once

#include "platform/engine/GameObject.h"
#include "platform/ui/EventSystem.h"

namespace ui::ExecuteEvents {

namespace detail {
inline bool IsLiveHandler(const engine::Component* c) { return c != nullptr && c->IsActiveAndEnabled(); }
}  // namespace detail

template <typename H>
engine::GameObject* GetEventHandler(engine::GameObject* start) {
    for (engine::GameObject* o = start; o != nullptr; o = o->Parent()) {
        // Skips only this object; the climb continues with its parent.
        if (!o->ActiveInHierarchy()) continue;
        for (const auto& c : o->Components())
            if (dynamic_cast<H*>(c.get()) != nullptr && detail::IsLiveHandler(c.get())) return o;
    }
    return nullptr;
}

template <typename H, typename F>
bool Execute(engine::GameObject* object, F&& fn) {
    if (object == nullptr) return false;
    engine::Ref<engine::GameObject> guard(object);
    // Handlers are collected before any call because fn may change the object's component list.
    std::vector<engine::Ref<engine::Component>> handlers;
    for (const auto& c : object->Components())
        if (dynamic_cast<H*>(c.get()) != nullptr) handlers.emplace_back(c.get());
    bool any = false;
    for (auto& ref : handlers) {
        engine::Component* c = ref.Get();
        // Tested again before each call, since an earlier handler may have destroyed or disabled
        // this one.
        if (!guard || c == nullptr || !detail::IsLiveHandler(c)) continue;
        fn(*dynamic_cast<H*>(c));
        any = true;
    }
    return any;
}

}  // namespace ui::ExecuteEvents
