/*
 * Reads the scene's settings and builds the game world's objects from them. Load hands the file's
 * text to Parse, which starts from the defaults and overwrites only what passes its checks.
 * BuildGameWorld then makes the managers, templates, camera controller, idle points and tutorial
 * and links them by pointer. A caller with a cave can get its camera from MineCameraOf and pass it
 * in; PlaceInCameraFrame then moves the controller's limits to where that camera stands.
 */
#include "game/world/WorldScene.h"

#include <cmath>

#include "game/world/ads/Advert.h"
#include "game/world/ads/Analytic.h"
#include "game/world/camera/CameraController.h"
#include "game/world/cave/CaveScene.h"
#include "game/world/loot/TapEffects.h"
#include "game/world/managers/NotificationsManager.h"
#include "game/world/managers/SoundManager.h"
#include "game/world/managers/TimeManager.h"
#include "game/world/tutorial/TutorialController.h"
#include "game/world/tutorial/TutorialScene.h"
#include "game/world/ui/IsPointerOverUIObject.h"
#include "platform/engine/Files.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/JsonReader.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/render2d/SpriteRenderer.h"
#include "platform/render2d/TextMesh.h"

namespace Korvel::Delvmar {

namespace {

using Json = nlohmann::ordered_json;

// Over the cave (walls 5), its loot (7) and the drill (10, 11).
constexpr int kTapEffectsOrder = 25;

// Reads values of one section; a value of the wrong kind is reported and the default kept.
struct Reader {
    const Json& section;
    // May be null; problems are then dropped and the defaults still kept.
    std::vector<std::string>* problems;

