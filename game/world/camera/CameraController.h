#pragma once

#include "game/core/state/Confines.h"
#include "game/world/camera/MineMotion.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Routine.h"
#include "platform/input/Touch.h"
#include "platform/render2d/Camera.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"

namespace Korvel::Delvmar {

// The mine camera: every touch resets the idle time, leaves a tap mark and picks up the cave
// objects under it; a drag moves the camera between its limits with inertia after release; the
// camera drifts with the cave, moves down to a beam and back, and follows the drill while a part
// is swapped. It also tells tall screens (aspect 0.5 or less) from usual ones.
class CameraController : public engine::Component {
public:
    static constexpr const char* kResourceTag = "Resource";
    static constexpr const char* kPickUp = "PickUp";

    engine::Ref<engine::GameObject> smallTap;
    engine::Ref<engine::GameObject> bigTap;
    Confines confines;
    float smoothTouchMultipler = 1.0f;
    float smoothInertiaMultiplier = 0.9f;
    engine::Ref<engine::GameObject> targetDrilla;
    float yCamPos = 200.0f;
    engine::Ref<ui::Slider> smoothInertiaMultiplierSlider;
    engine::Ref<ui::Text> smoothInertiaMultiplierText;
    engine::Ref<ui::Slider> smoothTouchMultiplerSlider;
    engine::Ref<ui::Text> smoothTouchMultiplerText;
    float slideSpeedStopper = 1.0f;
    engine::Ref<ui::Slider> stopSpeedSlider;
    engine::Ref<ui::Text> stopSpeedText;
    engine::Vector3 velocity;
    float camStable = 64.0f;
    engine::Ref<render2d::Camera> mainCam;
    float camOffset = 0.0f;
    MineMotion gameController;
    engine::Vector3 move;
    engine::Vector3 stable;
    input::Touch touch;
    float oldConfinesY = 0.0f;
    bool beamState = false;
    bool bigScreen = false;
    float moveCameraSpeed = 10.0f;
    bool updateStatus = false;
    float xCamPosition = 160.0f;
    float zCamPosition = -20.0f;
    float yBeamPositionBigScreen = 200.0f;
    float yBeamPositionUsualScreen = 160.0f;
    float confinesDeltaBigScreen = 40.0f;
    engine::Vector3 mainCamPositionBigScreen{160.0f, 390.0f, -20.0f};
    engine::Vector3 mainCamPositionUsualScreen{160.0f, 350.0f, -20.0f};

    const Confines& GetConfines() const { return confines; }
    void OnBeamMode();
    void OffBeamMode();
    void SetMainCamPosition();
    bool CheckConfines();

    void UpgradeModeCamera(bool mode) { updateStatus = mode; }
    void BeamSpawn(bool isBig, bool isLoad);
    void BeamCrash();

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void TuneFromSliders();
    void HandleTouches();
    void BeginTouch(const input::Touch& began);
    float BeamLimit() const { return bigScreen ? yBeamPositionBigScreen : yBeamPositionUsualScreen; }
    engine::Routine Inertia();
    engine::Routine MoveDownToBeam();

    engine::RoutineHandle inertia_;
    engine::RoutineHandle moveDown_;
};

// The mark a touch leaves on the mine: it drifts up with the cave (still while the loop is
// paused) and is destroyed lifeTime seconds after it starts.
class TouchReactElement : public engine::Component {
public:
    float lifeTime = 2.0f;
    MineMotion gameController;
    float scrollSpeed = 0.0f;

    void Start() override;
    void Update() override;
};

}  // namespace Korvel::Delvmar
