/*
 * Moves tapped and streamed icons to the HUD counters and lets count texts drift and fade. An icon
 * goes from Bounce through Rest to Flight, one phase at a time in Update, until Arrive destroys
 * it. SpawnResPoint feeds the same phases: its routine copies the icon template in bursts, gives
 * each copy a picture from the loot list and starts it. The texts run apart from this, carried
 * along at the cave's speed.
 */
#include "game/world/loot/TapEffects.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "game/core/events/EventManager.h"
#include "game/core/loop/GameController.h"
#include "game/core/state/GameData.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/render2d/SpriteRenderer.h"

namespace Korvel::Delvmar {

namespace {
constexpr float kReached = 0.001f;
float Dt() { return static_cast<float>(engine::Time::DeltaTime()); }
}  // namespace

void ResTapReact::SetImage(ui::SpritePtr sprite) {
    auto* renderer = GetGameObject()->GetComponent<render2d::SpriteRenderer>();
    if (renderer == nullptr) renderer = GetGameObject()->AddComponent<render2d::SpriteRenderer>();
    renderer->SetSprite(std::move(sprite));
}

void ResTapReact::StartAnimation(Drop::Loot* tapped, bool resource) {
    isRes = resource;
    parent = tapped;
    // Resources fly to the storage counter, anything else to the gold counter. isRes must be set
    // before Begin, which reads it for the direction of the bounce.
    actualTarget = isRes ? storageTarget : goldTarget;
    Begin();
}

void ResTapReact::StartAnimation() {
    actualTarget = storageTarget;
    // Without a parent, Arrive has no loot to settle and removes just the icon. isRes keeps
    // whatever value the icon already has.
    parent = nullptr;
    Begin();
}

void ResTapReact::Begin() {
    const engine::Vector3 p = GetGameObject()->Position();
    const float rx = engine::Random::Range(confines.xMin, confines.xMax);
    const float ry = engine::Random::Range(confines.yMin, confines.yMax);
    // The same random offset is added for a resource and subtracted otherwise: from y = 5 with ry
    // = 2 the icon heads for 7 or for 3.
    bouncePoint_ = {p.x + rx, isRes ? p.y + ry : p.y - ry, 0.0f};
    phase_ = Phase::Bounce;
    startFrame_ = engine::Time::FrameCount();
}

// Moves in two parts: first to a point one step above the target, then back down at a quarter of
// the speed. With a steady step of 0.1 the icon overshoots by 0.1 and settles in about four frames
// of 0.025. Returns true once the settling is over.
bool ResTapReact::MoveToPosition(float speed, engine::Vector3 targetPosition) {
    engine::GameObject* self = GetGameObject();
    const float d = Dt() * speed;
    if (!alredyBounced) {
        const engine::Vector3 over = targetPosition + engine::Vector3{0.0f, d, 0.0f};
        self->SetPosition(engine::Vector3::MoveTowards(self->Position(), over, d));
        if (engine::Vector3::Distance(self->Position(), over) < kReached) alredyBounced = true;
        return false;
    }
    // Counts settling frames and ends the bounce when used up, even if uneven frame times have
    // kept the icon short of the target.
    --tick;
    self->SetPosition(engine::Vector3::MoveTowards(self->Position(), targetPosition, d / 4.0f));
    return tick <= 0 || engine::Vector3::Distance(self->Position(), targetPosition) < kReached;
}

bool ResTapReact::MoveToEndPosition(float speed, engine::Vector3 targetPosition) {
    engine::GameObject* self = GetGameObject();
    // Move-towards and the distance left in one: the step leaves (distance - step) to go.
    const engine::Vector3 p = self->Position();
    const engine::Vector3 d = targetPosition - p;
    const float left = d.Magnitude();
    const float step = Dt() * speed;
    // Landing exactly on the target stops the last step from overshooting, and the zero test keeps
    // the division below from dividing by zero.
    if (left <= step || left == 0.0f) {
        self->SetPosition(targetPosition);
        return true;
    }
    self->SetPosition(p + d * (step / left));
    // With 5 to go and a step of 2, the icon moves two fifths of the way and 3 remain. A remainder
    // under kReached already counts as arrived.
    return left - step < kReached;
}

void ResTapReact::Update() {
    // An icon that was never started stays still, and one started in this frame first moves in the
    // next.
    if (phase_ == Phase::Idle || engine::Time::FrameCount() == startFrame_) return;
    switch (phase_) {
        case Phase::Bounce:
            if (MoveToPosition(moveUpSpeedAfterTap, bouncePoint_)) {
                phase_ = Phase::Rest;
                restLeft_ = toStorDelay;
            }
            return;
        case Phase::Rest:
            restLeft_ -= engine::Time::DeltaTime();
            // The small tolerance absorbs rounding from the repeated subtraction, which could
            // otherwise cost one more frame.
            if (restLeft_ <= 1e-9) {
                alredyBounced = false;
                phase_ = Phase::Flight;
                startFrame_ = engine::Time::FrameCount();
            }
            return;
        case Phase::Flight: {
            // A counter that went away ends the flight where the icon is.
            const engine::GameObject* target = actualTarget.Get();
            // The target's position is read anew each frame, so the icon follows a counter that
            // moves during the flight.
            if (target == nullptr || MoveToEndPosition(moveToTargetSpeedAfterTap, target->Position())) Arrive();
            return;
        }
        case Phase::Idle:
            return;
    }
}

void ResTapReact::Arrive() {
    phase_ = Phase::Idle;
    // The loot is told first that one of its icons is done, then asked how many are left; the last
    // one takes the loot object with it. Loot that is already gone is skipped.
    if (parent) {
        parent->ChildDestroy();
        if (parent->CheckAllChild() <= 0) engine::Destroy(parent->GetGameObject());
    }
    engine::Destroy(GetGameObject());
}

std::string ResTapTextReact::CountText(double count) {
    char buffer[40];
    // Whole counts print without decimals, so 1500 gives "1500" and 2.5 gives "2.5". From 1e15 on
    // the format switches to an exponent, as in "1E+15".
    std::snprintf(buffer, sizeof buffer, "%.15G", count);
    return buffer;
}

void ResTapTextReact::CreateCountResText(const MineMotion& controller, double countOfRes, engine::Color color) {
    start = true;
    gameController = controller;
    if (!textMesh) textMesh = GetGameObject()->GetComponent<render2d::TextMesh>();
    if (!textMesh) textMesh = GetGameObject()->AddComponent<render2d::TextMesh>();
    textMesh->text = CountText(countOfRes);
    textMesh->color = color;
    color_ = color;
    startFrame_ = engine::Time::FrameCount();
}

void ResTapTextReact::CreateCountResText(GameController* controller, double countOfRes, engine::Color color) {
    MineMotion motion;
    if (controller != nullptr) {
        // The callbacks outlive this call, so they hold a reference they can test: once the
        // controller is gone, the speed reads 0 and the pause false.
        const engine::Ref<GameController> handle(controller);
        motion.caveSpeed = [handle] { return handle ? handle->GetCaveSpeed() : 0.0f; };
        motion.paused = [handle] { return handle && handle->GetPauseState(); };
    }
    CreateCountResText(motion, countOfRes, color);
}

void ResTapTextReact::Update() {
    if (!start) return;
    // The text drifts from its very first frame, but fading starts one frame later.
    GetGameObject()->Translate({0.0f, Dt() * gameController.CaveSpeed(), 0.0f});
    if (engine::Time::FrameCount() == startFrame_) return;
    // The fade counts frames, not seconds, so a higher frame rate makes the text vanish sooner.
    color_.a -= kFadePerFrame;
    if (textMesh) textMesh->color = color_;
    if (color_.a <= 0.0f) {
        start = false;
        engine::Destroy(GetGameObject());
    }
}

// Subscribed before Start launches the stream, so a pause raised in between is already known to
// it.
void SpawnResPoint::Awake() {
    Managers::EventManager::GamePaused.Subscribe(this, [this] { paused = true; });
    Managers::EventManager::GameUnpaused.Subscribe(this, [this] { paused = false; });
}

void SpawnResPoint::Start() { StartRoutine(Stream()); }

engine::Routine SpawnResPoint::Stream() {
    while (true) {
        co_await engine::WaitForSeconds(kPause);
        while (GameData::storageIsFull || paused) co_await engine::NextFrame();
        // lootCount is a float and a fraction adds one more icon: 2.5 gives three. A full storage
        // or a pause holds back only the next burst; one already running goes on.
        for (int i = 0; static_cast<float>(i) < lootCount; ++i) {
            co_await engine::WaitForSeconds(kBetweenIcons);
            // Gathered again for each icon, because loot can disappear during the wait above.
            std::vector<Drop::Loot*> live;
            for (auto& loot : lootList)
                if (loot) live.push_back(loot.Get());
            // Nothing seen yet (or only gone objects): this burst has nothing to show.
            if (live.empty() || !resTapReact) break;
            Drop::Loot* picked = live[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(live.size())))];
            const engine::Vector3 at = GetGameObject()->Position();
            ResTapReact* icon = engine::Instantiate(resTapReact.Get(), GetGameObject());
            // The position must be set before StartAnimation, which measures the bounce from where
            // the icon stands.
            icon->GetGameObject()->SetPosition({at.x, at.y, -9.0f});
            icon->GetGameObject()->SetRotationZ(0.0f);
            auto* renderer = picked->GetGameObject()->GetComponent<render2d::SpriteRenderer>();
            // The picture is the one the loot shows now; its resource image steps in when it has
            // no renderer or no sprite.
            icon->SetImage(renderer != nullptr && renderer->GetSprite() ? renderer->GetSprite() : picked->GetResImage());
            icon->GetGameObject()->SetActive(true);
            icon->StartAnimation();
        }
    }
}

}  // namespace Korvel::Delvmar
