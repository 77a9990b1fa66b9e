#pragma once

#include <array>
#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Routine.h"
#include "platform/render2d/Camera.h"

namespace Korvel::Delvmar::Tutorial {

// Points a hand at the next useful action while the player hesitates. Five flags, highest
// priority first: upgrade a part, open the full storage, kick the beam, charge the battery, tap a
// resource. When no hint shows, the set flag with the lowest index starts its hint; a hint ends
// when its own condition clears (a higher flag becoming due clears it). Nothing is saved.
class TutorialController : public engine::Component {
public:
    enum Flag { Upgrade = 0, FullStorage = 1, BeamKick = 2, LowPower = 3, ResourceTap = 4 };
    static constexpr float kFullStorageLeadIn = 3.0f;
    static constexpr float kTopOfTheCave = 1500.0f;

    float redyAfkTime = 3.0f;
    float engineTriggerLvl = 3.0f;
    engine::Vector2 raycastSize{100.0f, 100.0f};
    float upgradeDelay = 3.0f;
    float upgradeMoveSpeed = 600.0f;

    engine::Ref<engine::GameObject> upgradeWindow;
    engine::Ref<engine::GameObject> storageWindow;
    engine::Ref<engine::GameObject> shopWindow;
    engine::Ref<engine::GameObject> uiHand;    // template placed on the interface
    engine::Ref<engine::GameObject> caveHand;  // template placed in the cave
    std::array<engine::Ref<engine::GameObject>, 4> upgradeDetailPosition;
    engine::Ref<engine::GameObject> storageButtonPosition;
    engine::Ref<engine::GameObject> upgradeButtonPosition;
    engine::Ref<engine::GameObject> chargeButtonPosition;
    engine::Ref<engine::GameObject> kickBeamPosition;
    engine::Ref<engine::GameObject> tapBar;
    engine::Ref<render2d::Camera> cam;

    std::array<bool, 5> actual{};
    bool tutorialAlredyWork = false;
    int32_t redyIndex = 0;
    engine::Ref<engine::GameObject> activeHand;
    float delay = 0.0f;
    bool delayIsEnd = true;
    bool beamState = false;

    void Start() override;
    void Update() override;

    // The event handlers.
    void OnFullStorage(int32_t perc);
    void OnPowerState(bool state);
    void OnUpgrade();

private:
    bool Shown(const engine::Ref<engine::GameObject>& window) const { return window && window->ActiveInHierarchy(); }
    void LoopStep();
    engine::GameObject* MakeHand(const engine::Ref<engine::GameObject>& hand, engine::GameObject* parent,
                                 engine::Vector3 at, bool shown);
    void EndHint();
    engine::Routine UpgradeHint();
    engine::Routine FullStorageHint();
    engine::Routine BeamKickHint();
    engine::Routine LowPowerHint();
    engine::Routine ResourceTapHint();
};

// Makes its object pulse: every 1 or 2 s it grows for time/3 seconds and shrinks for `time`,
// then its scale is 1 again. `Move` wobbles it (nothing starts it in the game).
class LootTremorer : public engine::Component {
public:
    engine::Vector2 xTremor{-5.0f, 5.0f};
    engine::Vector2 yTremor{-5.0f, 5.0f};
    float scaleSpeed = 0.5f;
    float time = 0.5f;
    float speed = 100.0f;
    engine::Vector3 startPosition;

    void Start() override;
    engine::Routine Move();

private:
    engine::Routine Pulse();
    engine::Routine Scale(float seconds, float perSecond);
    engine::Routine Shift(float seconds, engine::Vector3 perSecond);
};

}  // namespace Korvel::Delvmar::Tutorial