    void Problem(const std::string& text) const {
        if (problems != nullptr) problems->push_back(text);
    }
    // A missing key, an explicit null and a parent that is not an object all give null, so the
    // readers below keep the default without reporting it.
    const Json* Member(const Json& object, const char* key) const {
        if (!object.is_object()) return nullptr;
        auto it = object.find(key);
        return it == object.end() || it->is_null() ? nullptr : &*it;
    }
    // Writes out only after all checks have passed, so the caller's default survives a bad value.
    // Both bounds are allowed values.
    void Number(const Json& object, const char* path, const char* key, float& out, float lo, float hi) const {
        const Json* v = Member(object, key);
        if (v == nullptr) return;
        if (!v->is_number()) {
            Problem(std::string(path) + key + " is not a number");
            return;
        }
        const double d = v->get<double>();
        // The check for finite values is needed because NaN compares false with both bounds and
        // would pass them.
        if (!std::isfinite(d) || d < lo || d > hi) {
            Problem(std::string(path) + key + " is out of range");
            return;
        }
        out = static_cast<float>(d);
    }
    void Text(const Json& object, const char* path, const char* key, std::string& out) const {
        const Json* v = Member(object, key);
        if (v == nullptr) return;
        if (!v->is_string() || v->get_ref<const std::string&>().empty()) {
            Problem(std::string(path) + key + " is not a name");
            return;
        }
        out = v->get<std::string>();
    }
};

// The limit for positions in either direction; the idle points also use it to tell a missing x.
constexpr float kFar = 1e6f;

// Switches the object off before adding the component, so the caller can fill in the fields while
// the template is inactive.
template <class T>
T* Template(const char* name, engine::GameObject* parent = nullptr) {
    auto* obj = engine::GameObject::Create(name, parent);
    obj->SetActive(false);
    return obj->AddComponent<T>();
}

}  // namespace

// Returns usable settings for any text: broken JSON or a missing section gives all defaults, and a
// bad value costs only itself.
WorldSceneSettings WorldSceneSettings::Parse(std::string_view text, std::vector<std::string>* problems) {
    WorldSceneSettings s;
    const engine::JsonRead read = engine::ReadJson(text);
    if (!read) {
        if (problems != nullptr) problems->push_back("not JSON: " + read.error);
        return s;
    }
    // root and the section pointers below point into read, which therefore has to live until the
    // end of the function.
    const Json& root = *read.value;
    Reader r{root, problems};
    const Json* section = r.Member(root, kSection);
    if (section == nullptr || !section->is_object()) {
        r.Problem(std::string("no \"") + kSection + "\" section");
        return s;
    }
    if (const Json* cam = r.Member(*section, "camera")) {
        r.Number(*cam, "camera.", "yMin", s.cameraYMin, -kFar, kFar);
        r.Number(*cam, "camera.", "yMax", s.cameraYMax, -kFar, kFar);
        r.Number(*cam, "camera.", "drag", s.drag, 0.0f, 1000.0f);
        r.Number(*cam, "camera.", "inertia", s.inertia, 0.0f, 0.999f);
        r.Number(*cam, "camera.", "stopper", s.stopper, 0.001f, kFar);
        r.Number(*cam, "camera.", "camStable", s.camStable, -kFar, kFar);
        r.Number(*cam, "camera.", "yCamPos", s.yCamPos, -kFar, kFar);
        // Compared after both were read, since the file may set just one: a yMin of 1200 against
        // the default yMax of 1100 raises yMax to 1200, which leaves no room to scroll.
        if (s.cameraYMax < s.cameraYMin) {
            r.Problem("camera.yMax is below camera.yMin");
            s.cameraYMax = s.cameraYMin;
        }
    }
    if (const Json* taps = r.Member(*section, "taps")) r.Number(*taps, "taps.", "lifeTime", s.tapLifeTime, 0.0f, 60.0f);
    if (const Json* idle = r.Member(*section, "idlePoints")) {
        // A wrong kind or a list that is too long keeps the default points, while an empty list is
        // accepted and leaves the world without idle points.
        if (!idle->is_array() || idle->size() > 16) {
            r.Problem("idlePoints is not a list of at most 16 points");
        } else {
            std::vector<engine::Vector2> points;
            for (const auto& p : *idle) {
                // x starts at twice kFar, outside the range Number accepts, so a value still above
                // kFar means that x was missing or refused. The point is then dropped, while a
                // missing y simply stays 0.
                engine::Vector2 v{kFar * 2, 0.0f};
                r.Number(p, "idlePoints.", "x", v.x, -kFar, kFar);
                r.Number(p, "idlePoints.", "y", v.y, -kFar, kFar);
                if (v.x > kFar) r.Problem("an idle point has no x");
                else points.push_back(v);
            }
            // Replaces the defaults as a whole; good points are not mixed with default ones, even
            // if every point was dropped.
            s.idlePoints = std::move(points);
        }
    }
    r.Number(*section, "", "idleLootCount", s.idleLootCount, 0.0f, 100.0f);
    if (const Json* mixer = r.Member(*section, "mixer")) {
        r.Text(*mixer, "mixer.", "gameMusicExposedName", s.gameMusicExposedName);
        r.Text(*mixer, "mixer.", "tapSoundExposedName", s.tapSoundExposedName);
        r.Text(*mixer, "mixer.", "backgroundMusicExposedName", s.backgroundMusicExposedName);
        r.Number(*mixer, "mixer.", "gameSound", s.gameSound, -80.0f, 20.0f);
    }
    return s;
}

WorldSceneSettings WorldSceneSettings::Load() {
    const auto path = engine::Paths::AssetsDir() / "settings" / kFileName;
    const auto text = engine::ReadFile(path);
    if (!text) {
        engine::LogWarning(std::string("WorldScene: ") + path.string() + " cannot be read; the defaults are used");
        return {};
    }
    std::vector<std::string> problems;
    WorldSceneSettings s = Parse(*text, &problems);
    // One warning for each problem; the values that were good are still in s.
    for (const auto& p : problems) engine::LogWarning(std::string("WorldScene: ") + kFileName + ": " + p);
    return s;
}

// The returned struct holds plain pointers into the scene; an idle point that the settings do not
// give stays null there.
WorldPieces BuildGameWorld(const WorldSceneSettings& s, const WorldAudio& audio, render2d::Camera* mineCamera) {
    WorldPieces pieces;
    engine::GameObject::Create("TimeManager")->AddComponent<TimeManager>();
    engine::GameObject::Create("NotificationsManager")->AddComponent<NotificationsManagerHook>();
    IsPointerOverUIObject::Install();
    pieces.advert = engine::GameObject::Create("Advert")->AddComponent<Advert>();
    engine::GameObject::Create("Analytic")->AddComponent<Analytic>();
    auto* sound = engine::GameObject::Create("SoundManager")->AddComponent<SoundManager>();
    pieces.sound = sound;
    sound->_gameSound = s.gameSound;
    sound->_gameMixerGroup = audio.mixerGroup;
    sound->_tapSound = audio.tapSound;
    sound->_backgroundMusic = audio.backgroundMusic;
    sound->_gameMusicExposedName = s.gameMusicExposedName;
    sound->_tapSoundExposedName = s.tapSoundExposedName;
    sound->_backgroundMusicExposedName = s.backgroundMusicExposedName;

    // Templates live under one inactive holder.
    auto* templates = engine::GameObject::Create("~~WorldTemplates");
    templates->SetActive(false);
    auto* smallTap = Template<TouchReactElement>("SmallTap", templates);
    smallTap->lifeTime = s.tapLifeTime;
    auto* bigTap = Template<TouchReactElement>("BigTap", templates);
    bigTap->lifeTime = s.tapLifeTime;
    // The flying icons and counts are drawn over the cave, its loot and the drill.
    auto* icon = Template<ResTapReact>("ResIcon", templates);
    // Icon and number share one sorting order, so a change for one has to be made for the other to
    // keep both above the drill.
    icon->GetGameObject()->AddComponent<render2d::SpriteRenderer>()->sortingOrder = kTapEffectsOrder;
    auto* number = Template<ResTapTextReact>("ResNumber", templates);
    number->textMesh = number->GetGameObject()->AddComponent<render2d::TextMesh>();
    number->textMesh->sortingOrder = kTapEffectsOrder;
    pieces.tapIcon = icon->GetGameObject();
    pieces.tapText = number->GetGameObject();
    // The hands are made with the other templates and handed to the tutorial at the end.
    auto* uiHand = MakeUiHand(templates);
    auto* caveHand = MakeCaveHand(templates);

    // The mine camera is the one the cave draws through when there is one; the controller's values
    // are set before it wakes, so it sizes the view and takes its place once.
    render2d::Camera* camera = mineCamera;
    engine::GameObject* camObj = nullptr;
    if (camera != nullptr) {
        camObj = camera->GetGameObject();
    } else {
        camObj = engine::GameObject::Create("Mine Camera");
        camObj->SetActive(false);
        camera = camObj->AddComponent<render2d::Camera>();
    }
    // A camera passed in may be switched off, and that state is put back below. The world's own
    // camera was made inactive, so it always reads false here.
    const bool wasActive = camObj->ActiveSelf();
    // Read before the controller is added and can move the camera.
    const engine::Vector3 rest = camObj->Position();
    // Switched off so that the controller does not wake while its fields are still being set.
    camObj->SetActive(false);
    auto* controller = camObj->AddComponent<CameraController>();
    controller->confines = Confines(s.cameraYMin, s.cameraYMax, 0.0f, 0.0f);
    controller->smoothTouchMultipler = s.drag;
    controller->smoothInertiaMultiplier = s.inertia;
    controller->slideSpeedStopper = s.stopper;
    controller->camStable = s.camStable;
    controller->yCamPos = s.yCamPos;
    controller->smallTap = smallTap->GetGameObject();
    controller->bigTap = bigTap->GetGameObject();
    // Has to come after the confines were set, because it shifts them, and before the object is
    // switched on. The world's own camera keeps the settings' positions as they are.
    if (mineCamera != nullptr) PlaceInCameraFrame(*controller, rest);
    // The world's own camera is switched on; one passed in gets back the state it had.
    camObj->SetActive(mineCamera == nullptr || wasActive);
    pieces.camera = controller;

    int index = 0;
    for (const auto& p : s.idlePoints) {
        // The index is raised here, so the first point sees 1 in the choice below and becomes the
        // left one. Every later point is named as the right one, and with more than two the struct
        // keeps the last of them.
        auto* point = engine::GameObject::Create(index++ == 0 ? "LeftIdlePoint" : "RightIdlePoint");
        point->SetPosition({p.x, p.y, 0.0f});
        auto* spawn = point->AddComponent<SpawnResPoint>();
        spawn->resTapReact = icon;
        spawn->lootCount = s.idleLootCount;
        (index == 1 ? pieces.leftIdlePoint : pieces.rightIdlePoint) = spawn;
    }

    auto* tutorial = engine::GameObject::Create("Tutorial")->AddComponent<Tutorial::TutorialController>();
    tutorial->uiHand = uiHand;
    tutorial->caveHand = caveHand;
    // The same camera the controller sits on, whether it was passed in or made here.
    tutorial->cam = camera;
    pieces.tutorial = tutorial;
    return pieces;
}

// Goes from the cave's controller to its scaler and takes the camera on the scaler's object. A
// missing controller or scaler gives null, on which BuildGameWorld makes its own camera.
render2d::Camera* MineCameraOf(const CaveHandles& cave) {
    auto* controller = cave.cave.Get();
    auto* scaler = controller != nullptr ? controller->cameraScaler.Get() : nullptr;
    return scaler != nullptr ? scaler->GetGameObject()->GetComponent<render2d::Camera>() : nullptr;
}

void PlaceInCameraFrame(CameraController& c, engine::Vector3 rest) {
    // Worked out first, because the lines below overwrite the fields it is measured from. With
    // yMin 350, yMax 1100 and a camera at height 500, the shift is 150 and the limits become 500
    // and 1250, still 750 apart.
    const engine::Vector3 shift{rest.x - c.xCamPosition, rest.y - c.confines.yMin, rest.z - c.zCamPosition};
    c.xCamPosition = rest.x;
    c.zCamPosition = rest.z;
    c.confines.yMin += shift.y;
    c.confines.yMax += shift.y;
    // The beam positions are heights only and take just the vertical shift, while the two main
    // camera positions move on all three axes.
    c.yBeamPositionBigScreen += shift.y;
    c.yBeamPositionUsualScreen += shift.y;
    c.mainCamPositionBigScreen = c.mainCamPositionBigScreen + shift;
    c.mainCamPositionUsualScreen = c.mainCamPositionUsualScreen + shift;
}

}  // namespace Korvel::Delvmar
