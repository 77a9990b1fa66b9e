#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/core/drop/Loot.h"
#include "game/core/loot/TapEffectBases.h"
#include "game/core/state/Confines.h"
#include "game/world/camera/MineMotion.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Routine.h"
#include "platform/render2d/TextMesh.h"
#include "platform/ui/Graphics.h"

namespace Korvel::Delvmar {

// One flying icon of a tap: it bounces out a little past a random point, settles back, rests,
// then flies to the storage counter (resources) or the gold counter (gold), following a moving
// counter. On arrival it tells its tapped loot, which goes once its last icon is in.
class ResTapReact : public ResTapReactBase {
public:
    engine::Ref<engine::GameObject> storageTarget;
    engine::Ref<engine::GameObject> goldTarget;
    Confines confines{-20.0f, 45.0f, -30.0f, 30.0f};
    float moveUpSpeedAfterTap = 150.0f;
    float moveToTargetSpeedAfterTap = 700.0f;
    float toStorDelay = 0.2f;
    engine::Ref<Drop::Loot> parent;
    engine::Ref<engine::GameObject> actualTarget;
    bool isRes = false;
    bool alredyBounced = false;
    int tick = 10;

    void SetImage(ui::SpritePtr sprite) override;
    void StartAnimation(Drop::Loot* tapped, bool resource) override;
    void StartAnimation();  // to the storage, without a parent
    // One frame's step of the bounce and of the flight; true when the goal is reached.
    bool MoveToPosition(float speed, engine::Vector3 targetPosition);
    bool MoveToEndPosition(float speed, engine::Vector3 targetPosition);

    // The steps run in Update, a frame after the one that starts them (hundreds fly at once).
    void Update() override;

private:
    enum class Phase { Idle, Bounce, Rest, Flight };
    void Begin();
    void Arrive();

    Phase phase_ = Phase::Idle;
    engine::Vector3 bouncePoint_;
    double restLeft_ = 0.0;
    int64_t startFrame_ = -1;  // the frame that started the current phase takes no step
};

// The floating number of a tap: it rises with the cave and fades out, 0.035 of alpha a frame.
class ResTapTextReact : public ResTapTextReactBase {
public:
    static constexpr float kFadePerFrame = 0.035f;

    MineMotion gameController;
    bool start = false;
    engine::Ref<render2d::TextMesh> textMesh;

    // The general decimal form: up to 15 significant digits, "." as separator, no grouping.
    static std::string CountText(double count);
    void CreateCountResText(const MineMotion& controller, double countOfRes, engine::Color color);
    // A loot's tap: rises with that loop's cave.
    void CreateCountResText(GameController* controller, double countOfRes, engine::Color color) override;
    // Rising and fading, from the frame after the one that set the number up.
    void Update() override;

private:
    engine::Color color_;
    int64_t startFrame_ = -1;
};

// An idle point beside the drill: every 5 s or more, unless the loop is paused or the storage
// full, it sends a burst of icons of the resources seen so far to the storage.
class SpawnResPoint : public SpawnResPointBase {
public:
    static constexpr double kPause = 5.0;
    static constexpr double kBetweenIcons = 0.01;

    engine::Ref<ResTapReact> resTapReact;
    float lootCount = 5.0f;
    std::vector<engine::Ref<Drop::Loot>> lootList;
    bool paused = false;

    void SetLootList(std::vector<engine::Ref<Drop::Loot>> list) override { lootList = std::move(list); }

    void Awake() override;
    void Start() override;

private:
    engine::Routine Stream();
};

}  // namespace Korvel::Delvmar
