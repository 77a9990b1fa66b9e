#include "game/world/managers/TimeManager.h"

#include "platform/engine/GameObject.h"

namespace Korvel::Delvmar {

namespace {

TimeManager* g_instance = nullptr;

template <class T>
T* MakeTemplate(engine::GameObject* owner, const char* name) {
    auto* object = engine::GameObject::Create(name, owner);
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

TimeManager* TimeManager::instance() {
    return g_instance;
}

void TimeManager::Awake() {
    if (!countdownTimerTemplate) countdownTimerTemplate = MakeTemplate<CountdownTimer>(GetGameObject(), "CountdownTimer");
    if (!countupTimerTemplate) countupTimerTemplate = MakeTemplate<CountupTimer>(GetGameObject(), "CountupTimer");
    g_instance = this;
    TimerFactory::SetCurrent(this);
}

void TimeManager::OnDestroy() {
    if (g_instance == this) g_instance = nullptr;
    TimerFactory::Release(this);
}

CountdownTimer* TimeManager::GetEmptyCountdownTimer(engine::GameObject* parent, TimerType timerType) {
    CountdownTimer* timer = CopyAtOrigin(countdownTimerTemplate.Get(), parent);
    if (timer == nullptr) return nullptr;
    timer->timerType = timerType;
    timer->GetGameObject()->SetName(ToString(timerType));
    timersList.emplace_back(timer);
    return timer;
}

CountupTimer* TimeManager::GetEmptyCountupTimer(engine::GameObject* parent) {
    return CopyAtOrigin(countupTimerTemplate.Get(), parent);
}

}  // namespace Korvel::Delvmar
