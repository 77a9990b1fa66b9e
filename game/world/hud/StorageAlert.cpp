/*
 * Builds the full-storage card and the animator states that move it. The clips carry no pictures:
 * each is a list of timed calls that set the card's scale and tilt through Pose. The pop, the
 * shake and the shrink are sampled by Stepped and lead on to the resting states "Shown" or
 * "Hidden".
 */
#include "game/world/hud/StorageAlert.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "game/core/text/DelvmarLocalizator.h"
#include "game/world/screens/ScreenArt.h"
#include "platform/ui/UiFactory.h"

namespace Korvel::Delvmar {

namespace {

using render2d::AnimationClip;
using render2d::Animator;

constexpr float kPopIn = 0.35f, kShake = 0.6f, kShrink = 0.25f;
constexpr int kSteps = 14;
constexpr float kShakeDegrees = 7.0f, kShakeGrow = 0.12f;

// Sets scale and tilt together, so a clip that passes no angle also levels the card. That way a
// shake cut short by another state leaves no tilt behind.
void Pose(Animator& a, float scale, float degrees = 0.0f) {
    a.GetGameObject()->SetLocalScale({scale, scale, 1.0f});
    a.GetGameObject()->SetLocalRotationZ(degrees);
}

// Calls `pose(a, t)` at kSteps + 1 even steps of t from 0 to 1 over `length`.
template <class F>
AnimationClip Stepped(const char* name, float length, F pose) {
    AnimationClip clip(name, length);
    for (int i = 0; i <= kSteps; ++i) {
        const float t = static_cast<float>(i) / kSteps;
        // The last step has t exactly 1, so a clip ends on its final pose. For the 0.35-second pop
        // the calls lie 0.025 seconds apart.
        clip.Call(t * length, [pose, t](Animator& a) { pose(a, t); });
    }
    return clip;
}

}  // namespace

void AddStorageAlertClips(Animator& animator) {
    animator.AddState(AnimationClip("Hidden", 0.0f)).Call(0.0f, [](Animator& a) { Pose(a, 0.0f); });
    animator.AddState(AnimationClip("Shown", 0.0f)).Call(0.0f, [](Animator& a) { Pose(a, 1.0f); });
    animator.AddState(Stepped("ShowFullStorageAlert", kPopIn, [](Animator& a, float t) { Pose(a, ScreenArt::BackOut(t)); }));
    // A dying side-to-side shake with a swell, so a tap on a resource points the player here.
    animator.AddState(Stepped("FullStorageShow", kShake, [](Animator& a, float t) {
        // Over the clip the sine makes four full swings whose size fades from 7 degrees to
        // nothing, while the swell peaks at 1.12 halfway. At t = 1 both are practically zero, so
        // "Shown" takes over without a jump.
        const float fade = 1.0f - t;
        Pose(a, 1.0f + kShakeGrow * std::sin(std::numbers::pi_v<float> * t),
             kShakeDegrees * fade * std::sin(8.0f * std::numbers::pi_v<float> * t));
    }));
    // Never grows: an alert already hidden stays hidden.
    animator.AddState(Stepped("HideFullStorageAlert", kShrink, [](Animator& a, float t) {
        // A card caught at scale 0.4 in mid-pop keeps that size until 1 - t falls below 0.4, then
        // shrinks with it.
        Pose(a, std::min(a.GetGameObject()->LocalScale().x, 1.0f - t));
    }));
    animator.SetDefaultState("Hidden");
    // No transition here leads into "FullStorageShow", so the shake has to be played by its state
    // name.
    animator.AddTransition({"", "ShowFullStorageAlert", "ShowFullStorageAlert", {}, false});
    animator.AddTransition({"", "HideFullStorageAlert", "HideFullStorageAlert", {}, false});
    animator.AddTransition({"ShowFullStorageAlert", "Shown", "", {}, true});
    animator.AddTransition({"FullStorageShow", "Shown", "", {}, true});
    animator.AddTransition({"HideFullStorageAlert", "Hidden", "", {}, true});
}

StorageAlert BuildStorageAlert(ui::RectTransform* parent, engine::Vector2 at) {
    using namespace ScreenArt;
    StorageAlert made;
    auto* card = Board("FullStorageAlert", parent, {640, 150}, at, "screen_card");
    made.alert = card->GetGameObject();
    made.button = ui::AddButton(card);
    // The storage's icon under a red warning badge, beside the line.
    Picture(card, "Icon", "icon_storage", {96, 96}, {-240, 0});
    auto* badge = Board("Badge", card, {54, 54}, {-200, 40}, "screen_badge");
    // The badge takes no touches itself, so it does not catch a press meant for the card's button.
    badge->GetComponent<ui::Image>()->raycastTarget = false;
    Label(badge, "Mark", "!", {54, 54}, {0, 2}, 40);
    made.text = Label(card, "Text", DelvmarLocalizator::GetLocalizationString("STORAGE_FULL_ALERT"), {460, 130},
                      {60, 0}, 36);
    made.animator = made.alert->AddComponent<Animator>();
    AddStorageAlertClips(*made.animator);
    // Zero scale from the start keeps the card from showing at full size before the animator has
    // run its default state.
    made.alert->SetLocalScale({0, 0, 1});
    return made;
}

}  // namespace Korvel::Delvmar
