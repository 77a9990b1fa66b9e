/*
 * Turns the player's idle time, the parts ready for an upgrade and the storage, power and beam
 * events into a hand that points at one next action. Update refreshes the flags in `actual`, and
 * LoopStep starts one hint routine when none runs. Each hint rereads the flags every frame and
 * leaves through EndHint, which removes the hand and frees the slot. The routines share
 * `activeHand` and `tutorialAlredyWork`, so two hints must not overlap. The loot component at the
 * end works by itself and animates its own object.
 */
#include "game/world/tutorial/TutorialController.h"

#include "game/core/events/EventManager.h"
#include "game/core/state/GameData.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/render2d/BoxCollider2D.h"
#include "platform/ui/RectTransform.h"

namespace Korvel::Delvmar::Tutorial {

using Managers::EventManager;

namespace {
float Dt() { return static_cast<float>(engine::Time::DeltaTime()); }

// Interface objects are placed by their rectangles (screen pixels), cave objects by their
// transforms; a hand and its marks are of the same kind.
engine::Vector3 WorldOf(const engine::GameObject* o) {
    if (const auto* r = o->GetComponent<ui::RectTransform>()) {
        const engine::Vector2 p = r->WorldPosition();
        return {p.x, p.y, o->Position().z};
    }
    return o->Position();
}

engine::Vector3 LocalOf(const engine::GameObject* o) {
    if (const auto* r = o->GetComponent<ui::RectTransform>()) {
        const engine::Vector2 p = r->LocalPositionInParent();
        return {p.x, p.y, o->LocalPosition().z};
    }
    return o->LocalPosition();
}

void SetWorld(engine::GameObject* o, engine::Vector3 p) {
    if (auto* r = o->GetComponent<ui::RectTransform>()) r->SetWorldPosition(p.XY());
    else o->SetPosition(p);
}

void SetLocal(engine::GameObject* o, engine::Vector3 p) {
    // The anchored position counts from the anchor while LocalOf gives the place in the parent, so
    // the target can't be assigned directly. The difference is added instead: from local y 0 to
    // local y -800, the anchored y drops by 800 wherever the anchor is.
    if (auto* r = o->GetComponent<ui::RectTransform>()) r->SetAnchoredPosition(r->AnchoredPosition() + (p.XY() - r->LocalPositionInParent()));
    else o->SetLocalPosition(p);
}
}  // namespace

void TutorialController::Start() {
    EventManager::FullStorage.Subscribe(this, &TutorialController::OnFullStorage);
    EventManager::PowerState.Subscribe(this, &TutorialController::OnPowerState);
    EventManager::BeamSpawn.Subscribe(this, [this](bool, bool) { beamState = true; });
    EventManager::BeamCrash.Subscribe(this, [this] { beamState = false; });
    EventManager::UpgradeDetail.Subscribe(this, [this] { OnUpgrade(); });
    EventManager::UpgradeModeCamera.Subscribe(this, [this](bool) { OnUpgrade(); });
    if (!cam) cam = render2d::Camera::Main();
    delay = upgradeDelay;
}

// Set only by an event that reports exactly 100 while the upgrade window is closed, and kept until
// the next event: opening a window later hides the hand but leaves the flag.
void TutorialController::OnFullStorage(int32_t perc) { actual[FullStorage] = perc == 100 && !Shown(upgradeWindow); }

void TutorialController::OnPowerState(bool state) {
    // ResourceTap holds the idle state of the last Update, so a power loss during active play
    // raises nothing, and the flag then waits for another event.
    if (actual[ResourceTap] && !state && !Shown(upgradeWindow)) actual[LowPower] = true;
    if (state) actual[LowPower] = false;
}

// Restarts both waits. The next LoopStep then clears the tap, beam and upgrade flags, which ends
// their hints; FullStorage is left as it was.
void TutorialController::OnUpgrade() {
    GameData::afkTime = 0.0f;
    delay = 0.0f;
}

void TutorialController::Update() {
    delay += Dt();
    const int32_t engineLevel = GameData::lvlDetails.empty() ? 0 : GameData::lvlDetails[0];
    // Picks the wait by engine level: with the trigger at 3, level 4 waits for upgradeDelay, and
    // level 3 or an empty list for redyAfkTime. It has to come before LoopStep, which reads
    // delayIsEnd.
    delayIsEnd = static_cast<float>(engineLevel) > engineTriggerLvl ? delay >= upgradeDelay : delay >= redyAfkTime;
    LoopStep();
}

void TutorialController::LoopStep() {
    actual[ResourceTap] = GameData::afkTime >= redyAfkTime;
    actual[Upgrade] = false;
    for (size_t i = 0; i < GameData::redyUpDetails.size(); ++i) {
        if (GameData::redyUpDetails[i] && delayIsEnd) {
            actual[Upgrade] = true;
            redyIndex = static_cast<int32_t>(i);
            break;
        }
    }
    actual[BeamKick] = actual[ResourceTap] && beamState;
    // The flags above are refreshed even while a hint runs, because that is how its routine learns
    // that it must end.
    if (tutorialAlredyWork) return;
    for (size_t flag = 0; flag < actual.size(); ++flag) {
        if (!actual[flag]) continue;
        // Taken before the routine starts, so that an EndHint reached in its first step isn't
        // overwritten.
        tutorialAlredyWork = true;
        switch (flag) {
            case Upgrade: StartRoutine(UpgradeHint()); break;
            case FullStorage: StartRoutine(FullStorageHint()); break;
            case BeamKick: StartRoutine(BeamKickHint()); break;
            case LowPower: StartRoutine(LowPowerHint()); break;
            default: StartRoutine(ResourceTapHint()); break;
        }
        return;
    }
}

engine::GameObject* TutorialController::MakeHand(const engine::Ref<engine::GameObject>& hand, engine::GameObject* parent,
                                                 engine::Vector3 at, bool shown) {
    if (!hand) return nullptr;
    engine::GameObject* copy = engine::Instantiate(hand.Get(), parent);
    SetWorld(copy, at);
    copy->SetActive(shown);
    activeHand = copy;
    return copy;
}

void TutorialController::EndHint() {
    if (activeHand) engine::Destroy(activeHand.Get());
    activeHand = nullptr;
    tutorialAlredyWork = false;
}

engine::Routine TutorialController::UpgradeHint() {
    const engine::Vector3 at = upgradeButtonPosition ? LocalOf(upgradeButtonPosition.Get()) : engine::Vector3{};
    MakeHand(uiHand, tapBar.Get(), at, false);
    float counted = 0.0f;
    while (actual[Upgrade] && delayIsEnd) {
        // This lead-in comes on top of the wait behind delayIsEnd: with both at 3 s, the hand
        // appears about 6 s after the last upgrade.
        if (counted < upgradeDelay) {
            counted += Dt();
        } else if (activeHand) {
            activeHand->SetActive(!Shown(storageWindow) && !Shown(shopWindow));
            const auto& spot = upgradeDetailPosition[static_cast<size_t>(redyIndex) % upgradeDetailPosition.size()];
            if (Shown(upgradeWindow) && spot) {
                const engine::Vector3 p = WorldOf(spot.Get());
                SetWorld(activeHand.Get(),
                         engine::Vector3::MoveTowards(WorldOf(activeHand.Get()), {p.x, p.y, 0.0f}, upgradeMoveSpeed * Dt()));
            } else if (upgradeButtonPosition) {
                SetLocal(activeHand.Get(), LocalOf(upgradeButtonPosition.Get()));
            }
        }
        co_await engine::NextFrame();
    }
    EndHint();
}

engine::Routine TutorialController::FullStorageHint() {
    const engine::Vector3 at = storageButtonPosition ? LocalOf(storageButtonPosition.Get()) : engine::Vector3{};
    MakeHand(uiHand, tapBar.Get(), at, false);
    float counted = 0.0f;
    while (actual[FullStorage] && !actual[Upgrade]) {
        if (counted < kFullStorageLeadIn) {
            counted += Dt();
        } else if (activeHand) {
            if (Shown(storageWindow) || Shown(shopWindow) || Shown(upgradeWindow)) {
                activeHand->SetActive(false);
            } else {
                if (storageButtonPosition) SetLocal(activeHand.Get(), LocalOf(storageButtonPosition.Get()));
                activeHand->SetActive(true);
            }
        }
        co_await engine::NextFrame();
    }
    EndHint();
}

// The hand is shown at once as a child of the kick button. beamState is tested beside the flag
// because a crash event changes it before LoopStep renews the flag.
engine::Routine TutorialController::BeamKickHint() {
    if (kickBeamPosition) MakeHand(uiHand, kickBeamPosition.Get(), WorldOf(kickBeamPosition.Get()), true);
    while (actual[BeamKick] && beamState && !actual[Upgrade] && !actual[FullStorage]) co_await engine::NextFrame();
    EndHint();
}

engine::Routine TutorialController::LowPowerHint() {
    if (chargeButtonPosition) {
        engine::GameObject* hand = MakeHand(uiHand, chargeButtonPosition.Get(), WorldOf(chargeButtonPosition.Get()), true);
        if (hand != nullptr && hand->ChildCount() > 0) hand->GetChild(0)->SetLocalScale({1.73f, 1.73f, 0.0f});
    }
    // LowPower stays set until the power returns, so the idle test is what ends this hint when
    // afkTime is reset.
    while (actual[LowPower] && !actual[Upgrade] && !actual[FullStorage] && !beamState &&
           GameData::afkTime >= redyAfkTime)
        co_await engine::NextFrame();
    EndHint();
}

// Alternates between searching and following: it casts a box at the middle of the view, puts a
// hand on one of the objects hit, and follows it until the object is gone or too high. Then the
// next frame searches again.
engine::Routine TutorialController::ResourceTapHint() {
    bool tracking = false;
    engine::Ref<engine::GameObject> target;
    while (actual[ResourceTap] && !actual[Upgrade] && !actual[FullStorage] && !actual[LowPower] && !beamState) {
        if (!tracking) {
            if (cam) {
                const engine::Vector3 centre = cam->ScreenToWorldPoint(
                    {static_cast<float>(engine::Screen::Width() / 2), static_cast<float>(engine::Screen::Height() / 2),
                     0.0f});
                std::array<render2d::RaycastHit2D, render2d::Physics2D::kMaxBoxCastHits> hits{};
                const engine::Vector3 forward = cam->Forward();
                const int n = render2d::Physics2D::BoxCastNonAlloc(centre.XY(), raycastSize, 0.0f,
                                                                   {forward.x, forward.y}, hits);
                if (n > 0) {
                    engine::GameObject* picked = hits[static_cast<size_t>(engine::Random::Range(0, n))].GameObject();
                    if (picked != nullptr) {
                        target = picked;
                        MakeHand(caveHand, nullptr, picked->Position(), true);
                        tracking = true;
                    }
                }
            }
        } else if (!target) {
            if (activeHand) engine::Destroy(activeHand.Get());
            tracking = false;
        } else if (target->Position().y >= kTopOfTheCave) {
            if (activeHand) engine::Destroy(activeHand.Get());
            tracking = false;
        } else if (!activeHand) {
            tracking = false;
        } else {
            activeHand->SetPosition(target->Position());
        }
        co_await engine::NextFrame();
    }
    EndHint();
}

void LootTremorer::Start() { StartRoutine(Pulse()); }

engine::Routine LootTremorer::Scale(float seconds, float perSecond) {
    float remaining = seconds;
    while (remaining > 0.0f) {
        const float dt = Dt();
        remaining -= dt;
        const engine::Vector3 s = GetGameObject()->LocalScale();
        GetGameObject()->SetLocalScale({s.x + perSecond * dt, s.y + perSecond * dt, s.z});
        co_await engine::NextFrame();
    }
}

engine::Routine LootTremorer::Pulse() {
    while (true) {
        co_await engine::WaitForSeconds(engine::Random::Range(1, 3));
        // Growing is three times as fast for a third of the time: with the defaults, 1.5 a second
        // for 0.17 s adds 0.25, and 0.5 a second for 0.5 s takes it off again.
        co_await Scale(time / 3.0f, 3.0f * scaleSpeed);
        co_await Scale(time, -scaleSpeed);
        // Drops the leftover of the frame steps, which would otherwise add up from pulse to pulse.
        // An object with another scale of its own also ends at 1.
        GetGameObject()->SetLocalScale({1.0f, 1.0f, 1.0f});
    }
}

engine::Routine LootTremorer::Shift(float seconds, engine::Vector3 perSecond) {
    float remaining = seconds;
    while (remaining > 0.0f) {
        const float dt = Dt();
        remaining -= dt;
        GetGameObject()->Translate(perSecond * dt);
        co_await engine::NextFrame();
    }
}

engine::Routine LootTremorer::Move() {
    while (true) {
        const engine::Vector3 v{engine::Random::Range(xTremor.x, xTremor.y), engine::Random::Range(yTremor.x, yTremor.y),
                                0.0f};
        // The three shifts cancel out: with an x speed of 4 and a time of 0.5 they move by +1, -2
        // and +1, so the object swings to both sides of its start.
        co_await Shift(time / 2.0f, v);
        co_await Shift(time, -v);
        co_await Shift(time / 2.0f, v);
    }
}

}  // namespace Korvel::Delvmar::Tutorial
