#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/render2d/AudioMixer.h"
#include "platform/render2d/AudioSource.h"
#include "platform/render2d/Camera.h"

namespace Korvel::Delvmar {

// The values of the game world's scene pieces, from the "world" section of
// assets/settings/main_scene.json. A missing, damaged or out-of-range value keeps its default
// (and is logged once per read).
struct WorldSceneSettings {
    float cameraYMin = 350.0f;
    float cameraYMax = 1100.0f;
    float drag = 1.0f;
    float inertia = 0.9f;
    float stopper = 1.0f;
    float camStable = 64.0f;
    float yCamPos = 200.0f;
    float tapLifeTime = 2.0f;
    std::vector<engine::Vector2> idlePoints{{-260.0f, -40.0f}, {260.0f, -40.0f}};
    float idleLootCount = 5.0f;
    std::string gameMusicExposedName = "GameVolume";
    std::string tapSoundExposedName = "TapSoundVolume";
    std::string backgroundMusicExposedName = "BackgroundMusicVolume";
    float gameSound = 0.0f;  // dB

    static constexpr const char* kFileName = "main_scene.json";
    static constexpr const char* kSection = "world";

    // Never fails: problems are collected in `problems` and logged by the caller.
    static WorldSceneSettings Parse(std::string_view text, std::vector<std::string>* problems = nullptr);
    // <assets>/settings/main_scene.json; defaults (with a warning) when it cannot be read.
    static WorldSceneSettings Load();
};

// The scene's sound the sound manager drives (any group of the game's mixer, the tap and the
// music sources); all may be unset.
struct WorldAudio {
    render2d::AudioMixerGroupPtr mixerGroup;
    render2d::AudioSource* tapSound = nullptr;
    render2d::AudioSource* backgroundMusic = nullptr;
};

class Advert;
class CameraController;
class SpawnResPoint;
class SoundManager;
struct CaveHandles;
namespace Tutorial {
class TutorialController;
}

// What BuildGameWorld made, for the pieces that link to it.
struct WorldPieces {
    Advert* advert = nullptr;
    SoundManager* sound = nullptr;
    CameraController* camera = nullptr;
    // The flying icon and count text templates of a picked-up loot.
    engine::GameObject* tapIcon = nullptr;
    engine::GameObject* tapText = nullptr;
    SpawnResPoint* leftIdlePoint = nullptr;
    SpawnResPoint* rightIdlePoint = nullptr;
    Tutorial::TutorialController* tutorial = nullptr;
};

// The camera the cave draws through (the one its scaler sizes), or null.
render2d::Camera* MineCameraOf(const CaveHandles& cave);

// Makes the game world's pieces in the current scene, in this order: the time manager (every
// later piece takes its timers from it), the pointer-over-interface hook, advert pacing, the
// activation analytics, the sound manager, the mine camera with its tap marks, the idle points with their icon
// template, the floating-number template and the tutorial with its hands.
// With `mineCamera` (the camera the cave draws through) the touch controller goes on it, so taps,
// marks and the tutorial's search see what is drawn; without, the world makes a camera of its own.
WorldPieces BuildGameWorld(const WorldSceneSettings& settings, const WorldAudio& audio = {},
                           render2d::Camera* mineCamera = nullptr);

// Puts the controller's positions into the frame of a camera standing at `rest`: `rest` stands for
// (xCamPosition, confines.yMin, zCamPosition) of a usual screen, and every limit and return point
// keeps its distance from there. Before the controller wakes (it raises yMin on tall screens then).
void PlaceInCameraFrame(CameraController& controller, engine::Vector3 rest);

}  // namespace Korvel::Delvmar
