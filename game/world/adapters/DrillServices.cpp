/*
 * Puts the mine's level-up labels and the rate prompt behind the two interfaces the drill asks. A
 * swap reaches UpgradeLabelsAdapter, which passes it to the label canvas built here; on each label
 * an animator switches the ribbon plate on and off by clip time, and switching it on restarts
 * LabelPop's short scale-up. UseWorldDrillServices ties it together: it builds the canvas, gives
 * it to the adapter and sets both adapters on the drill, so it has to run before the drill asks
 * for either service.
 */
#include "game/world/adapters/DrillServices.h"

#include <algorithm>
#include <string>

#include "game/core/drill/Drill.h"
#include "game/core/text/DelvmarLocalizator.h"
#include "game/world/CanvasOrder.h"
#include "game/world/hud/MineHud.h"
#include "game/world/screens/ScreenArt.h"
#include "game/world/managers/NotificationsManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/render2d/Animator.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/UiFactory.h"

namespace Korvel::Delvmar {

void UpgradeLabelsAdapter::StartUpdate(int32_t elementIndex, int32_t elementLvl, int32_t oldLvl) {
    if (auto* c = canvas.Get()) c->StartUpdate(elementIndex, elementLvl, oldLvl);
}

void RateCallerAdapter::RateCall() { RateManager::RateCall(); }

namespace {

// The part names of the labels, in the labels' order: engine, drill bit, ladles, storage.
constexpr const char* kPartNames[4] = {"GARAGE_ENGINE", "GARAGE_BOER", "GARAGE_LADLES", "GARAGE_STORAGE"};
constexpr float kPopSeconds = 0.25f;

// The text is no raycast target, so a label lying over the mine does not take its taps.
ui::Text* LabelText(ui::RectTransform* parent, const std::string& name, const std::string& text, engine::Vector2 size,
                    engine::Vector2 at, int fontSize, engine::Color color) {
    auto* label = ui::CreateRect(name, parent, size, at)->GetGameObject()->AddComponent<ui::Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->alignment = ui::TextAnchor::MiddleCenter;
    label->raycastTarget = false;
    label->SetColor(color);
    return label;
}

}  // namespace

// Runs at every activation of the plate, so a label shown again starts small instead of keeping
// the full size of its last pop.
void LabelPop::OnEnable() {
    elapsed_ = 0.0f;
    GetGameObject()->SetLocalScale({0.4f, 0.4f, 1.0f});
}

void LabelPop::Update() {
    // After the pop there is no more work. The cap on t keeps a slow frame from running past the
    // end of the curve: three frames of 0.1 s make 0.3 / 0.25 = 1.2, which counts as 1, and the
    // next Update returns here.
    if (elapsed_ >= kPopSeconds) return;
    elapsed_ += static_cast<float>(engine::Time::DeltaTime());
    const float t = std::min(1.0f, elapsed_ / kPopSeconds);
    const float s = 0.4f + 0.6f * ScreenArt::BackOut(t);
    GetGameObject()->SetLocalScale({s, s, 1.0f});
}

UI::UpgradeLabelCanvas* BuildUpgradeLabelCanvas(float showLabelLength) {
    // A canvas of its own over the mine: during a swap the HUD is hidden and the label is what
    // tells the player the wait is the upgrade.
    ui::Canvas* root = ui::CreateCanvas("UpgradeLabelCanvas", {1080, 1920}, 0.0f, CanvasOrder::kLevelUpLabels);
    auto* object = root->GetGameObject();
    auto* canvas = object->AddComponent<UI::UpgradeLabelCanvas>();
    const float half = showLabelLength * 0.5f;
    auto* rootRect = root->GetComponent<ui::RectTransform>();
    // kPartNames is read with the same index, so canvas->labels may not grow past its four
    // entries.
    for (size_t i = 0; i < canvas->labels.size(); ++i) {
        auto* labelRect = ui::CreateRect("UpgradeLabel" + std::to_string(i), rootRect, {760, 300}, {0, 640});
        auto* labelObject = labelRect->GetGameObject();
        auto* label = labelObject->AddComponent<UI::UpgradeLabel>();
        // The plate shows only while the label's clip plays; the label's animator stays awake.
        auto* plate = ScreenArt::Board("Plate", labelRect, {760, 300}, {0, 0}, "screen_ribbon");
        if (auto* image = plate->GetComponent<ui::Image>()) {
            image->raycastTarget = false;
            if (!image->sprite) image->color = ScreenArt::Hex(kLabelPlateColor);
        }
        plate->GetGameObject()->AddComponent<LabelPop>();
        LabelText(plate, "PartName", DelvmarLocalizator::GetLocalizationString(kPartNames[i], Modificator::ToUpper),
                  {700, 90}, {0, 70}, 56, {1.0f, 0.9f, 0.55f, 1.0f});
        label->lvlText = LabelText(plate, "LvlText", "", {700, 120}, {0, -40}, 84, {1, 1, 1, 1});
        // Off until ShowLabel starts; the pop depends on this, since OnEnable needs a change from
        // inactive to active.
        plate->GetGameObject()->SetActive(false);
        const engine::Ref<engine::GameObject> plateRef(plate->GetGameObject());
        // show(true) and show(false) each make a clip callback that holds a Ref to the plate, so
        // it does nothing once the plate is gone.
        const auto show = [plateRef](bool on) {
            return [plateRef, on](render2d::Animator&) { engine::SetActiveIfAlive(plateRef, on); };
        };
        auto* animator = labelObject->AddComponent<render2d::Animator>();
        animator->AddState(render2d::AnimationClip("Hidden", 0.0f));
        // With showLabelLength 2 the plate comes on at 0 s and "LvlUp" follows at 1 s. If
        // UpTrigger is set then, UpLabel takes the other 1 s and hides the plate at its end, so
        // the whole run lasts 2 s.
        animator->AddState(render2d::AnimationClip("ShowLabel", showLabelLength)).Call(0.0f, show(true)).At(half, "LvlUp");
        animator->AddState(render2d::AnimationClip("UpLabel", half))
            .At(0.0f, "TextWithUr")
            .Call(half, show(false))
            .At(half, "EndAnimations");
        animator->SetDefaultState("Hidden");
        animator->AddTransition({"Hidden", "ShowLabel", "ShowLabel", {}, false});
        animator->AddTransition({"ShowLabel", "UpLabel", "UpTrigger", {}, false});
        animator->AddTransition({"UpLabel", "Hidden", "", {}, true});
        label->animator = animator;
        canvas->labels[i] = label;
    }
    PinToScreenEdges(object);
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
