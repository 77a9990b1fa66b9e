#include "game/world/adapters/DrillServices.h"

#include <string>

#include "game/core/drill/Drill.h"
#include "game/world/managers/NotificationsManager.h"
#include "platform/engine/GameObject.h"
#include "platform/render2d/Animator.h"
#include "platform/ui/Graphics.h"

namespace Korvel::Delvmar {

void UpgradeLabelsAdapter::StartUpdate(int32_t elementIndex, int32_t elementLvl, int32_t oldLvl) {
    if (auto* c = canvas.Get()) c->StartUpdate(elementIndex, elementLvl, oldLvl);
}

void RateCallerAdapter::RateCall() { RateManager::RateCall(); }

UI::UpgradeLabelCanvas* BuildUpgradeLabelCanvas(float showLabelLength) {
    auto* object = engine::GameObject::Create("UpgradeLabelCanvas");
    auto* canvas = object->AddComponent<UI::UpgradeLabelCanvas>();
    const float half = showLabelLength * 0.5f;
    for (size_t i = 0; i < canvas->labels.size(); ++i) {
        auto* labelObject = engine::GameObject::Create("UpgradeLabel" + std::to_string(i), object);
        auto* label = labelObject->AddComponent<UI::UpgradeLabel>();
        label->lvlText = labelObject->AddComponent<ui::Text>();
        auto* animator = labelObject->AddComponent<render2d::Animator>();
        animator->AddState(render2d::AnimationClip("Hidden", 0.0f));
        animator->AddState(render2d::AnimationClip("ShowLabel", showLabelLength)).At(half, "LvlUp");
        animator->AddState(render2d::AnimationClip("UpLabel", half)).At(0.0f, "TextWithUr").At(half, "EndAnimations");
        animator->SetDefaultState("Hidden");
        animator->AddTransition({"Hidden", "ShowLabel", "ShowLabel", {}, false});
        animator->AddTransition({"ShowLabel", "UpLabel", "UpTrigger", {}, false});
        animator->AddTransition({"UpLabel", "Hidden", "", {}, true});
        label->animator = animator;
        canvas->labels[i] = label;
    }
    return canvas;
}

void UseWorldDrillServices(Drill::Drill& drill, float showLabelLength) {
    auto* services = engine::GameObject::Create("RateManager");
    auto* labels = services->AddComponent<UpgradeLabelsAdapter>();
    labels->canvas = BuildUpgradeLabelCanvas(showLabelLength);
    drill.upgradeLabelCanvas = engine::Ref<engine::Component>(labels);
    drill.rateManager = engine::Ref<engine::Component>(services->AddComponent<RateCallerAdapter>());
}

}  // namespace Korvel::Delvmar
