/*
 * Hands out timers by copying two templates, one per timer kind. Awake fills the template slots
 * and then installs the factory, so a caller reaching it through TimerFactory finds both ready;
 * OnDestroy withdraws it. Callers get null when a template is gone or the copy fails.
 */
#include "game/core/timers/TemplateTimerFactory.h"

#include "platform/engine/GameObject.h"

namespace Korvel::Delvmar {

namespace {

template <class T>
T* MakeTemplate(engine::GameObject* owner, const char* name) {
    auto* object = engine::GameObject::Create(name, owner);
    // Switched off before the component is added, so the template timer is not put on an active
    // object.
    object->SetActive(false);
    return object->AddComponent<T>();
}

// A copy of the template at the world origin, unrotated.
template <class T>
T* CopyAtOrigin(const T* original, engine::GameObject* parent) {
    if (original == nullptr) return nullptr;
    T* copy = engine::Instantiate(original, parent);
    if (copy == nullptr) return nullptr;
    copy->GetGameObject()->SetPosition({0.0f, 0.0f, 0.0f});
    copy->GetGameObject()->SetRotationZ(0.0f);
    return copy;
}

}  // namespace

void TemplateTimerFactory::Awake() {
    if (!countdownTimerTemplate) countdownTimerTemplate = MakeTemplate<CountdownTimer>(GetGameObject(), "CountdownTimer");
    if (!countupTimerTemplate) countupTimerTemplate = MakeTemplate<CountupTimer>(GetGameObject(), "CountupTimer");
    TimerFactory::SetCurrent(this);
}

void TemplateTimerFactory::OnDestroy() { TimerFactory::Release(this); }

CountdownTimer* TemplateTimerFactory::GetEmptyCountdownTimer(engine::GameObject* parent, TimerType timerType) {
    CountdownTimer* timer = CopyAtOrigin(countdownTimerTemplate.Get(), parent);
    // A failed copy returns before the list is touched, so timersList gets no null entries from
    // here.
    if (timer == nullptr) return nullptr;
    timer->timerType = timerType;
    timer->GetGameObject()->SetName(ToString(timerType));
    timersList.emplace_back(timer);
    return timer;
}

CountupTimer* TemplateTimerFactory::GetEmptyCountupTimer(engine::GameObject* parent) {
    return CopyAtOrigin(countupTimerTemplate.Get(), parent);
}

}  // namespace Korvel::Delvmar
