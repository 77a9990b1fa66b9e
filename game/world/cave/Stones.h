#pragma once

#include <memory>
#include <vector>

#include "game/world/cave/Pools.h"
#include "platform/engine/Component.h"
#include "platform/render2d/BezierCurve.h"
#include "platform/render2d/SpriteRenderer.h"

namespace Korvel::Delvmar {

class StonePool;

// A stone's picture: spins, bobs below its carrier and takes the location's stone colour. The
// colour is copied when the picture wakes or is enabled (each launch) and whenever the carrier's
// colour changes; a flight does not read its own renderer each frame.
class StoneViewController : public engine::Component {
public:
    // After the stones, so that the pictures of a frame form one run of their own.
    static constexpr int ExecutionOrder = 1;
    // What a frame reads comes first, so it shares as few cache lines as it can.
    float currentAmplitude = 0.0f;
    float moveSpeed = 0.0f;
    bool amplitudeReached = false;
    float RotationSpeed = 0.0f;
    engine::Ref<render2d::SpriteRenderer> colorControlUnitRenderer;

private:
    engine::Color copied_{-1, -1, -1, -1};  // the carrier's colour as last copied

public:
    engine::Ref<engine::GameObject> colorControlUnit;
    engine::Ref<render2d::SpriteRenderer> mainRenderer;
    float Scale = 1.0f;
    engine::Vector2 ShakeAmplitude;
    engine::Vector2 ShakePeriod{1, 1};

    float Size() const;

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    static size_t UpdateRun(engine::Component* const* run, size_t count);

private:
    [[gnu::always_inline]] inline void Step();
    void CopyColor();
    // Inline in Update, with the rare lookups and redraws out of line.
    [[gnu::always_inline]] inline void FollowCarrier();
    [[gnu::noinline]] render2d::SpriteRenderer* FindCarrier();
    void DrawBob();
    [[gnu::noinline]] float Rebob();
};

// A stone flying once along a curve and then back into its pool.
class StoneController : public engine::Component {
public:
    // What a frame reads comes first, so it shares one cache line.
    float speed = 0.0f;
    float positionOnCurve = 0.0f;
    float curveSpeed = 0.0f;
    bool moveFinished = false;

private:
    float dividedLength_ = -1.0f, dividedSpeed_ = 0.0f;  // what curveSpeed was last worked out from

public:
    engine::Ref<render2d::BezierCurve> curve;
    engine::Ref<StoneViewController> view;

    StonePool* Pool() const;
    void SetPool(StonePool* pool);

    // Curve before Speed: the speed is turned into a fraction of the curve per second.
    void SetSpeed(float value);
    void SetCurve(render2d::BezierCurve* value);
    bool MoveFinished() const { return moveFinished; }
    void SetMoveFinished(bool value);
    float GetScale() const;
    void SetScale(float value);
    float GetRotationSpeed() const;
    void SetRotationSpeed(float value);
    engine::Vector2 GetShakeAmplitude() const;
    void SetShakeAmplitude(engine::Vector2 value);
    engine::Vector2 GetShakePeriod() const;
    void SetShakePeriod(engine::Vector2 value);

    void OnEnable() override;
    void Update() override;
    static size_t UpdateRun(engine::Component* const* run, size_t count);

private:
    [[gnu::always_inline]] inline void Step();
    float PerSecond() const;
    [[gnu::noinline]] void Arrive();
    void Place();
    StonePool* pool_ = nullptr;
    std::weak_ptr<const void> poolToken_;
};

// The stones' pool: names each stone it makes "stone_<n>" and tells it its pool.
class StonePool : public ComponentPool<StoneController> {
public:
    StonePool(StoneController* templ, int count, engine::GameObject* parent);
    int createdCounter = 0;

protected:
    Item CreateItem(const Item& from) override;
};

// Launches stones along random curves at random intervals, speeds, scales and spins.
class StoneEmitterController : public engine::Component {
public:
    engine::Ref<StoneController> stoneTemplate;
    std::vector<engine::Ref<render2d::BezierCurve>> curves;
    engine::Vector2 speedRange;
    engine::Vector2 emitIntervalRange;
    engine::Vector2 scaleRange{1, 1};
    engine::Vector2 rotationSpeedRange;
    engine::Vector2 shakeAmplitude;
    engine::Vector2 shakePeriod{1, 1};
    int stoneCount = 0;
    std::unique_ptr<StonePool> pool;
    float timeElapsed = 0.0f;
    float randomInterval = 0.0f;
    float randomSpeed = 0.0f;
    float randomScale = 0.0f;
    float randomRotationSpeed = 0.0f;
    bool destroyed = false;
    float speedMultiplier = 1.0f;

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void UpdateRandomFields();
};

}  // namespace Korvel::Delvmar
