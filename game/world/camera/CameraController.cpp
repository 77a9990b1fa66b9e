/*
 * Moves the mine camera up and down from three inputs: the first finger's drag, the cave's speed
 * and game events. Awake chooses the limits from the screen's shape, and Update then either
 * follows the drill or works out the drift, handles touches and applies the drift, in that order.
 * HandleTouches, Inertia and CheckConfines share the last drag step in move and the frame's drift
 * in stable, so stable must be set before touches are handled. Beam events replace the lower limit
 * and later restore it from oldConfinesY.
 */
#include "game/world/camera/CameraController.h"

#include <algorithm>
#include <cmath>

#include "game/core/events/EventManager.h"
#include "game/core/state/GameData.h"
#include "game/world/ui/IsPointerOverUIObject.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/render2d/BoxCollider2D.h"
#include "platform/render2d/SmoothDamp.h"

namespace Korvel::Delvmar {

using Managers::EventManager;

namespace {
constexpr float kFollowTime = 0.1f;

// Trims the six decimals of std::to_string: 0.9 comes as 0.900000 and shows as 0.9, while 100
// stops trimming at the point and keeps its own zeros.
std::string Shown(float value) {
    std::string text = std::to_string(value);
    while (text.size() > 1 && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}
}  // namespace

void CameraController::Awake() {
    // The sliders take the fields' values first, because TuneFromSliders copies the sliders back
    // into the fields on each Update.
    if (smoothTouchMultiplerSlider) smoothTouchMultiplerSlider->SetValueWithoutNotify(smoothTouchMultipler);
    if (smoothInertiaMultiplierSlider) smoothInertiaMultiplierSlider->SetValueWithoutNotify(smoothInertiaMultiplier);
    if (stopSpeedSlider) stopSpeedSlider->SetValueWithoutNotify(slideSpeedStopper);

    EventManager::UpgradeModeCamera.Subscribe(this, &CameraController::UpgradeModeCamera);
    EventManager::BeamSpawn.Subscribe(this, &CameraController::BeamSpawn);
    EventManager::BeamCrash.Subscribe(this, &CameraController::BeamCrash);
    // BeginTouch reads this flag to choose the tap mark and to decide how many resources one tap
    // takes.
    EventManager::ClickBoostUsed.Subscribe(this, [](float, float) { GameData::clickBoosterIsActive = true; });
    EventManager::ClickBoostStop.Subscribe(this, [] { GameData::clickBoosterIsActive = false; });
    if (!mainCam) mainCam = GetGameObject()->GetComponent<render2d::Camera>();

    const float aspect = mainCam ? mainCam->Aspect() : 0.0f;
    bigScreen = aspect <= 0.5f;
    // Raised before it is saved in oldConfinesY, so leaving beam mode restores the tall screen's
    // limit too.
    if (bigScreen) confines.yMin += confinesDeltaBigScreen;
    oldConfinesY = confines.yMin;
    GetGameObject()->SetPosition({xCamPosition, confines.yMin, zCamPosition});
    GameData::isBigScreen = bigScreen;
}

void CameraController::Start() {
    move = {};
    // A motion assigned before Start is kept.
    if (!gameController.caveSpeed) gameController = MineMotion::OfSceneGameController();
}

void CameraController::TuneFromSliders() {
    const auto tune = [](engine::Ref<ui::Slider>& slider, engine::Ref<ui::Text>& text, float& field) {
        if (!slider) return;
        field = slider->Value();
        if (text) text->SetText(Shown(field));
    };
    tune(smoothTouchMultiplerSlider, smoothTouchMultiplerText, smoothTouchMultipler);
    tune(smoothInertiaMultiplierSlider, smoothInertiaMultiplierText, smoothInertiaMultiplier);
    tune(stopSpeedSlider, stopSpeedText, slideSpeedStopper);
}

void CameraController::Update() {
    TuneFromSliders();
    const float dt = static_cast<float>(engine::Time::DeltaTime());
    engine::GameObject* self = GetGameObject();
    // Following the drill skips touches, drift and idle time; velocity carries SmoothDamp's state
    // from frame to frame.
    if (updateStatus) {
        if (targetDrilla) {
            const engine::Vector3 target = targetDrilla->TransformPoint({0.0f, yCamPos, 0.0f});
            self->SetPosition(render2d::SmoothDamp(self->Position(), target, velocity, kFollowTime, dt));
        }
        return;
    }
    const float cs = gameController.CaveSpeed();
    // At a cave speed of 180 and camStable 64 this is (1 + 1.8) * 64 = 179.2 units per second,
    // close to the cave's own speed.
    camOffset = (cs / 180.0f + cs * 0.01f) * camStable;
    stable = {0.0f, camOffset * dt, 0.0f};
    HandleTouches();
    const float y = self->Position().y;
    // A camera resting exactly on a limit does not drift; a drag has to move it off first.
    if (y > confines.yMin && y < confines.yMax) self->Translate(stable);
}

void CameraController::HandleTouches() {
    if (input::Touches::Count() == 0) {
        GameData::afkTime += static_cast<float>(engine::Time::DeltaTime());
        return;
    }
    GameData::afkTime = 0.0f;
    // Kept in a field because Inertia watches its phase; after the last finger lifts it stays
    // Ended, so the slide can go on.
    touch = input::Touches::Get(0);
    // A pick-up sent by BeginTouch may destroy this controller, so the handle is tested before
    // members are used again.
    const engine::Ref<CameraController> alive(this);
    for (const auto& t : input::Touches::All()) {
        if (t.phase != input::TouchPhase::Began) continue;
        BeginTouch(t);
        if (!alive) return;
    }
    engine::GameObject* self = GetGameObject();
    if (touch.phase == input::TouchPhase::Ended) {
        // Stopping the earlier slide keeps two coroutines from moving the camera at once.
        StopRoutine(inertia_);
        inertia_ = StartRoutine(Inertia());
    } else if (touch.phase == input::TouchPhase::Moved) {
        const float dy = touch.deltaPosition.y;
        move = {0.0f, dy * smoothTouchMultipler, 0.0f};
        engine::Vector3 p = self->Position();
        // A finger moving up by 30 lowers the camera by 30 at multiplier 1. The inner max keeps
        // the upper bound from falling below the lower one, which std::clamp does not allow.
        p.y = std::clamp(p.y - dy * smoothTouchMultipler, confines.yMin, std::max(confines.yMin, confines.yMax));
        self->SetPosition(p);
        CheckConfines();
    }
}

void CameraController::BeginTouch(const input::Touch& began) {
    if (!mainCam) return;
    const engine::Vector3 p = mainCam->ScreenToWorldPoint({began.position.x, began.position.y, 0.0f});
    const bool boost = GameData::clickBoosterIsActive;
    const engine::Ref<engine::GameObject>& mark = boost ? bigTap : smallTap;
    if (mark) {
        engine::GameObject* copy = engine::Instantiate(mark.Get(), nullptr);
        copy->SetPosition(p);
        copy->SetRotationZ(0.0f);
        if (auto* element = copy->GetComponent<TouchReactElement>(); element != nullptr && !element->gameController.caveSpeed)
            element->gameController = gameController;
        copy->SetActive(true);
    }
    const auto hits = render2d::Physics2D::RaycastAll(p.XY(), {0.0f, 0.0f}, 0.0f);
    IsPointerOverUIObject::CheckSoundElement();
    // Handles, not pointers: a pick-up may destroy other objects under the finger.
    std::vector<engine::Ref<engine::GameObject>> targets;
    bool resourceTaken = false;
    for (const auto& hit : hits) {
        engine::GameObject* obj = hit.GameObject();
        if (obj == nullptr) continue;
        // Without the boost only the first resource hit is taken, while other objects all stay in:
        // three resources and one other object give two targets, or four with the boost.
        if (!boost && obj->CompareTag(kResourceTag)) {
            if (resourceTaken) continue;
            resourceTaken = true;
        }
        targets.emplace_back(obj);
    }
    for (auto& target : targets)
        if (target) target->SendMessage(kPickUp);
}

// Tests the position one step ahead and snaps to a limit it would reach. With yMin 200, the camera
// at 210, drift 3 and move 20, next is 193, so the camera goes to 200 and true ends the slide.
bool CameraController::CheckConfines() {
    engine::GameObject* self = GetGameObject();
    engine::Vector3 p = self->Position();
    const float next = p.y + stable.y - move.y;
    if (confines.yMin >= next) {
        p.y = confines.yMin;
        self->SetPosition(p);
        return true;
    }
    if (confines.yMax <= next) {
        p.y = confines.yMax;
        self->SetPosition(p);
        return true;
    }
    return false;
}

// Shrinks move once a frame until it falls below slideSpeedStopper: from 20, with factor 0.9 and
// stopper 1, that takes 29 steps. A factor of 1 or more would leave only a limit or a new touch to
// end it.
engine::Routine CameraController::Inertia() {
    co_await engine::NextFrame();
    while (true) {
        if (touch.phase == input::TouchPhase::Began) break;
        if (std::fabs(move.y) < slideSpeedStopper) {
            move.y = 0.0f;
            break;
        }
        if (CheckConfines()) break;
        move = move * smoothInertiaMultiplier;
        GetGameObject()->Translate(-move);
        co_await engine::NextFrame();
    }
    move = {};
}

void CameraController::OnBeamMode() {
    beamState = true;
    confines.yMin = BeamLimit();
}

void CameraController::OffBeamMode() {
    beamState = false;
    confines.yMin = oldConfinesY;
}

void CameraController::SetMainCamPosition() {
    GetGameObject()->SetPosition(bigScreen ? mainCamPositionBigScreen : mainCamPositionUsualScreen);
}

void CameraController::BeamSpawn(bool /*isBig*/, bool isLoad) {
    // A second spawn during beam mode changes nothing; a loaded beam sets the limit without the
    // ride down.
    if (beamState) return;
    OnBeamMode();
    if (!isLoad) {
        StopRoutine(moveDown_);
        moveDown_ = StartRoutine(MoveDownToBeam());
    }
}

void CameraController::BeamCrash() {
    // Stopped first, or the ride down would keep pulling the camera away from its restored
    // position.
    StopRoutine(moveDown_);
    OffBeamMode();
    SetMainCamPosition();
}

engine::Routine CameraController::MoveDownToBeam() {
    const float limit = BeamLimit();
    while (true) {
        co_await engine::NextFrame();
        // The step is per frame, not per second, and the ride ends at the first position below the
        // limit.
        GetGameObject()->Translate({0.0f, -moveCameraSpeed, 0.0f});
        if (GetGameObject()->Position().y < limit) break;
    }
}

void TouchReactElement::Start() { engine::Destroy(GetGameObject(), std::max(0.0f, lifeTime)); }

void TouchReactElement::Update() {
    if (gameController.Paused()) return;
    scrollSpeed = gameController.CaveSpeed();
    GetGameObject()->Translate({0.0f, static_cast<float>(engine::Time::DeltaTime()) * scrollSpeed, 0.0f});
}

}  // namespace Korvel::Delvmar
