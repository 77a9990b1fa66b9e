#pragma once

#include <array>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace Korvel::Delvmar {
struct PlayPieces;
class BeamSpawner;
}  // namespace Korvel::Delvmar

namespace Korvel::Delvmar {

class CameraController;

namespace Tutorial {
class TutorialController;
}

// The scene objects the hints point at and watch. Any may be missing: its hint then shows its hand
// where the screen has nothing to hide it (or not at all).
struct TutorialLinks {
    engine::GameObject* garageWindow = nullptr;
    engine::GameObject* storageWindow = nullptr;
    engine::GameObject* shopWindow = nullptr;
    std::array<engine::GameObject*, 4> garageParts{};  // engine, drill bit, ladles, storage
    engine::GameObject* garageButton = nullptr;
    engine::GameObject* storageButton = nullptr;
    engine::GameObject* chargeButton = nullptr;
    engine::GameObject* kickBeamButton = nullptr;
    // Windows and popups that cover the mine and its hands when shown.
    std::vector<engine::GameObject*> covers;
};

// Keeps the hints' screen hands honest about what the player sees: their canvas is hidden while a
// window or popup covers the mine (the garage aside) or while the HUD buttons they point at are
// hidden, and with the garage shown it draws over the garage, whose parts the upgrade hand points
// at, while still under the popups.
class HandCover : public engine::Component {
public:
    engine::Ref<engine::GameObject> tapBar;        // the hands' parent
    engine::Ref<engine::GameObject> garageWindow;  // the one window the hands point into
    std::vector<engine::Ref<engine::GameObject>> covers;   // shown: no hand
    std::vector<engine::Ref<engine::GameObject>> targets;  // none shown (and no garage): no hand
    void LateUpdate() override;
    // The state for this frame; also run by LateUpdate.
    void Apply();
};

// The links of the Main scene: the garage window and its cells' upgrade buttons, the storage and
// shop screens, the mine screen's garage, storage and charge buttons (on "GameCanvas"), the beam's
// kick button. Without a storage button the full-storage hand points at the storage counter, or
// else the money counter the storage's sales go to.
TutorialLinks TutorialLinksOf(engine::GameObject* storageWindow, engine::GameObject* shopWindow, const PlayPieces& play,
                              const BeamSpawner* beams);

// The hand templates under `holder`: on the interface a rectangle whose first child is the hand's
// picture (fingertip on the hand's point, no taps taken), in the cave a sprite. Headless (no atlas)
// they draw nothing.
engine::GameObject* MakeUiHand(engine::GameObject* holder);
engine::GameObject* MakeCaveHand(engine::GameObject* holder);

// The scene's tutorial and mine camera tied to the screens: a tap bar on a canvas of its own above every screen with a
// mark over each button the hints point at, the windows that hide the hands, and the camera's
// three tuning sliders on a hidden panel (DELVMAR_OPEN_SCREEN=camera_tuning shows it).
void ConnectTutorial(const TutorialLinks& links);

// The tuning panel's sliders (drag, inertia, stop speed) with their texts, on `controller`.
void AddCameraTuning(CameraController& controller, engine::GameObject* parent);

}  // namespace Korvel::Delvmar
