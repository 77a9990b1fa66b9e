/*
 * Carries out the swap of the drill's parts on one common pattern. Awake finds the components,
 * SetAllSetUnsetElements hands in the callbacks and any effects, and SetDetail or DisconnectDetail
 * starts a clip on the part's own animator. The rest is driven by messages registered by name: a
 * middle step plays the effects or, for the hull, restores the scale, and the end steps run
 * setAction or disconnectionAction. Nothing here waits for or measures a clip, so a swap moves on
 * only when its end message arrives.
 */
#include <utility>

#include "game/core/drill/Battery.h"
#include "game/core/drill/Boer.h"
#include "game/core/drill/Engine.h"
#include "game/core/drill/Hull.h"
#include "game/core/drill/Ladles.h"
#include "game/core/drill/Storage.h"
#include "platform/engine/GameObject.h"
#include "platform/render2d/Material.h"

namespace Korvel::Delvmar::Drill {

namespace {
using render2d::Animator;
using render2d::SkeletonAnimation;
using render2d::SpriteRenderer;

// The n-th component of a kind among the object and its children (inactive ones too).
template <class T>
T* NthInChildren(const engine::Component& part, size_t n) {
    // n counts from 0. With too few components the result is nullptr, which leaves the caller's
    // reference empty, and the later steps on it are skipped.
    const auto found = part.GetGameObject()->GetComponentsInChildren<T>(true);
    return n < found.size() ? found[n] : nullptr;
}

// Activates the object and plays its set-in clip from the start.
void ShowAndSet(engine::Component& part, const engine::Ref<Animator>& own) {
    part.GetGameObject()->SetActive(true);
    PlayOn(own, kSetClip);
}
}  // namespace

// ---- Boer ----

Boer::Boer() {
    // The handlers are found by these strings, so a message sent under another spelling does not
    // reach its step.
    RegisterMessage("BoerSet", &Boer::BoerSet);
    RegisterMessage("EndBoerSet", &Boer::EndBoerSet);
    RegisterMessage("EndBoerDisconnection", &Boer::EndBoerDisconnection);
}

void Boer::Awake() {
    ownAnimator = GetComponent<Animator>();
    // The two animators have separate jobs: ownAnimator plays the set-in and take-out clips, while
    // this one, the second found in the search, has its speed scaled. With fewer than two, speed
    // changes do nothing.
    animator = NthInChildren<Animator>(*this, 1);
    // Emptied first so that a repeated Awake does not list the same renderers twice.
    renderers.clear();
    for (auto* r : GetGameObject()->GetComponentsInChildren<render2d::MeshRenderer>(true)) renderers.emplace_back(r);
    spriteRenderers.clear();
    for (auto* r : GetGameObject()->GetComponentsInChildren<SpriteRenderer>(true)) spriteRenderers.emplace_back(r);
}

void Boer::SetAnimationsTimeScale(float scale) {
    if (auto* a = animator.Get()) a->speed = scale;
}

void Boer::TapReaction(engine::Color color) {
    // The colour is written to the shared material, so other renderers using that material change
    // with it. The sprites below each carry a colour of their own.
    for (const auto& r : renderers)
        if (auto* renderer = r.Get())
            if (auto* material = renderer->sharedMaterial.get()) material->SetColor(render2d::Material::kMainColor, color);
    for (const auto& r : spriteRenderers)
        if (auto* renderer = r.Get()) renderer->color = color;
}

void Boer::SetDetail() { ShowAndSet(*this, ownAnimator); }
void Boer::DisconnectDetail() { PlayOn(ownAnimator, kMakeOutClip); }

void Boer::SetAllSetUnsetElements(engine::Ref<render2d::ParticleSystem> newSmoke,
                                  engine::Ref<render2d::ParticleSystem> newSpark, engine::Ref<Animator> newDrillAnimator,
                                  PartAction onDisconnected, PartAction onSet) {
    // Until these are handed in, the clips still play but the tremor, smoke, spark and callbacks
    // are skipped.
    smoke = std::move(newSmoke);
    spark = std::move(newSpark);
    drillAnimator = std::move(newDrillAnimator);
    disconnectionAction = std::move(onDisconnected);
    setAction = std::move(onSet);
}

void Boer::BoerSet() {
    if (auto* a = drillAnimator.Get()) a->Play("BoerSetTremor", -1, 0.0f);
    PlayParticles(smoke);
    PlayParticles(spark);
}
void Boer::EndBoerSet() { RunAction(setAction); }
void Boer::EndBoerDisconnection() { RunAction(disconnectionAction); }

// ---- Ladles ----

Ladles::Ladles() {
    RegisterMessage("SetLadle", &Ladles::SetLadleMessage);
    RegisterMessage("EndLadleSet", &Ladles::EndLadleSet);
    RegisterMessage("EndDisconnectionAnimation", &Ladles::EndDisconnectionAnimation);
}

void Ladles::Awake() {
    animator = GetComponent<Animator>();
    // The order of the children decides the sides: the first skeleton found is the left ladle, the
    // second the right.
    leftLadle = NthInChildren<SkeletonAnimation>(*this, 0);
    rightLadle = NthInChildren<SkeletonAnimation>(*this, 1);
}

void Ladles::SetAnimationsTimeScale(float scale) {
    SetTimeScale(leftLadle, scale);
    SetTimeScale(rightLadle, scale);
}

void Ladles::TapReaction(engine::Color color) {
    SetColor(leftLadle, color);
    SetColor(rightLadle, color);
}

void Ladles::SetDetail() { ShowAndSet(*this, animator); }
void Ladles::DisconnectDetail() { PlayOn(animator, kMakeOutClip); }

void Ladles::SetAllSetUnsetElements(std::array<engine::Ref<render2d::ParticleSystem>, 2> newSmoke,
                                    std::array<engine::Ref<render2d::ParticleSystem>, 2> newSpark,
                                    engine::Ref<Animator> newDrillAnimator, PartAction onDisconnected, PartAction onSet) {
    smoke = std::move(newSmoke);
    spark = std::move(newSpark);
    drillAnimator = std::move(newDrillAnimator);
    disconnectionAction = std::move(onDisconnected);
    setAction = std::move(onSet);
}

void Ladles::SetLadle(int ladleIndex) {
    if (auto* a = drillAnimator.Get()) a->Play(ladleIndex == 0 ? "LadleLeftSetTremor" : "LadleRightSetTremor", -1, 0.0f);
    // Folds every index into the two slots of the arrays: 0 gives slot 0, while 1, 2 or -1 gives
    // slot 1, so the access stays in range.
    const size_t side = ladleIndex == 0 ? 0 : 1;
    PlayParticles(smoke[side]);
    PlayParticles(spark[side]);
}

void Ladles::SetLadleMessage(const std::any& arg) {
    // The pointer form of any_cast gives null on a mismatch instead of throwing. The type must be
    // exactly int: a long or a float holding 1 also ends up as the left ladle.
    const int* index = std::any_cast<int>(&arg);
    SetLadle(index != nullptr ? *index : 0);
}

void Ladles::EndLadleSet() { RunAction(setAction); }
void Ladles::EndDisconnectionAnimation() { RunAction(disconnectionAction); }

// ---- Engine and battery ----

void SkeletonSwapPart::Awake() {
    animator = GetComponent<Animator>();
    // Skeleton() returns a reference to the derived part's own field, so this assignment fills
    // that field. It has to wait for Awake, because a base constructor cannot reach the derived
    // override.
    Skeleton() = NthInChildren<SkeletonAnimation>(*this, 0);
}

void SkeletonSwapPart::SetAnimationsTimeScale(float scale) { SetTimeScale(Skeleton(), scale); }
void SkeletonSwapPart::TapReaction(engine::Color color) { SetColor(Skeleton(), color); }
void SkeletonSwapPart::SetDetail() { ShowAndSet(*this, animator); }
void SkeletonSwapPart::DisconnectDetail() { PlayOn(animator, kMakeOutClip); }

void SkeletonSwapPart::SetAllSetUnsetElements(engine::Ref<render2d::ParticleSystem> newSmoke,
                                              engine::Ref<render2d::ParticleSystem> newSpark, PartAction onDisconnected,
                                              PartAction onSet) {
    smoke = std::move(newSmoke);
    spark = std::move(newSpark);
    // No drill animator is taken here, so unlike the boer, ladles and storage these parts play no
    // tremor from their set step.
    disconnectionAction = std::move(onDisconnected);
    setAction = std::move(onSet);
}

void SkeletonSwapPart::PlaySetEffects() {
    PlayParticles(smoke);
    PlayParticles(spark);
}
void SkeletonSwapPart::EndSet() { RunAction(setAction); }
void SkeletonSwapPart::EndDisconnectionAnimation() { RunAction(disconnectionAction); }

// ---- Hull ----

Hull::Hull() {
    RegisterMessage("SetNormalScale", &Hull::SetNormalScale);
    RegisterMessage("EndHullElementsSet", &Hull::EndHullElementsSet);
    RegisterMessage("StartNextHullSet", &Hull::StartNextHullSet);
}

void Hull::Awake() {
    animator = GetComponent<Animator>();
    hull = NthInChildren<SkeletonAnimation>(*this, 0);
    // Sprites are counted apart from skeletons, so index 0 is the first sprite even though the
    // skeleton above also used 0. The middle piece must come before the bottom one among the
    // children.
    middleHull = NthInChildren<SpriteRenderer>(*this, 0);
    bottomHull = NthInChildren<SpriteRenderer>(*this, 1);
}

void Hull::SetAnimationsTimeScale(float scale) { SetTimeScale(hull, scale); }

void Hull::TapReaction(engine::Color color) {
    SetColor(hull, color);
    if (auto* r = middleHull.Get()) r->color = color;
    if (auto* r = bottomHull.Get()) r->color = color;
}

void Hull::SetDetail() {
    // Grows from nothing: the set-in clip's effect step gives it its normal scale.
    GetGameObject()->SetLocalScale({0, 0, 0});
    // Activated only after the scale is zero, so the hull does not flash up at its former size.
    ShowAndSet(*this, animator);
}
void Hull::DisconnectDetail() { PlayOn(animator, kMakeOutClip); }

void Hull::SetAllSetUnsetElements(PartAction onDisconnected, PartAction onSet) {
    disconnectionAction = std::move(onDisconnected);
    setAction = std::move(onSet);
}

void Hull::SetNormalScale() { GetGameObject()->SetLocalScale({1, 1, 1}); }
void Hull::EndHullElementsSet() { RunAction(setAction); }
// Starts no set-in by itself: it ends the take-out by running its callback, and whether another
// hull follows is up to that callback.
void Hull::StartNextHullSet() { RunAction(disconnectionAction); }

// ---- Storage ----

Storage::Storage() {
    RegisterMessage("SetStorage", &Storage::SetStorage);
    RegisterMessage("EndStorageSet", &Storage::EndStorageSet);
    RegisterMessage("EndDisconnectionAnimation", &Storage::EndDisconnectionAnimation);
}

void Storage::Awake() {
    animator = GetComponent<Animator>();
    // One sprite is the whole picture, which is why there is no skeleton time scale to set for
    // this part.
    spriteRenderer = NthInChildren<SpriteRenderer>(*this, 0);
}

void Storage::TapReaction(engine::Color color) {
    if (auto* r = spriteRenderer.Get()) r->color = color;
}

void Storage::SetDetail() { ShowAndSet(*this, animator); }
void Storage::DisconnectDetail() { PlayOn(animator, kMakeOutClip); }

void Storage::SetAllSetUnsetElements(engine::Ref<render2d::ParticleSystem> newSmoke,
                                     engine::Ref<render2d::ParticleSystem> newSpark, engine::Ref<Animator> newDrillAnimator,
                                     PartAction onDisconnected, PartAction onSet) {
    smoke = std::move(newSmoke);
    spark = std::move(newSpark);
    drillAnimator = std::move(newDrillAnimator);
    disconnectionAction = std::move(onDisconnected);
    setAction = std::move(onSet);
}

void Storage::SetStorage() {
    // The tremor plays on the drill's animator, not on the storage's own, which is still busy with
    // the set-in clip that sent this message.
    if (auto* a = drillAnimator.Get()) a->Play("StorageSetTremor", -1, 0.0f);
    PlayParticles(smoke);
    PlayParticles(spark);
}
void Storage::EndStorageSet() { RunAction(setAction); }
void Storage::EndDisconnectionAnimation() { RunAction(disconnectionAction); }

}  // namespace Korvel::Delvmar::Drill
