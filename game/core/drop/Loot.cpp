/*
 * Scrolls cave objects upward frame by frame, removes them above their limit, and turns a tap into
 * bus events chosen by the object's tag. Step drives the scroll and hands over to Leave at the
 * top. PickUp drives the tap: it raises the event and, for resources, then starts TapReaction,
 * which hides the picture and sends out a text and icons. The two paths meet in isActiveBoost,
 * which keeps a used booster from being removed by the scroll, while childAlive counts the icons
 * still flying.
 */
#include "game/core/drop/Loot.h"

#include "framework/vibration/VibrationFeature.h"
#include "game/core/drop/Booster.h"
#include "game/core/drop/Chest.h"
#include "game/core/drop/PointerOverUI.h"
#include "game/core/drop/ResBox.h"
#include "game/core/drop/UniqRes.h"
#include "game/core/events/EventManager.h"
#include "game/core/loop/GameController.h"
#include "game/core/loot/Boosters.h"
#include "game/core/loot/Magnet.h"
#include "game/core/loot/TapEffectBases.h"
#include "game/core/state/GameData.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"

namespace Korvel::Delvmar::Drop {

using Managers::EventManager;

void VibrateOnTap() {
    if (GameSettingsData::vibration && GameSettingsData::vibrationFeature != nullptr)
        GameSettingsData::vibrationFeature->Vibrate(100);
}

Loot::Loot() { RegisterMessage("PickUp", &Loot::PickUp); }

void Loot::Awake() {
    if (!gameController) gameController = GameController::OfScene();
}

void Loot::Start() {
    // PickUp reaches the box through this reference, so type has to be set before Start runs for
    // taps to do damage.
    if (type == LootType::ResBox) resBox = GetComponent<ResBox>();
    if (!spriteRenderer) spriteRenderer = GetComponent<render2d::SpriteRenderer>();
}

// Shared by Update and UpdateRun, so an object moves the same whether stepped alone or in a run.
inline void Loot::Step() {
    GameController* loop = gameController.Get();
    // A pause also skips the height test, so nothing leaves while the loop stands still.
    if (loop == nullptr || loop->paused) return;
    scrollSpeed = loop->caveSpeed;
    engine::GameObject* self = GetGameObject();
    const float step = static_cast<float>(engine::Time::DeltaTime()) * scrollSpeed;
    // Hundreds scroll at once: under an unturned parent the move and the height need no turning,
    // and this path calls nothing.
    float height = 0.0f;
    engine::GameObject* parent = self->Parent();
    engine::Vector3 local = self->LocalPosition();
    if (parent == nullptr) {
        local.y += step;
        self->SetLocalPosition(local);
        height = local.y;
    } else if (const float scale = parent->LocalScale().y;
               parent->Parent() == nullptr && parent->LocalRotationZ() == 0.0f && scale != 0.0f) {
        // The step is in world units, the local position in the parent's. With the parent at y 100
        // and scale 2, a local y of 20 and a step of 10 give a local y of 25 and a height of 150,
        // up from 140. A scale of 0 cannot be divided by and takes the last branch.
        local.y += step / scale;
        self->SetLocalPosition(local);
        height = parent->LocalPosition().y + local.y * scale;
    } else {
        height = ScrollTurned(step);
    }
    if (!(height <= yDestroyPos) && !isActiveBoost) Leave();  // NaN heights leave too
}

void Loot::Update() { Step(); }

size_t Loot::UpdateRun(engine::Component* const* run, size_t count) {
    return engine::detail::UpdateEach<Loot, &Loot::Step>(run, count);
}

// Handles parents that are turned, nested or scaled to 0 by letting the engine move the object and
// reading the resulting height back.
float Loot::ScrollTurned(float step) {
    engine::GameObject* self = GetGameObject();
    self->Translate({0.0f, step, 0.0f});
    return self->Position().y;
}

void Loot::Leave() {
    if (type == LootType::Chest) {
        // The event goes out before the object is destroyed. Only a chest pays for the component
        // look-up.
        if (const auto* chest = GetComponent<Chest>(); chest != nullptr && chest->type == ChestType::ChestWithRoulette)
            EventManager::RouletteIsCrashEvent();
    }
    engine::Destroy(GetGameObject());
}

// Null when the loop or its spawner is gone; PickUp passes that null on to the booster.
engine::GameObject* Loot::SpawnerObject() const {
    GameController* loop = gameController.Get();
    engine::Component* spawner = loop != nullptr ? loop->spawner.Get() : nullptr;
    return spawner != nullptr ? spawner->GetGameObject() : nullptr;
}

void Loot::PickUp() {
    engine::GameObject* self = GetGameObject();
    // The chest branch below sets no alreadyTap, so IsDestroying is what turns away a second tap
    // on a chest.
    if (PointerOverUI::IsOver() || alreadyTap || self->IsDestroying()) return;
    if (self->CompareTag(kResourceTag)) {
        // Gold is tested before the storage because it pays money and takes no room: a full
        // storage does not stop it. Three units at price 2 with a click multiplier of 5 pay 30.
        if (goldState) {
            VibrateOnTap();
            alreadyTap = true;
            const double money = lootCount * lootPrice * static_cast<double>(GameData::actualClickMultiplier);
            EventManager::GiveMeMoneyEvent(money);
            StartRoutine(TapReaction(money, true));
            return;
        }
        if (GameData::storageIsFull) EventManager::CantTouchResEvent();
        // The alert above is raised in wild-farm mode too, but there the pickup goes on. Otherwise
        // it ends before alreadyTap is set, so the resource can be tapped again once there is
        // room.
        if (GameData::storageIsFull && !GameData::wildFarmMode) return;
        VibrateOnTap();
        alreadyTap = true;
        // Handlers run inside this call and may change lootCount, so the reaction starts
        // afterwards and shows the booked amount.
        EventManager::PickUpResourcesEvent(this);
        StartRoutine(TapReaction(0.0, false));
    } else if (self->CompareTag(kChestTag)) {
        EventManager::PickUpChestsEvent(this);
        engine::Destroy(self);
    } else if (self->CompareTag(kResBoxTag)) {
        VibrateOnTap();
        // Taps that only crack the box leave alreadyTap false, so the next one still counts.
        if (auto* box = resBox.Get(); box != nullptr && box->DamagedBox(1)) alreadyTap = true;
    } else if (self->CompareTag(kUniqResTag)) {
        VibrateOnTap();
        alreadyTap = true;
        EventManager::PickUpUniqEvent(GetComponent<UniqRes>());
        TapUniqReaction();
    } else if (self->CompareTag(kBoostTag)) {
        VibrateOnTap();
        // From here on Step still moves the object but no longer calls Leave.
        isActiveBoost = true;
        const auto* booster = GetComponent<Booster>();
        const float workTime = booster != nullptr ? booster->workTime : 0.0f;
        switch (type) {
            case LootType::GoldBooster:
                if (auto* gold = GetComponent<GoldBooster>()) gold->UseGoldBoost(workTime, SpawnerObject());
                break;
            case LootType::Magnet:
                if (auto* magnet = GetComponent<Magnet>()) magnet->UseMagnet(workTime, kMagnetTopHeight, SpawnerObject());
                break;
            case LootType::Barrel:
                if (auto* barrel = GetComponent<Barrel>()) barrel->ClickonBarrel();
                break;
            default: engine::LogInfo("Что ты такое?"); break;
        }
    }
}

// Shares alreadyTap with PickUp, so whichever of magnet and finger comes first books the resource
// and the other does nothing.
void Loot::PickUpThisRes() {
    if (alreadyTap) return;
    alreadyTap = true;
    EventManager::PickUpResourcesEvent(this);
    // Booked as a resource, so shown as one, also when it had turned gold.
    StartRoutine(TapReaction(0.0, false));
}

// The renderer is looked up when Start has not stored it yet. Without one the picture stays, but
// the resource still pays as gold.
void Loot::ResToGold() {
    if (auto* renderer = spriteRenderer ? spriteRenderer.Get() : GetComponent<render2d::SpriteRenderer>())
        renderer->SetSprite(goldImage);
    goldState = true;
}

void Loot::HidePicture() {
    if (auto* renderer = spriteRenderer ? spriteRenderer.Get() : GetComponent<render2d::SpriteRenderer>())
        renderer->SetEnabled(false);
}

void Loot::ShowCount(double count, engine::Color color) {
    GameController* loop = gameController.Get();
    engine::GameObject* textTemplate = loop != nullptr ? loop->resTapTextReact.Get() : nullptr;
    if (textTemplate == nullptr) return;
    engine::GameObject* self = GetGameObject();
    const engine::Vector3 p = self->Position();
    engine::GameObject* copy = engine::Instantiate(textTemplate, self);
    copy->SetPosition({p.x, p.y, 0.0f});
    copy->SetRotationZ(0.0f);
    copy->SetActive(true);
    if (auto* text = copy->GetComponent<ResTapTextReactBase>()) text->CreateCountResText(loop, count, color);
}

bool Loot::FlyIcon(bool toStorage) {
    GameController* loop = gameController.Get();
    engine::GameObject* iconTemplate = loop != nullptr ? loop->resTapReact.Get() : nullptr;
    if (iconTemplate == nullptr) return false;
    engine::GameObject* self = GetGameObject();
    const engine::Vector3 p = self->Position();
    engine::GameObject* copy = engine::Instantiate(iconTemplate, self);
    copy->SetPosition({p.x, p.y, -9.0f});
    copy->SetRotationZ(0.0f);
    auto* icon = copy->GetComponent<ResTapReactBase>();
    if (icon == nullptr) {
        // An icon that can never arrive would keep the loot alive for ever.
        engine::Destroy(copy);
        return false;
    }
    auto* renderer = spriteRenderer ? spriteRenderer.Get() : GetComponent<render2d::SpriteRenderer>();
    // HidePicture only disables the renderer, so the sprite can still be read here, and a resource
    // turned gold sends gold icons.
    icon->SetImage(renderer != nullptr ? renderer->GetSprite() : resImage);
    copy->SetActive(true);
    // Counted before the animation starts, so an icon that arrives at once cannot take the count
    // below 0.
    ++childAlive;
    icon->StartAnimation(this, toStorage);
    return true;
}

engine::Routine Loot::TapReaction(double goldCount, bool gold) {
    childAlive = 0;
    ShowCount(gold ? goldCount : lootCount, gold ? kGoldTextColor : engine::Color::White());
    // With the click booster a lootCount of 8 is capped at 5 icons, and 2.5 gives 3, as the loop
    // runs for 0, 1 and 2. Without the booster it is one icon whatever the count.
    double icons = lootCount;
    if (lootCount > 5.0) icons = 5.0;
    if (!GameData::clickBoosterIsActive) icons = 1.0;
    HidePicture();
    for (int i = 0; static_cast<double>(i) < icons; ++i) {
        // A missing template or icon component would fail the same way next time, so the loop
        // stops.
        if (!FlyIcon(!gold)) break;
        co_await engine::WaitForSeconds(static_cast<double>(engine::Random::Range(0.005f, 0.05f)));
    }
}

// Needs no routine, since a single icon leaves nothing to wait for between icons.
void Loot::TapUniqReaction() {
    childAlive = 0;
    ShowCount(lootCount, engine::Color::White());
    FlyIcon(true);
    childAlive = 1;
    HidePicture();
}

}  // namespace Korvel::Delvmar::Drop
