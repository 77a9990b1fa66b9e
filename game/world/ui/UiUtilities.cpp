/*
 * Small components that keep interface and cave in step, plus a tagging pass. The two followers
 * convert between screen and world coordinates in Update, one in each direction, and do nothing
 * while a reference is missing. The tag that TagUnpermeableUI writes is the one the pointer test
 * reads as swallowing a tap.
 */
#include "game/world/ui/UiUtilities.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "platform/ui/Controls.h"
#include "game/world/ui/IsPointerOverUIObject.h"

namespace Korvel::Delvmar {

void UIElementPosKeeper::Start() { _mainCamera = render2d::Camera::Main(); }

void UIElementPosKeeper::Update() {
    // Looked up again while unset, so a camera that appears after Start is still picked up.
    if (!_mainCamera) _mainCamera = render2d::Camera::Main();
    if (!_mainCamera || !target) return;
    const engine::Vector3 s = _mainCamera->WorldToScreenPoint(target->LocalPosition());
    const float x = isBeam ? XOffset + static_cast<float>(engine::Screen::Width() / 2) : s.x + XOffset;
    const engine::Vector2 at{x, s.y + YOffset};
    if (auto* rect = GetGameObject()->GetComponent<ui::RectTransform>()) rect->SetWorldPosition(at);
    else GetGameObject()->SetPosition({at.x, at.y, 0.0f});
}

void UnderUITargeter::Update() {
    if (!cam || !targetTransform) return;
    const engine::Vector2 screen = targetTransform->WorldPosition();
    const engine::Vector3 world = cam->ScreenToWorldPoint({screen.x, screen.y, 0.0f});
    screenToWorldPosition = {world.x, world.y};
    GetGameObject()->SetPosition({world.x, world.y, 0.0f});
}

void StartAnimationWhenActive::OnEnable() {
    if (auto* animator = GetGameObject()->GetComponent<render2d::Animator>()) animator->SetTrigger(kTrigger);
}

void DestroyAfterEnd::OnStateEnter(render2d::Animator& animator, const render2d::AnimatorStateInfo& state, int) {
    // A NaN, infinite or negative length becomes 0, so the delay given to Destroy is a finite,
    // non-negative number.
    const double length = std::isfinite(state.length) && state.length > 0 ? state.length : 0.0;
    engine::Destroy(animator.GetGameObject(), length);
}

namespace {
int TagTree(engine::GameObject* object) {
    int tagged = 0;
    if (object->Tag().empty() || object->Tag() == "Untagged") {
        object->SetTag(IsPointerOverUIObject::kUnpermeable);
        ++tagged;
    }
    for (auto* child : object->Children()) tagged += TagTree(child);
    return tagged;
}
}  // namespace

int TagUnpermeableUI(engine::GameObject* root) {
    if (root == nullptr) return 0;
    int tagged = 0;
    // A control nested in another is walked twice, but the first walk has already tagged it, so
    // the count includes each object once.
    for (auto* control : root->GetComponentsInChildren<ui::Selectable>(true)) tagged += TagTree(control->GetGameObject());
    return tagged;
}

}  // namespace Korvel::Delvmar
