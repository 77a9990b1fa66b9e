/*
 * Launches stones along curves and recycles them. The emitter waits out a random interval, takes
 * an inactive stone from its pool, sets it up and activates it; the stone then moves itself by a
 * fraction of its curve each frame and puts itself back at the end. Its view spins, bobs and
 * follows the carrier's colour on its own updates. A stone holds its pool through a token that
 * expires with the pool, so a late arrival finds no pool rather than a dead pointer.
 */
#include "game/world/cave/Stones.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "game/core/events/EventManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"

namespace Korvel::Delvmar {

namespace {
float FrameTime() { return static_cast<float>(engine::Time::DeltaTime()); }
float Between(engine::Vector2 range) { return engine::Random::Range(range.x, range.y); }
}  // namespace

// ---- view ----

float StoneViewController::Size() const {
    // The longer drawn side times Scale, or 0 while there is no renderer.
    const auto* r = mainRenderer.Get();
    if (r == nullptr) return 0.0f;
    const engine::Vector2 drawn = r->DrawnSize();
    return std::max(drawn.x, drawn.y) * Scale;
}

void StoneViewController::Awake() {
    if (auto* unit = colorControlUnit.Get()) colorControlUnitRenderer = unit->GetComponent<render2d::SpriteRenderer>();
    mainRenderer = GetGameObject()->GetComponent<render2d::SpriteRenderer>();
    CopyColor();
}

// Looks the renderer up again and caches it, for when the unit was set after Awake or its renderer
// was replaced.
render2d::SpriteRenderer* StoneViewController::FindCarrier() {
    auto* unit = colorControlUnit.Get();
    if (unit == nullptr) return nullptr;
    auto* from = unit->GetComponent<render2d::SpriteRenderer>();
    colorControlUnitRenderer = from;
    return from;
}

void StoneViewController::CopyColor() {
    auto* from = colorControlUnitRenderer.Get();
    if (from == nullptr) from = FindCarrier();
    auto* to = mainRenderer.Get();
    if (from == nullptr || to == nullptr) return;
    if (!(from->color == to->color)) to->color = from->color;
    // Recorded even when the target already had this colour, since FollowCarrier compares the
    // carrier with this copy.
    copied_ = from->color;
}

void StoneViewController::FollowCarrier() {
    auto* from = colorControlUnitRenderer.Get();
    if (from == nullptr) from = FindCarrier();
    // Bitwise, so a colour that does not equal itself (NaN) is not copied again every frame.
    if (from != nullptr && std::memcmp(&from->color, &copied_, sizeof copied_) != 0) CopyColor();
}

void StoneViewController::DrawBob() {
    currentAmplitude = Between(ShakeAmplitude);
    // A period of 0 or less would make the bob jump or stand on a division by zero: no bob.
    const float period = Between(ShakePeriod);
    // One bob covers the amplitude twice, down and up, within the period: amplitude 10 and period
    // 2 give 10 units a second, one second each way.
    moveSpeed = period > 0.0f ? 2.0f * currentAmplitude / period : 0.0f;
    amplitudeReached = false;
}

// The height is not reset here. If the new amplitude is smaller than the current depth, the next
// step clamps to the new bottom and turns upwards.
void StoneViewController::OnEnable() {
    CopyColor();
    DrawBob();
}

inline void StoneViewController::Step() {
    FollowCarrier();
    const float dt = FrameTime();
    engine::GameObject* go = GetGameObject();
    go->SetLocalRotationZ(go->LocalRotationZ() + RotationSpeed * dt);
    engine::Vector3 p = go->LocalPosition();
    // Moves down from 0 until the bottom is reached, then up; back at 0 a new bob with fresh
    // values begins.
    float y = p.y + (amplitudeReached ? 1.0f : -1.0f) * dt * moveSpeed;
    if (y <= -currentAmplitude) {
        amplitudeReached = true;
        y = -currentAmplitude;
    } else if (y >= 0.0f) {
        y = Rebob();
    }
    go->SetLocalPosition({p.x, y, p.z});
}

void StoneViewController::Update() { Step(); }

// Runs the same Step as Update over a whole run of components, so a change to Step reaches both
// paths.
size_t StoneViewController::UpdateRun(engine::Component* const* run, size_t count) {
    return engine::detail::UpdateEach<StoneViewController, &StoneViewController::Step>(run, count);
}

float StoneViewController::Rebob() {
    DrawBob();
    return 0.0f;
}

// ---- stone ----

StonePool* StoneController::Pool() const { return poolToken_.expired() ? nullptr : pool_; }

// The token expires when the pool object is destroyed, and Pool() then gives null. Dispose alone
// does not expire it.
void StoneController::SetPool(StonePool* pool) {
    pool_ = pool;
    poolToken_ = pool != nullptr ? pool->Token() : std::weak_ptr<const void>();
}

// Fraction of the curve flown per second: speed 200 on a length of 400 gives 0.5, a flight of two
// seconds.
float StoneController::PerSecond() const {
    const auto* c = curve.Get();
    const float length = c != nullptr ? c->length() : 0.0f;
    // A curve without length is flown at once rather than divided by.
    return length > 0.0f ? speed / length : 1e30f;
}

void StoneController::SetSpeed(float value) {
    speed = value;
    curveSpeed = PerSecond();
}

void StoneController::SetCurve(render2d::BezierCurve* value) {
    curve = value;
    curveSpeed = PerSecond();
}

void StoneController::Place() {
    if (const auto* c = curve.Get()) GetGameObject()->SetLocalPosition(c->GetPointAt(positionOnCurve));
}

// True puts the stone at the curve's end, false rewinds it to the start; either way it is moved
// there at once, so the curve should be set before.
void StoneController::SetMoveFinished(bool value) {
    moveFinished = value;
    positionOnCurve = value ? 1.0f : 0.0f;
    Place();
}

float StoneController::GetScale() const { return view ? view->Scale : 1.0f; }
void StoneController::SetScale(float value) {
    if (view) view->Scale = value;
}
float StoneController::GetRotationSpeed() const { return view ? view->RotationSpeed : 0.0f; }
void StoneController::SetRotationSpeed(float value) {
    if (view) view->RotationSpeed = value;
}
engine::Vector2 StoneController::GetShakeAmplitude() const { return view ? view->ShakeAmplitude : engine::Vector2{}; }
void StoneController::SetShakeAmplitude(engine::Vector2 value) {
    if (view) view->ShakeAmplitude = value;
}
engine::Vector2 StoneController::GetShakePeriod() const { return view ? view->ShakePeriod : engine::Vector2{}; }
void StoneController::SetShakePeriod(engine::Vector2 value) {
    if (view) view->ShakePeriod = value;
}

// Restarts the flight but leaves moveFinished alone. A reused stone still has it set from its last
// flight and must have it cleared before activation, or its first step would return it to the
// pool.
void StoneController::OnEnable() {
    if (!curve) return;
    positionOnCurve = 0.0f;
    curveSpeed = PerSecond();
    Place();
}

inline void StoneController::Step() {
    const auto* path = curve.Get();
    if (path == nullptr) return;
    // Divided again only when the length or the speed changed, so the step along the curve need
    // not wait for the curve's length each frame.
    const float length = path->length();
    // The stored length starts at -1, which no real length equals, so the first step always
    // divides.
    if (length != dividedLength_ || speed != dividedSpeed_) [[unlikely]] {
        dividedLength_ = length;
        dividedSpeed_ = speed;
        curveSpeed = length > 0.0f ? speed / length : 1e30f;
    }
    positionOnCurve += FrameTime() * curveSpeed;
    // The rare ends of a flight stay out of the frame's common path.
    if (positionOnCurve >= 1.0f || moveFinished)
        Arrive();
    else
        GetGameObject()->SetLocalPosition(path->GetPointAtMeasured(positionOnCurve));
}

void StoneController::Update() { Step(); }

size_t StoneController::UpdateRun(engine::Component* const* run, size_t count) {
    return engine::detail::UpdateEach<StoneController, &StoneController::Step>(run, count);
}

void StoneController::Arrive() {
    // Overshoot is pinned to exactly 1. The other branch serves a stone marked finished from
    // outside before its end.
    if (positionOnCurve >= 1.0f)
        SetMoveFinished(true);
    else
        GetGameObject()->SetLocalPosition(curve->GetPointAtMeasured(positionOnCurve));
    // PutItem also deactivates the stone, which ends its updates. A stone without a pool stays at
    // the end of its curve.
    if (moveFinished)
        if (StonePool* p = Pool()) p->PutItem(engine::Ref<StoneController>(this));
}

// ---- pool ----

StonePool::StonePool(StoneController* templ, int count, engine::GameObject* parent) : ComponentPool(count, parent) {
    // Made here rather than in the base constructor, so that the stones made in advance are
    // made by this class: named and told their pool.
    Initialize(Item(templ), count);
}

// The counter rises only when a copy was really made. The pool's prototype is copied without this
// call, so the first usable stone is "stone_1".
StonePool::Item StonePool::CreateItem(const Item& from) {
    Item made = ComponentPool::CreateItem(from);
    if (StoneController* stone = made.Get()) {
        stone->SetPool(this);
        ++createdCounter;
        stone->GetGameObject()->SetName("stone_" + std::to_string(createdCounter));
    }
    return made;
}

// ---- emitter ----

void StoneEmitterController::Start() {
    Managers::EventManager::AnimationSpeedControl.Subscribe(this, [this](float value) { speedMultiplier = value; });
    pool = std::make_unique<StonePool>(stoneTemplate.Get(), stoneCount, GetGameObject());
    UpdateRandomFields();
}

// Values for the next launch are drawn ahead, because the interval must be known while waiting for
// it.
void StoneEmitterController::UpdateRandomFields() {
    randomInterval = Between(emitIntervalRange);
    randomSpeed = Between(speedRange);
    randomScale = Between(scaleRange);
    randomRotationSpeed = Between(rotationSpeedRange);
}

void StoneEmitterController::Update() {
    if (!pool || curves.empty()) return;
    timeElapsed += FrameTime();
    if (!(timeElapsed > randomInterval)) return;
    engine::Ref<StoneController> taken = pool->TakeItem();
    StoneController* stone = taken.Get();
    auto* path = curves[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(curves.size())))].Get();
    // Here and on a missing curve the timer is not reset, so the launch is tried again on the next
    // frame.
    if (stone == nullptr) return;
    if (path == nullptr) {
        pool->PutItem(taken);
        return;
    }
    // The stone is still inactive here. The curve comes first because the next two calls use it:
    // one places the stone at its start, the other divides by its length.
    stone->SetCurve(path);
    stone->SetMoveFinished(false);
    // Works out as randomSpeed * (1 + 3 * speedMultiplier): a drawn 100 becomes 400 at the default
    // multiplier of 1, and stays 100 at 0.
    stone->SetSpeed(randomSpeed + randomSpeed * (speedMultiplier * 3.0f));
    stone->SetScale(randomScale);
    stone->SetShakeAmplitude(shakeAmplitude);
    stone->SetRotationSpeed(randomRotationSpeed);
    stone->SetShakePeriod(shakePeriod);
    for (engine::GameObject* go : {stone->GetGameObject(), stone->view ? stone->view->GetGameObject() : nullptr}) {
        if (go == nullptr) continue;
        const engine::Vector3 s = go->LocalScale();
        go->SetLocalScale({randomScale, randomScale, s.z});
    }
    // Activated last, so that OnEnable sees the finished setup.
    stone->GetGameObject()->SetActive(true);
    // Set to zero rather than reduced by the interval, so a long frame launches one stone and not
    // a burst.
    timeElapsed = 0.0f;
    UpdateRandomFields();
}

void StoneEmitterController::OnDestroy() {
    if (destroyed) return;
    destroyed = true;
    if (!pool) {
        engine::LogInfo("StoneEmitterController: no pool to dispose");
        return;
    }
    // Dispose destroys the pool's root object; the reset then frees the pool and expires the
    // tokens.
    pool->Dispose();
    pool.reset();
}

}  // namespace Korvel::Delvmar
