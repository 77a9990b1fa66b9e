/*
 * Runs the whole Main scene in a real engine and plays it from outside: by frames, touches, button
 * clicks and static events. The fixture starts the engine, loads Startup and adds Main to it; its
 * helpers then find objects by name or type and turn them into points to press. A restart is
 * imitated by keeping a save in the fixture, tearing the engine down and starting again on that
 * save. Pointers into the scene do not survive this, so the tests look up what they still need
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "framework/vibration/VibrationFeature.h"
#include "game/core/drill/Drill.h"
#include "game/core/drop/Loot.h"
#include "game/core/events/EventManager.h"
#include "game/core/garage/Garage.h"
#include "game/core/loop/GameController.h"
#include "game/core/loop/PowerController.h"
#include "game/core/save/GameSave.h"
#include "game/core/spawn/Spawner.h"
#include "game/core/state/GameData.h"
#include "game/scene/MainScene.h"
#include "game/world/camera/CameraController.h"
#include "game/world/ads/AdvertServices.h"
#include "game/world/loot/TapEffects.h"
#include "game/world/managers/NotificationsManager.h"
#include "game/world/managers/SoundManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Screen.h"
#include "platform/input/Touch.h"
#include "platform/render2d/AudioMixer.h"
#include "platform/render2d/AudioSource.h"
#include "platform/render2d/Camera.h"
#include "platform/sdk/vibration/Vibrator.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UiFactory.h"
#include "tests/game/world/WorldTestSupport.h"

namespace {

using namespace Korvel::Delvmar;
using Managers::EventManager;
using Json = nlohmann::ordered_json;

constexpr double kFrame = 1.0 / 60.0;

// Gives the bare class name of the component's dynamic type: Korvel::Delvmar::Drill::Drill becomes
// Drill, the text after the last "::". The demangled buffer comes from malloc, hence std::free as
// the deleter. If demangling fails, the raw type name is used instead.
std::string TypeName(const engine::Component& c) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(c).name(), nullptr, nullptr, &status),
                                                std::free);
    std::string full = status == 0 && name ? name.get() : typeid(c).name();
    const auto colon = full.rfind("::");
    return colon == std::string::npos ? full : full.substr(colon + 2);
}

// Adds to the map instead of returning one, so a single map can gather the counts of several root
// objects.
void Collect(engine::GameObject* object, std::map<std::string, int>& types) {
    for (const auto& component : object->Components()) ++types[TypeName(*component)];
    for (auto* child : object->Children()) Collect(child, types);
}

// The shipped "Main" scene built as the app builds it: additively over an active "Startup",
// with the shipped configuration, assets and a 540 x 960 screen.
class MainScene : public ::testing::Test {
protected:
    void SetUp() override { Start(); }
    void TearDown() override { Stop(); }

    // The order matters: statics are reset before the engine exists, the configuration is set
    // before a scene is built, and Startup is loaded first because Main is added to it. Each Start
    // is matched by one Stop, from Restart, from a test or from TearDown.
    void Start(bool onScreen = true) {
        gametest::ResetGameStatics();
        engine::EngineOptions options;
        options.dataDir = std::filesystem::path(DELVMAR_BINARY_DIR) / "test-tmp" / "main-scene";
        options.assetsDir = std::filesystem::path(DELVMAR_SOURCE_DIR) / "assets";
        engine_ = std::make_unique<engine::Engine>(options);
        engine::Screen::SetSize(540, 960);
        LocalizeAndConfigPas::SetConfigurationFile(worldtest::ReadSource("assets/defaults/game_config.json"));
        engine::SceneManager::RegisterScene("Startup", [](engine::Scene&) { ui::CreateEventSystem(); });
        RegisterMainScene({onScreen});
        engine::SceneManager::LoadScene("Startup");
        // Loaded before Main, so that the scene comes up on the save. A null saved_ means a new
        // game, which is how each test begins, since the fixture object is made afresh for it.
        if (!saved_.is_null()) Save::SaveCreator::Load(saved_);
        engine::SceneManager::LoadScene("Main", engine::LoadSceneMode::Additive);
        main_ = engine::SceneManager::GetSceneByName("Main");
    }
    // Ends the running engine and resets the static state that would otherwise reach the next
    // start. saved_ is deliberately left alone: it is what a restart carries over.
    void Stop() {
        engine::Screen::SetSize(0, 0);
        engine_.reset();
        AdvertAttribution::ResetForTests();
        NotificationsManager::ResetForTests();
        gametest::ResetGameStatics();
    }
    // Saves the running game, ends the process and starts it again on that save.
    void Restart(const std::function<void(Json&)>& edit = {}) {
        // The event makes the running game write its state, and only then is the result copied
        // out. The optional edit changes that copy before the next start reads it.
        EventManager::SaveGameEvent();
        saved_ = Save::SaveCreator::save();
        if (edit) edit(saved_);
        Stop();
        Start();
    }
    void Frames(int count, double dt = kFrame) {
        for (int i = 0; i < count; ++i) engine_->Tick(dt);
    }
    // Returns null both when no object has the name and when the object lacks the component.
    template <class T> T* Find(const char* name) const {
        auto* object = engine::GameObject::Find(name);
        return object != nullptr ? object->GetComponent<T>() : nullptr;
    }
    // The object named so anywhere in the scene, hidden or shown.
    engine::GameObject* Named(const std::string& name) const {
        // A std::function, because the lambda has to call itself. The walk is depth first with a
        // parent before its children, so among equal names the first one in that order wins.
        std::function<engine::GameObject*(engine::GameObject*)> walk = [&](engine::GameObject* o) -> engine::GameObject* {
            if (o->Name() == name) return o;
            for (auto* c : o->Children())
                if (auto* found = walk(c)) return found;
            return nullptr;
        };
        for (auto* root : main_->RootObjects())
            if (auto* found = walk(root)) return found;
        return nullptr;
    }
    ui::Button* ButtonNamed(const std::string& name) const {
        for (auto* root : main_->RootObjects())
            for (auto* button : root->GetComponentsInChildren<ui::Button>())
                if (button->GetGameObject()->Name() == name) return button;
        return nullptr;
    }
    // A wrong count is reported with EXPECT, since ASSERT cannot be used in a function that
    // returns a value. The test therefore goes on: with several it gets the first, with none it
    // gets null and has to check for that.
    template <class T> T* Only() const {
        std::vector<T*> all;
        for (auto* root : main_->RootObjects())
            for (auto* t : root->GetComponentsInChildren<T>(true)) all.push_back(t);
        EXPECT_EQ(all.size(), 1u) << typeid(T).name();
        return all.empty() ? nullptr : all.front();
    }
    // A screen point where a touch lands on `target` (first in the UI's hit order).
    static std::optional<engine::Vector2> PointOn(const engine::GameObject* target) {
        // Probes the 540 x 960 screen in steps of 10 pixels, from (5, 5) to (535, 955), which
        // makes 54 * 96 = 5184 points. A target narrower than a step can fall between them. No
        // value is returned when the target is hidden or covered at every probe.
        for (float y = 5; y < 960; y += 10)
            for (float x = 5; x < 540; x += 10) {
                const auto hits = ui::EventSystem::RaycastAll({x, y});
                // Only the first hit counts, as the break after it shows: a target that lies under
                // something else is not touched at this point.
                for (const auto& hit : hits) {
                    // Climbs from the object hit through its parents, so a hit on a button's label
                    // counts as a hit on the button.
                    const engine::GameObject* o = hit.gameObject.Get();
                    while (o != nullptr && o != target) o = o->Parent();
                    if (o == target) return engine::Vector2{x, y};
                    break;
                }
            }
        return std::nullopt;
    }
    // A finger's press and release on the point, as a window's mouse gives it.
    void Press(engine::Vector2 at) {
        // The press goes both to the touch queue and to the UI's event system, under the same
        // finger id 0. A frame runs between down and up, so the two are handled in separate ticks.
        auto* events = ui::EventSystem::Current();
        input::Touches::Queue({0, input::TouchEventKind::Down, at});
        events->QueuePointerDown(0, at);
        Frames(1);
        input::Touches::Queue({0, input::TouchEventKind::Up, at});
        events->QueuePointerUp(0, at);
        Frames(1);
    }
    // The count is cumulative over the engine's life, so a test compares running totals and not
    // single presses.
    int TapPlays() const { return Find<render2d::AudioSource>("TapSound")->PlayCount(); }

    std::unique_ptr<engine::Engine> engine_;
    engine::Scene* main_ = nullptr;
    // Null until Restart or a test fills it; outlives the engine, unlike main_, which Start looks
    // up anew.
    Json saved_;
};

TEST_F(MainScene, EveryPieceIsTheRealOneAndEachIsPlacedOnce) {
    Frames(3);
    std::map<std::string, int> types;
    for (auto* root : main_->RootObjects()) Collect(root, types);
    // rfind with position 0 is a prefix test: it gives 0 only when the name begins with StandIn,
    // and npos otherwise.
    for (const auto& [type, count] : types) EXPECT_NE(type.rfind("StandIn", 0), 0u) << type;
    // A type that was never counted reads as 0 from the map, so an absent piece fails here just as
    // a doubled one does.
    for (const char* type :
         {"GameController", "DeepController", "PowerController", "StorageController", "Spawner", "SpawnTimeController",
          "Garage", "DrillGarageAdapter", "Drill", "CameraController", "SoundManager", "Advert", "NotificationsManagerHook",
          "TimeManager", "LocationController", "BeamSpawner", "Shop", "GameSettings", "StorageProgressManager",
          "TutorialController", "LinesToDetailManager", "OnEnabledScreenEventScript", "UpgradeLabelCanvas",
          "TopBarController", "MyButton", "SwapFontColors", "LootTremorer",
          "WildFarmStorage", "AlertController", "GameSceneSaveGate"})
        EXPECT_EQ(types[type], 1) << type;
    // The loop drives the cave and stones of the world, and taps copy the world's effects.
    auto* loop = Only<GameController>();
    ASSERT_NE(loop, nullptr);
    EXPECT_NE(loop->GetCave(), nullptr);
    ASSERT_TRUE(loop->resTapReact);
    EXPECT_NE(loop->resTapReact->GetComponent<ResTapReact>(), nullptr);
    // Nothing is built to be replaced: the HUD's digits and battery and the play pieces' roulette
    // window are the only ones.
    ASSERT_NE(Named("DepthCounter"), nullptr);
    EXPECT_TRUE(Named("DepthCounter")->Children().empty());
    EXPECT_EQ(Named("PowerElement"), nullptr);
    ASSERT_TRUE(loop->rouletteWindow);
    EXPECT_NE(loop->rouletteWindow->Parent(), loop->GetGameObject());
}

// Follows one tap to its end: the finger lands on the ore through the mine camera, an icon appears
// beneath the ore in the hierarchy, and it travels until it is destroyed near the storage counter.
TEST_F(MainScene, ATappedOreFliesToTheStorageCounter) {
    Frames(3);
    auto* spawner = Only<Spawner>();
    ASSERT_NE(spawner, nullptr);
    Drop::Loot* ore = nullptr;
    for (auto* child : spawner->GetGameObject()->Children())
        if (child->CompareTag(Drop::Loot::kResourceTag)) ore = child->GetComponent<Drop::Loot>();
    ASSERT_NE(ore, nullptr);
    const engine::Ref<Drop::Loot> alive(ore);
    // A finger on the ore, through the mine camera.
    auto* camera = Only<CameraController>()->GetGameObject()->GetComponent<render2d::Camera>();
    // Touches are given in screen pixels while the ore has a world position, so the camera has to
    // convert it first.
    const engine::Vector3 at = camera->WorldToScreenPoint(ore->GetGameObject()->Position());
    input::Touches::Queue({0, input::TouchEventKind::Down, {at.x, at.y}});
    Frames(1);
    input::Touches::Queue({0, input::TouchEventKind::Up, {at.x, at.y}});
    Frames(1);
    ASSERT_TRUE(alive);
    const auto icons = ore->GetGameObject()->GetComponentsInChildren<ResTapReact>();
    ASSERT_FALSE(icons.empty()) << "a flying icon, not a static one";
    // Held as a Ref because the icon destroys itself on arrival; the loop below uses that as its
    // signal to stop.
    const engine::Ref<engine::GameObject> icon(icons.front()->GetGameObject());
    engine::GameObject* target = icons.front()->storageTarget.Get();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->Name(), "StorageTarget");
    const engine::Vector3 start = icon->Position();
    engine::Vector3 last = start;
    // At 60 frames a second 600 passes are 10 seconds, a limit that keeps an icon which never
    // arrives from hanging the test.
    for (int i = 0; i < 600 && icon; ++i) {
        // Read before the tick, because that tick may destroy the icon. So last is the position
        // one frame short of arrival, which is why the final check allows a distance of 60 and
        // does not ask for equality.
        last = icon->Position();
        Frames(1);
    }
    EXPECT_FALSE(icon) << "the icon arrives";
    EXPECT_LT(engine::Vector3::Distance(last, target->Position()), engine::Vector3::Distance(start, target->Position()));
    EXPECT_LT(engine::Vector3::Distance(last, target->Position()), 60.0f) << "it ends on the counter";
}

// Goes through the mixer's volume parameter and not just the flag, so it also proves that the
// restored setting is applied to the audio at start.
TEST_F(MainScene, ASavedMusicOffKeepsTheMixerSilentAfterARestart) {
    Frames(3);
    auto* audio = Find<render2d::AudioSource>("BackgroundMusic");
    ASSERT_NE(audio, nullptr);
    float db = 0;
    ASSERT_TRUE(audio->outputAudioMixerGroup->GetAudioMixer()->GetFloat("BackgroundMusicVolume", db));
    EXPECT_FLOAT_EQ(db, SoundManager::kMusicOn);
    GameSettingsData::music = false;
    GameSettingsData::sound = false;
    Restart();
    Frames(1);
    // The source found earlier belonged to the engine that Restart ended, so it is looked up
    // again.
    audio = Find<render2d::AudioSource>("BackgroundMusic");
    ASSERT_TRUE(audio->outputAudioMixerGroup->GetAudioMixer()->GetFloat("BackgroundMusicVolume", db));
    EXPECT_FLOAT_EQ(db, SoundManager::kMusicOff);
    EXPECT_FALSE(GameSettingsData::music);
    EXPECT_FALSE(GameSettingsData::sound);
}

TEST_F(MainScene, ButtonsTapThroughTheSoundManagerWhichObeysTheSoundSwitch) {
    Frames(3);
    ui::Button* storageButton = ButtonNamed("Storage");
    ASSERT_NE(storageButton, nullptr);
    // Found once, while nothing covers the button, and reused for the second press. That is why
    // the storage window, which the first press may have opened, is hidden before it.
    const auto onStorage = PointOn(storageButton->GetGameObject());
    ASSERT_TRUE(onStorage);
    GameSettingsData::sound = false;
    Press(*onStorage);
    EXPECT_EQ(TapPlays(), 0) << "sound off: a HUD button plays nothing";
    // Sound on: the HUD's button and then a button of the shop each play the tap once.
    GameSettingsData::sound = true;
    engine::GameObject* storageWindow = Named("StorageWindow");
    if (storageWindow != nullptr) storageWindow->SetActive(false);
    Press(*onStorage);
    EXPECT_EQ(TapPlays(), 1);
    if (storageWindow != nullptr) storageWindow->SetActive(false);
    engine::GameObject* shop = Named("ShopScreen");
    ASSERT_NE(shop, nullptr);
    shop->SetActive(true);
    Frames(1);
    ui::Button* shopButton = nullptr;
    // Takes the first button that a touch really reaches, as a button may be listed and still lie
    // outside the screen or under another object.
    for (auto* button : shop->GetComponentsInChildren<ui::Button>())
        if (PointOn(button->GetGameObject())) {
            shopButton = button;
            break;
        }
    ASSERT_NE(shopButton, nullptr);
    EXPECT_EQ(shopButton->GetGameObject()->Tag(), "UnpermeableUI");
    Press(*PointOn(shopButton->GetGameObject()));
    // The second play in total: one from the HUD button and one from this press.
    EXPECT_EQ(TapPlays(), 2) << shopButton->GetGameObject()->Name();
}

TEST_F(MainScene, AChargeTapVibratesOnlyWithVibrationOn) {
    Frames(3);
    auto vibrator = std::make_shared<sdk::vibration::FakeVibrator>();
    // Puts the fake in place for this scope only. The test shares ownership of it and so can read
    // what was recorded.
    sdk::vibration::ScopedVibrator scoped(vibrator);
    VibrationFeature feature;
    GameSettingsData::vibrationFeature = &feature;
    ui::Button* charge = ButtonNamed("Charge");
    ASSERT_NE(charge, nullptr);
    // The record is cleared in each pass, so the pass with vibration on must add exactly one entry
    // by itself.
    for (bool on : {false, true}) {
        vibrator->vibrations.clear();
        GameSettingsData::vibration = on;
        charge->onClick.Invoke();
        EXPECT_EQ(vibrator->vibrations, on ? std::vector<int64_t>{200} : std::vector<int64_t>{}) << on;
    }
    // The static pointer refers to a local of this test, so it is cleared before that local goes.
    GameSettingsData::vibrationFeature = nullptr;
}

// The flag starts true, turns false when the garage window is first shown, and is then carried
// through a save. Hiding the window has to hide the popup too, as it is checked without a further
// frame.
TEST_F(MainScene, TheGaragesFirstVisitShowsItsInfoPopupOnce) {
    Frames(3);
    auto* garage = Only<Garage>();
    ASSERT_NE(garage, nullptr);
    engine::GameObject* window = Named("GarageWindow");
    ASSERT_NE(window, nullptr);
    engine::GameObject* popup = Named("GarageInfoAlert");
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->ActiveSelf());
    EXPECT_TRUE(GameData::firstGarageAlertShow);
    window->SetActive(true);
    Frames(1);
    EXPECT_TRUE(popup->ActiveInHierarchy());
    EXPECT_FALSE(GameData::firstGarageAlertShow);
    window->SetActive(false);
    EXPECT_FALSE(popup->ActiveSelf());
    // Saved as false: after a restart the garage opens without it.
    Restart();
    Frames(3);
    EXPECT_FALSE(GameData::firstGarageAlertShow);
    // The earlier window and popup went with the old engine, so both are looked up by name again.
    window = Named("GarageWindow");
    window->SetActive(true);
    Frames(1);
    EXPECT_FALSE(Named("GarageInfoAlert")->ActiveSelf());
}

TEST_F(MainScene, TheMineCameraFollowsTheDrillDuringAPartSwap) {
    Frames(3);
    auto* camera = Only<CameraController>();
    auto* drill = Only<Drill::Drill>();
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(drill, nullptr);
    EXPECT_EQ(camera->targetDrilla.Get(), drill->GetGameObject());
    EventManager::UpgradeModeCameraEvent(true);
    // A lambda and not a value, because the drill moves between the two checks: the target is
    // worked out from its current position, yCamPos above it in the drill's own space.
    const auto target = [&] { return drill->GetGameObject()->TransformPoint({0.0f, camera->yCamPos, 0.0f}); };
    // 120 frames are 2 seconds for the camera to settle. The later move of 400 is far larger than
    // the tolerance of 2, so a camera that stayed behind would fail.
    Frames(120);
    EXPECT_NEAR(camera->GetGameObject()->Position().y, target().y, 2.0f);
    // The drill goes down for its new part: the camera goes with it.
    drill->GetGameObject()->Translate({0, -400, 0});
    Frames(120);
    EXPECT_NEAR(camera->GetGameObject()->Position().y, target().y, 2.0f);
    EventManager::UpgradeModeCameraEvent(false);
}

int ResourcesIn(const Spawner* spawner) {
    int count = 0;
    for (auto* child : spawner->GetGameObject()->Children()) count += child->CompareTag(Drop::Loot::kResourceTag) ? 1 : 0;
    return count;
}

// The garage's LoadGame restores the session flag before the spawner's runs: a process start on a
// save of an earlier session refills the cave for the time away, on top of the start's field.
TEST_F(MainScene, AProcessStartOfALaterSessionRefillsTheCaveForTheTimeAway) {
    Frames(3);
    EventManager::SaveGameEvent();
    const Json save = Save::SaveCreator::save();
    std::map<bool, int> resources;
    // Both passes start from the same save and differ only in the fsss entry, so a difference in
    // the number of resources comes from the session flag.
    for (bool laterSession : {false, true}) {
        // Stop and Start are called directly because Restart would save the running game, and the
        // second pass would then begin from the first one's result.
        Stop();
        saved_ = save;
        // A save of the first session has no "fsss": false in the loop's list.
        if (!laterSession)
            for (auto& list : saved_["save"])
                if (list.contains("GC")) {
                    // The list is an array of small objects, so the entry is dropped by copying
                    // the others into a new array; erasing during the loop would upset the
                    // iteration. The outer loop holds references, so the change lands in saved_.
                    Json kept = Json::array();
                    for (const auto& e : list["GC"])
                        if (!e.contains("fsss")) kept.push_back(e);
                    list["GC"] = kept;
                }
        Start();
        Frames(2);
        // Without the entry the game must still count as a first session; with it, as a later one.
        EXPECT_EQ(GameData::firstSession, !laterSession);
        resources[laterSession] = ResourcesIn(Only<Spawner>());
    }
    EXPECT_GT(resources[true], resources[false]);
}

}  // namespace
