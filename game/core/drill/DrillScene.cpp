/*
 * Builds the drill's object tree in code: the working drill with its parts, animators and effects,
 * a set of part templates per level, and the separate picture used in the garage. BuildDrill uses
 * the same Make functions for the live parts and for the templates, so both have the same children
 * and clips, and then FillTemplates writes the configured values into the templates only. Clips
 * reach the components through step names given as text, so those names must stay equal to the
 * method names they call. Lengths, scales and picture names come from DrillSceneSettings, while
 * prices, levels and speeds come from DetailData.
 */
#include "game/core/drill/DrillScene.h"

#include <algorithm>
#include <memory>
#include <string>

#include "game/core/drill/Detail.h"
#include "game/core/drill/DrillEffects.h"
#include "platform/engine/GameObject.h"
#include "platform/render2d/SkeletonAnimation.h"
#include "platform/render2d/SpriteRenderer.h"
#include "platform/ui/UiFactory.h"

namespace Korvel::Delvmar::Drill {

namespace {
using engine::GameObject;
using render2d::AnimationClip;
using render2d::Animator;

// The part's own animator: idle, then the set-in and take-out clips calling the part's steps.
Animator* PartAnimator(GameObject* part, const DrillSceneSettings& s, const std::vector<std::string>& effectSteps,
                       const std::string& setEnd, const std::string& makeOutEnd,
                       std::function<void(Animator&)> effectCall = nullptr) {
    // No transitions are added here, so the set-in and take-out clips have to be played by name.
    // DrillSceneSettings::Read keeps setEffectTime no later than setClip, so a part's effect step
    // is not due after its end step.
    auto* animator = part->AddComponent<Animator>();
    animator->AddState(AnimationClip("Idle", 0.0f));
    // The reference lets the steps be added to the clip the animator holds. It is last used before
    // the next AddState call, so it need not outlive a change to the animator's list of states.
    AnimationClip& set = animator->AddState(AnimationClip(std::string(kSetClip), s.setClip));
    for (const auto& step : effectSteps) set.At(s.setEffectTime, step);
    // For a part whose effect needs more than a plain step name; it is due at the same moment as
    // the named effect steps.
    if (effectCall) set.Call(s.setEffectTime, std::move(effectCall));
    set.At(s.setClip, setEnd);
    animator->AddState(AnimationClip(std::string(kMakeOutClip), s.makeOutClip)).At(s.makeOutClip, makeOutEnd);
    return animator;
}

GameObject* Child(GameObject* parent, const std::string& name) { return GameObject::Create(name, parent); }

// count templates under root, named after their level.
template <class T>
void MakeTemplates(T* (*maker)(GameObject*, const DrillSceneSettings&), GameObject* root, const DrillSceneSettings& s,
                   std::vector<T*>& list, size_t count) {
    // Names count from 1 while the list counts from 0: the first bit template becomes "Boer1" and
    // sits at index 0. The Detail is added here because FillTemplates skips a part that has none.
    for (size_t i = 0; i < count; ++i) {
        T* part = maker(root, s);
        GameObject* object = part->GetGameObject();
        object->AddComponent<Detail>();
        object->SetName(object->Name() + std::to_string(i + 1));
        list.push_back(part);
    }
}

// Adds the part's own component last, when its children and animator already exist, so a lookup
// made on creation can find them.
template <class T>
T* Finish(GameObject* object) {
    return object->AddComponent<T>();
}
}  // namespace

// The part object carries the swap clips and the child below it carries the drilling loop, each
// with an animator of its own. Setting in or taking out the bit therefore does not have to replace
// the running "Drilling" state.
Boer* MakeBoer(GameObject* parent, const DrillSceneSettings& s) {
    GameObject* part = Child(parent, "Boer");
    PartAnimator(part, s, {"BoerSet"}, "EndBoerSet", "EndBoerDisconnection");
    GameObject* bit = Child(part, "BoerAnimation");
    auto* running = bit->AddComponent<Animator>();
    running->AddState(AnimationClip("Drilling", 1.0f, true));
    GameObject* body = Child(bit, "BoerBody");
    body->AddComponent<render2d::MeshFilter>();
    // A new material is made on each call, so changing one bit's material leaves the other bits
    // and templates as they are.
    body->AddComponent<render2d::MeshRenderer>()->SetMaterial(std::make_shared<render2d::Material>("Boer"));
    Child(bit, "BoerSprite")->AddComponent<render2d::SpriteRenderer>();
    return Finish<Boer>(part);
}

// One component serves both ladles, so the effect moment has to set the two sides, 0 and 1, in a
// single callback instead of a named step.
Ladles* MakeLadles(GameObject* parent, const DrillSceneSettings& s) {
    GameObject* part = Child(parent, "Ladles");
    PartAnimator(part, s, {}, "EndLadleSet", "EndDisconnectionAnimation", [](Animator& a) {
        // The component is looked up when the clip plays, not captured now, because Finish adds
        // Ladles only after this animator is made.
        if (auto* l = a.GetComponent<Ladles>()) {
            l->SetLadle(0);
            l->SetLadle(1);
        }
    });
    for (const char* side : {"LeftLadle", "RightLadle"}) Child(part, side)->AddComponent<render2d::SkeletonAnimation>()->DefineAnimation("Work", 1.0f);
    return Finish<Ladles>(part);
}

// The skeleton sits on a child, so the looping work animation stays apart from the swap clips on
// the part itself.
Engine* MakeEngine(GameObject* parent, const DrillSceneSettings& s) {
    GameObject* part = Child(parent, "Engine");
    PartAnimator(part, s, {"SetEngine"}, "EndEngineSet", "EndDisconnectionAnimation");
    Child(part, "EngineSkeleton")->AddComponent<render2d::SkeletonAnimation>()->DefineAnimation("Work", 1.0f);
    return Finish<Engine>(part);
}

// Built like the engine, with its own step names. The two are swapped together by
// Drill::SwapBatteryAndEngine, but each keeps its own animator and its own end step.
Battery* MakeBattery(GameObject* parent, const DrillSceneSettings& s) {
    GameObject* part = Child(parent, "Battery");
    PartAnimator(part, s, {"SetBattery"}, "EndBatterySet", "EndDisconnectionAnimation");
    Child(part, "BatterySkeleton")->AddComponent<render2d::SkeletonAnimation>()->DefineAnimation("Work", 1.0f);
    return Finish<Battery>(part);
}

// Three separate pieces under one part: only the top is a skeleton with a "Work" animation, the
// middle and bottom are still sprites. The take-out clip ends in a step of its own,
// "StartNextHullSet", where the engine, battery, storage and ladles share
// "EndDisconnectionAnimation".
Hull* MakeHull(GameObject* parent, const DrillSceneSettings& s) {
    GameObject* part = Child(parent, "Hull");
    PartAnimator(part, s, {"SetNormalScale"}, "EndHullElementsSet", "StartNextHullSet");
    Child(part, "TopHull")->AddComponent<render2d::SkeletonAnimation>()->DefineAnimation("Work", 1.0f);
    Child(part, "MiddleHull")->AddComponent<render2d::SpriteRenderer>();
    Child(part, "BottomHull")->AddComponent<render2d::SpriteRenderer>();
    return Finish<Hull>(part);
}

// The tank is a still sprite, so unlike the engine and battery there is no "Work" animation to
// define.
Storage* MakeStorage(GameObject* parent, const DrillSceneSettings& s) {
    GameObject* part = Child(parent, "Storage");
    PartAnimator(part, s, {"SetStorage"}, "EndStorageSet", "EndDisconnectionAnimation");
    Child(part, "StorageTank")->AddComponent<render2d::SpriteRenderer>();
    return Finish<Storage>(part);
}

// The step names here are methods of Drill, which BuildDrill puts on the same object as this
// animator. Renaming one of those methods means changing the text here too.
void AddDrillClips(Animator& animator, const DrillSceneSettings& s) {
    animator.AddState(AnimationClip("Working", 0.0f));
    animator.AddState(AnimationClip("DrillUp", s.upDownClip)).At(0.0f, "OnUpgradeCameraMode");
    // Both steps fall on the last moment of the lowering: the camera mode is left and the loop is
    // told that the drill is back in position.
    animator.AddState(AnimationClip("DrillDown", s.upDownClip))
        .At(s.upDownClip, "OffUpgradeCameraMode")
        .At(s.upDownClip, "DrillOnPosition");
    animator.AddState(AnimationClip("StartWithoutLoad", s.startWithoutLoadClip)).At(s.startWithoutLoadClip, "DrillOnPosition");
    animator.SetDefaultState("Working");
    // One trigger serves both ways: set in "Working" it raises the drill, set again in "DrillUp"
    // it lowers it. "DrillUp" has no other way out, so the drill stays raised until the second
    // trigger.
    animator.AddTransition({"Working", "DrillUp", "SetUpDownDrillLocation", {}, false});
    animator.AddTransition({"DrillUp", "DrillDown", "SetUpDownDrillLocation", {}, false});
    animator.AddTransition({"DrillDown", "Working", "", {}, true});
    animator.AddTransition({"Working", "StartWithoutLoad", "StartWithoutLoad", {}, false});
    animator.AddTransition({"StartWithoutLoad", "Working", "", {}, true});
}

// Each tremor has a way back to "Idle" but no transition leads into it, so a tremor must be
// started by its state name. The four names must match the ones the swap steps play.
void AddTremorClips(Animator& animator, const DrillSceneSettings& s) {
    animator.AddState(AnimationClip("Idle", 0.0f));
    for (const char* tremor : {"BoerSetTremor", "LadleLeftSetTremor", "LadleRightSetTremor", "StorageSetTremor"}) {
        animator.AddState(AnimationClip(tremor, s.tremorClip));
        animator.AddTransition({tremor, "Idle", "", {}, true});
    }
}

// Pairs templates and rows by index and stops at the shorter list, so a template without a row
// keeps its defaults and a surplus row is ignored.
void FillTemplates(const DrillTemplates& t, const DetailData& details) {
    const auto setDetail = [](engine::Component* part, double price, int32_t lvl) {
        if (auto* d = part->GetComponent<Detail>()) {
            d->price = price;
            d->lvl = lvl;
        }
    };
    // A row without a positive level takes its place in the list: a row at index 2 with level 0
    // becomes level 3.
    const auto level = [](int32_t rowLvl, size_t index) { return rowLvl > 0 ? rowLvl : static_cast<int32_t>(index + 1); };
    for (size_t i = 0; i < t.boer.size() && i < details.boer.size(); ++i) {
        const auto& row = details.boer[i];
        t.boer[i]->drillSpeed = row.drillSpeed;
        t.boer[i]->visualDrillSpeed = row.visualDrillSpeed;
        t.boer[i]->offlineDrillSpeed = row.offlineDrillSpeed;
        setDetail(t.boer[i], row.price, level(row.lvl, i));
    }
    for (size_t i = 0; i < t.ladles.size() && i < details.ladle.size(); ++i) {
        const auto& row = details.ladle[i];
        t.ladles[i]->ladleMultipler = row.multiplier;
        t.ladles[i]->clickResMultiplier = row.clickMultiplier;
        setDetail(t.ladles[i], row.price, level(row.lvl, i));
    }
    // Engine and battery share the engine rows, so the loop runs over the rows and checks each
    // template list separately. A battery gets the same price and level as the engine of its row.
    for (size_t i = 0; i < details.engine.size(); ++i) {
        const auto& row = details.engine[i];
        if (i < t.engine.size()) {
            t.engine[i]->maxOtherDetailUpgradeLvl = row.otherDetailLvl;
            t.engine[i]->adsForUpCount = row.advCount;
            setDetail(t.engine[i], row.price, level(row.lvl, i));
        }
        if (i < t.battery.size()) setDetail(t.battery[i], row.price, level(row.lvl, i));
    }
    for (size_t i = 0; i < t.storage.size() && i < details.storage.size(); ++i)
        setDetail(t.storage[i], details.storage[i].price, level(details.storage[i].lvl, i));
    // Hull bands of the engine levels: 1-7, 8-16, ..., the last up to the last engine level.
    const auto starts = UIDrilla::HullBandStarts();
    // At least 1, so that an empty engine table still gives a valid last level.
    const float lastEngineLvl = static_cast<float>(std::max<size_t>(details.engine.size(), 1));
    // The final entry of starts only closes the list and its value is not read. With starts of 0,
    // 7 and 16, the first hull gets 0 + 1 = 1 up to 7 and the second begins at 7 + 1 = 8.
    for (size_t j = 0; j < t.hull.size() && j + 1 < starts.size(); ++j) {
        t.hull[j]->otherDetailMinLvl = static_cast<float>(starts[j] + 1);
        t.hull[j]->otherDetailMaxLvl = j + 2 < starts.size() ? static_cast<float>(starts[j + 1]) : lastEngineLvl;
        // The last template has to cover the remaining engine levels even if there are fewer
        // templates than bands. The max keeps the range from turning over: with a minimum of 17
        // and only 10 engine levels, the maximum becomes 17.
        if (j + 1 == t.hull.size()) t.hull[j]->otherDetailMaxLvl = std::max(t.hull[j]->otherDetailMinLvl, lastEngineLvl);
        // The hull has no row and no price of its own, since it changes along with the battery and
        // engine; its level is the band number, counted from 1.
        setDetail(t.hull[j], 0.0, static_cast<int32_t>(j + 1));
    }
}

// Order matters: containers and animators first, then the live parts, the templates, the Drill
// component and last the effects that follow the parts. The returned struct holds plain pointers
// and frees nothing.
DrillScene BuildDrill(const DrillSceneSettings& s, const DetailData& details) {
    DrillScene scene;
    GameObject* root = GameObject::Create("Drill");
    root->AddComponent<Animator>();
    AddDrillClips(*root->GetComponent<Animator>(), s);

    GameObject* container = Child(root, "Container");
    GameObject* animationContainer = Child(container, "AnimationContainer");
    // A bit set in animatedly comes 600 units below this container: that is the bit's own place.
    animationContainer->SetLocalPosition({0, DrillSceneSettings::kBitY + 600.0f, 0});
    GameObject* spot = Child(root, "Detail2DSpot");
    GameObject* mask = Child(root, "BeamMask");
    auto* detailAnimator = Child(root, "DetailAnimator")->AddComponent<Animator>();
    detailAnimator->AddState(AnimationClip("Moving", 1.0f, true));
    auto* reaction = Child(root, "DrillReaction")->AddComponent<Animator>();
    AddTremorClips(*reaction, s);
    GameObject* effects = Child(root, "Effects");

    // The bit hangs under the container, so it moves when the container is lifted; the other parts
    // hang under the 2D spot.
    GameObject* bit = MakeBoer(container, s)->GetGameObject();
    bit->AddComponent<Detail>();
    bit->SetLocalPosition({0, DrillSceneSettings::kBitY, 0});
    MakeLadles(spot, s)->GetGameObject()->AddComponent<Detail>();
    MakeEngine(spot, s)->GetGameObject()->AddComponent<Detail>();
    MakeBattery(spot, s)->GetGameObject()->AddComponent<Detail>();
    MakeHull(spot, s)->GetGameObject()->AddComponent<Detail>();
    MakeStorage(spot, s)->GetGameObject()->AddComponent<Detail>();

    // Templates: one per level, under an inactive root so none of them runs.
    DrillTemplates& t = scene.templates;
    t.root = GameObject::Create("DrillTemplates");
    // Switched off before any template is created, so that no template is ever placed under an
    // active root.
    t.root->SetActive(false);
    MakeTemplates(MakeBoer, t.root, s, t.boer, details.boer.size());
    MakeTemplates(MakeLadles, t.root, s, t.ladles, details.ladle.size());
    MakeTemplates(MakeEngine, t.root, s, t.engine, details.engine.size());
    // Counted by the engine rows, because FillTemplates reads battery values from them.
    MakeTemplates(MakeBattery, t.root, s, t.battery, details.engine.size());
    MakeTemplates(MakeStorage, t.root, s, t.storage, details.storage.size());
    // The hull count is fixed by the picture's bands and does not depend on how many rows the
    // configuration has.
    MakeTemplates(MakeHull, t.root, s, t.hull, static_cast<size_t>(UIDrilla::kHullBands));
    FillTemplates(t, details);

    auto* drill = root->AddComponent<Drill>();
    drill->tapScale = s.tapScale;
    drill->tapColor = s.tapColor;
    drill->tapTime = s.tapTime;
    drill->powerAnimationScale = s.powerAnimationScale;
    drill->usualAnimationScale = s.usualAnimationScale;
    drill->detailAnimator = detailAnimator;
    drill->detail2DSpot = spot;
    drill->beamMask = mask;
    mask->SetActive(false);
    drill->container = container;
    drill->animationContainer = animationContainer;
    drill->drillReactionAnimator = reaction;
    // The index is the EffectPart value, 0 for the bit up to 5 for the engine, and
    // DressSwapEffects casts it back. Both arrays hold exactly six entries.
    for (size_t i = 0; i < 6; ++i) {
        drill->setParticles[i] = Child(effects, "SetParticle" + std::to_string(i))->AddComponent<render2d::ParticleSystem>();
        drill->outParticles[i] = Child(effects, "OutParticle" + std::to_string(i))->AddComponent<render2d::ParticleSystem>();
    }
    scene.drill = drill;
    // After the part objects exist: each effect stands at its part's place.
    DressSwapEffects(*drill);
    return scene;
}

// Makes a picture that shares no objects with the working drill. Creation order is drawing order
// here, so moving a line can put a part in front of another.
UIDrilla* BuildDrillPicture(GameObject* parent, const DrillSceneSettings& s) {
    // The drill standing upright in a 600 x 420 box: the hull in the middle, the ladle wheel on its
    // left, the storage on its right, the bit below; engine and battery sit on the hull's top.
    GameObject* root = ui::CreateRect("UIDrilla", parent, {600, 420})->GetGameObject();
    const auto sprite = [](std::string name) {
        auto made = std::make_shared<ui::Sprite>();
        made->name = std::move(name);
        return made;
    };
    const auto place = [root](const char* name, engine::Vector2 size, engine::Vector2 at) {
        return ui::CreateRect(name, root, size, at)->GetGameObject();
    };
    // The pictures ignore raycasts, so they do not catch touches meant for controls beneath them,
    // and they keep their proportions inside the given box.
    const auto image = [&](const char* name, engine::Vector2 size, engine::Vector2 at) {
        auto* made = place(name, size, at)->AddComponent<ui::Image>();
        made->preserveAspect = true;
        made->raycastTarget = false;
        return made;
    };
    constexpr engine::Vector2 kLadles{160, 160};
    // Drawn back to front: the bit and the side parts behind the hull.
    auto* boer = image("Boer", {130, 180}, {0, -120});
    GameObject* ladles = place("LadlesContainer", kLadles, {-230, 40});
    auto* storage = image("Storage", {150, 165}, {230, 40});
    auto* botHull = image("BotHull", {275, 92}, {0, -8});
    auto* midHull = image("MidHull", {330, 150}, {0, 95});
    // Holds one ladle wheel per band while hidden. It has the same size and place as the ladles
    // container, so a wheel moved there fits without adjustment.
    GameObject* spares = place("LadlesSpare", kLadles, {-230, 40});
    spares->SetActive(false);
    auto* picture = root->AddComponent<UIDrilla>();
    picture->ladlesContainer = ladles;
    picture->engine = place("Engine", {110, 74}, {-78, 190})->AddComponent<ui::SkeletonPicture>();
    picture->battery = place("Battery", {110, 74}, {78, 190})->AddComponent<ui::SkeletonPicture>();
    picture->topHull = place("TopHull", {320, 60}, {0, 180})->AddComponent<ui::SkeletonPicture>();
    // The hull top is drawn over the engine and battery, whose feet stand behind its roof.
    for (const auto& skeleton : {picture->engine, picture->battery, picture->topHull}) skeleton->startingAnimation = "Work";
    picture->midHull = midHull;
    picture->botHull = botHull;
    picture->storage = storage;
    picture->boer = boer;
    // Bands count from 0 and the lists are filled in band order, so a band number can be used
    // directly as an index.
    for (int i = 0; i < UIDrilla::kPartBands; ++i) {
        picture->boerSprites.push_back(sprite(DrillSceneSettings::Name(s.boerSprite, i)));
        picture->storageSprites.push_back(sprite(DrillSceneSettings::Name(s.storageSprite, i)));
        picture->engineSkeletons.push_back(DrillSceneSettings::Name(s.engineSkeleton, i));
        picture->batterySkeleton.push_back(DrillSceneSettings::Name(s.batterySkeleton, i));
        GameObject* spare = ui::CreateRect(DrillSceneSettings::Name(s.ladlesPicture, i), spares, kLadles)->GetGameObject();
        auto* wheel = spare->AddComponent<ui::Image>();
        wheel->SetSprite(sprite(DrillSceneSettings::Name(s.ladlesPicture, i)));
        wheel->preserveAspect = true;
        wheel->raycastTarget = false;
        picture->ladlesSpare.emplace_back(spare);
    }
    // The hull has its own number of bands, so its three lists are filled apart from the part
    // lists above.
    for (int j = 0; j < UIDrilla::kHullBands; ++j) {
        picture->hullMidSprites.push_back(sprite(DrillSceneSettings::Name(s.hullMidSprite, j)));
        picture->hullBotSprites.push_back(sprite(DrillSceneSettings::Name(s.hullBotSprite, j)));
        picture->hullTopSkeleton.push_back(DrillSceneSettings::Name(s.hullTopSkeleton, j));
    }
    return picture;
}

}  // namespace Korvel::Delvmar::Drill
