/*
 * Follows the play scene from its settings to its connected parts. PlaySceneSettings::Parse reads
 * the text, BuildPlay makes the garage, boosts, roulette and windows around a given
 * GameController, and ConnectGarageToDrill then joins a separately built drill to the garage. The
 * tests keep the loop object inactive and drive the parts through direct calls, window activation
 * and EventManager events. The two picture tests fill an atlas with the shipped sprite names and
 * register it only while the scene is being built.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/assets/Atlas.h"
#include "foundation/assets/UICache.h"
#include "game/core/attribution/AttributionEvents.h"
#include "game/core/boost/BoostManager.h"
#include "game/core/events/EventManager.h"
#include "game/core/garage/DrillGarageAdapter.h"
#include "game/core/garage/Garage.h"
#include "game/core/loop/GameController.h"
#include "game/core/roulette/Roulette.h"
#include "game/core/drill/DrillScene.h"
#include "tests/game/doubles/GarageDrillDouble.h"
#include "game/world/play/PlayScene.h"
#include "platform/engine/GameObject.h"
#include "platform/sdk/attribution/AttributionSdk.h"
#include "tests/game/world/WorldTestSupport.h"

namespace {

using namespace Korvel::Delvmar;
using Managers::EventManager;

class PlayScene : public worldtest::WorldTest {
protected:
    // AttributionEvents is reached through static calls, so what one test leaves in it would carry
    // over to the next without this reset.
    void TearDown() override {
        AttributionEvents::ResetForTests();
        WorldTest::TearDown();
    }
};

TEST_F(PlayScene, TheShippedValuesAreReadAndDamagedOnesKeepTheirDefaults) {
    std::vector<std::string> problems;
    const PlaySceneSettings shipped = PlaySceneSettings::Parse(worldtest::ReadSource("assets/settings/main_scene.json"), &problems);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_FLOAT_EQ(shipped.rotationSpeed, 720.0f);
    EXPECT_FLOAT_EQ(shipped.minimumSpeed, 60.0f);
    EXPECT_EQ(shipped.countRoundForStop, 3);
    // Five stops 72 apart, the first half a step in: 36 + 4 * 72 = 324.
    EXPECT_EQ(shipped.targets, (std::array<float, 5>{36, 108, 180, 252, 324}));

    const PlaySceneSettings defaults;
    struct Case {
        const char* text;
        size_t problems;
    };
    // Text without a usable roulette section counts as one problem, whatever is wrong with it.
    // Inside the section each bad field counts by itself: -5, "fast", 0 and three targets instead
    // of five make 4. The last list has the right length and is still refused as one problem; it
    // holds both 0 and 360, which are the same angle.
    const Case cases[] = {
        {"not json", 1},
        {"{}", 1},
        {R"({"play": {"roulette": 3}})", 1},
        {R"({"play": {"roulette": {"rotationSpeed": -5, "minimumSpeed": "fast", "countRoundForStop": 0,
             "targets": [1, 2, 3]}}})", 4},
        {R"({"play": {"roulette": {"targets": [0, 90, 180, 270, 360]}}})", 1},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that the count belongs to that text alone.
        problems.clear();
        const PlaySceneSettings read = PlaySceneSettings::Parse(c.text, &problems);
        EXPECT_EQ(problems.size(), c.problems) << c.text;
        EXPECT_FLOAT_EQ(read.rotationSpeed, defaults.rotationSpeed);
        EXPECT_EQ(read.countRoundForStop, defaults.countRoundForStop);
        EXPECT_EQ(read.targets, defaults.targets);
    }
}

TEST_F(PlayScene, BuildsTheGarageBoostsAndRouletteAndWiresTheAttribution) {
    auto sdk = std::make_shared<sdk::attribution::RecordingAttributionSdk>();
    sdk::attribution::ScopedAttribution scoped(sdk);
    auto* loopObject = engine::GameObject::Create("GameController");
    loopObject->SetActive(false);
    auto* game = loopObject->AddComponent<GameController>();
    auto* standInWindow = engine::GameObject::Create("RouletteWindow", loopObject);
    game->rouletteWindow = standInWindow;
    // A Ref turns empty once its object is destroyed, which a raw pointer cannot show. It is taken
    // before BuildPlay, because BuildPlay puts its own window into game->rouletteWindow.
    const engine::Ref<engine::GameObject> standIn(standInWindow);

    const PlayPieces pieces = BuildPlay(PlaySceneSettings{}, game);
    ASSERT_NE(pieces.garage, nullptr);
    EXPECT_EQ(pieces.garage->cells.size(), 4u);
    EXPECT_FALSE(pieces.garageWindow->ActiveSelf());
    EXPECT_EQ(game->rouletteWindow.Get(), pieces.rouletteWindow);
    EXPECT_FALSE(pieces.rouletteWindow->ActiveSelf());
    EXPECT_FALSE(pieces.winWindow->ActiveSelf());
    ASSERT_EQ(pieces.boost->boosters.size(), 1u);
    EXPECT_FLOAT_EQ(pieces.boost->boosters[0]->multiplier, 2.0f);  // the "click" row
    EXPECT_FLOAT_EQ(pieces.boost->boosters[0]->workTime, 30.0f);
    EXPECT_EQ(engine::GameObject::Find("NotEnoughMoney"), nullptr) << "the money window is the alerts'";
    EXPECT_FALSE(pieces.garage->drill) << "the scene gives the garage its drill";
    // One frame of zero length lets the old window's destruction take effect without moving time
    // forward.
    Frames(1, 0.0);
    EXPECT_FALSE(standIn);

    ASSERT_EQ(AdvertAttribution::Current(), pieces.attribution);
    AdvertAttribution::Current()->RewardedStartEvent();
    pieces.attribution->RevenueAllEvent(0.99, "USD");
    const AttributionTokens& t = AttributionEvents::Tokens();
    // One call goes through Current() and the other through pieces, but both are the same object,
    // so the sdk records one token for each in the order of the calls.
    EXPECT_EQ(sdk->Tokens(), (std::vector<std::string>{t.RW_start, t.revenue_all}));

    // The roulette shows through the loop's event.
    game->rouletteWindow->SetActive(true);
    // The 720 comes from the default settings passed to BuildPlay and is read once the window has
    // been activated.
    EXPECT_FLOAT_EQ(pieces.roulette->rotationSpeedForWork, 720.0f);
}

TEST_F(PlayScene, AGarageUpgradeLetsTheLoopRunAgainThroughItsDrill) {
    auto* loopObject = engine::GameObject::Create("GameController");
    loopObject->SetActive(false);
    auto* game = loopObject->AddComponent<GameController>();
    std::vector<int32_t> storageLevels;
    std::vector<bool> states;
    EventManager::UpStorage.Subscribe([&](int32_t lvl) { storageLevels.push_back(lvl); });
    EventManager::UpgradeState.Subscribe([&](bool up) { states.push_back(up); });
    const PlayPieces pieces = BuildPlay(PlaySceneSettings{}, game);
    Garage* garage = pieces.garage;
    auto* drill = engine::GameObject::Create("GarageDrill")->AddComponent<GarageDrillDouble>();
    drill->gameController = game;
    // The garage holds its drill as a plain Component reference, so the double can sit where
    // ConnectGarageToDrill would put its adapter.
    garage->drill = engine::Ref<engine::Component>(drill);
    garage->lvlList = {3, 1, 1, 2};
    // Runs the reward at once, as if the advert had been watched. The upgrade therefore starts
    // inside UpgradeAdv, and its first effects can be checked right after the call.
    EventManager::CallRewardedAdvertWithAction.Subscribe([](const Block<>& action) { action(); });

    // Index 3 only raises UpStorage with the new level. The loop is not paused, and the checks
    // after the next upgrade show that no UpgradeState came from this one.
    garage->UpgradeAdv(3);  // 2 -> 3: silent
    EXPECT_EQ(garage->lvlList[3], 3);
    EXPECT_EQ(storageLevels, std::vector<int32_t>{3});
    EXPECT_FALSE(game->GetPauseState());

    // Index 1 pauses the loop and raises UpgradeState(true) within the call. The 70 frames of 0.1
    // s, 7 s in all, are long enough for the animation to finish, raise false and release the
    // pause.
    garage->UpgradeAdv(1);  // 1 -> 2: animated
    EXPECT_TRUE(game->GetPauseState());
    EXPECT_EQ(states, std::vector<bool>{true});
    Frames(70, 0.1);
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
    EXPECT_FALSE(game->GetPauseState());

    // A beam holding the drill keeps the loop paused after a swap.
    EventManager::BeamSpawnEvent(false, false);
    garage->UpgradeAdv(2);  // 1 -> 2: animated
    // The same 7 s that were enough above, so the beam event is what makes the difference to the
    // pause.
    Frames(70, 0.1);
    EXPECT_TRUE(game->GetPauseState());
}

TEST_F(PlayScene, TheGarageWorksTheDrillOfTheSceneAndShowsItsPicture) {
    auto* loopObject = engine::GameObject::Create("GameController");
    loopObject->SetActive(false);
    auto* game = loopObject->AddComponent<GameController>();
    const PlayPieces play = BuildPlay(PlaySceneSettings{}, game);
    const Drill::DrillScene drill = Drill::BuildDrill(Drill::DrillSceneSettings{}, GameConfigurationManager::Instance().detailData);
    DrillGarageAdapter* adapter = ConnectGarageToDrill(play, drill);
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(play.garage->drill.Get(), adapter);
    // The adapter needs as many spares as the drill has boer templates, or some level would have
    // no part to show.
    EXPECT_EQ(adapter->boerSpare.size(), drill.templates.boer.size());
    ASSERT_TRUE(adapter->uiDrilla);
    // As a child of the garage window, the picture shows and hides along with it.
    EXPECT_EQ(adapter->uiDrilla->GetGameObject()->Parent(), play.garageWindow);
    // Without a drill nothing changes.
    EXPECT_EQ(ConnectGarageToDrill(play, Drill::DrillScene{}), nullptr);
    EXPECT_EQ(play.garage->drill.Get(), adapter);
}

TEST_F(PlayScene, TheGaragesDrillPictureShowsTheShippedArtOfEachLevel) {
    // Every sprite the picture can show is on the shipped sheet.
    const auto sheet = nlohmann::ordered_json::parse(worldtest::ReadSource("assets/atlases/game/garage_drill.sprites.json"));
    std::set<std::string> shipped;
    for (const auto& sprite : sheet["sprites"]) shipped.insert(sprite["name"].get<std::string>());
    auto atlas = std::make_shared<Korvel::Dodevirur::EditableAtlas>();
    for (const std::string& name : shipped) {
        // Only the name and the identity of a sprite matter to these checks, so each one gets the
        // same 8 by 8 rectangle.
        auto sprite = std::make_shared<ui::Sprite>();
        sprite->name = name;
        sprite->rect = {0, 0, 8, 8};
        atlas->AddSprite(sprite);
    }
    Korvel::GameCore::Graphic::UICache::Instance().RegisterAtlas("game", atlas);

    auto* loopObject = engine::GameObject::Create("GameController");
    loopObject->SetActive(false);
    auto* game = loopObject->AddComponent<GameController>();
    const PlayPieces play = BuildPlay(PlaySceneSettings{}, game);
    const Drill::DrillScene drill = Drill::BuildDrill(Drill::DrillSceneSettings{}, GameConfigurationManager::Instance().detailData);
    DrillGarageAdapter* adapter = ConnectGarageToDrill(play, drill);
    // Unregistered before the first ASSERT, since a failing ASSERT leaves the test at once and
    // would keep the atlas in the shared cache. Sprites picked later have to come from the lists
    // the picture already holds.
    Korvel::GameCore::Graphic::UICache::Instance().UnregisterAtlas("game");
    ASSERT_NE(adapter, nullptr);
    Drill::UIDrilla* picture = adapter->uiDrilla.Get();
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->GetGameObject()->ActiveSelf());
    // The sprite must exist, bear a shipped name and be the very object in the atlas. One made
    // elsewhere under the same name does not pass.
    const auto fromAtlas = [&](const ui::SpritePtr& sprite) {
        return sprite && shipped.count(sprite->name) == 1 && sprite == (*atlas)[sprite->name];
    };
    for (const auto* list : {&picture->boerSprites, &picture->storageSprites, &picture->hullMidSprites, &picture->hullBotSprites})
        for (const auto& sprite : *list) EXPECT_TRUE(fromAtlas(sprite)) << (sprite ? sprite->name : "none");
    for (const auto& spare : picture->ladlesSpare) EXPECT_TRUE(fromAtlas(spare->GetComponent<ui::Image>()->sprite));

    // The levels a cold start gives pick the first bands.
    Frames(1, 0.1);
    // The frame before the event gives the picture time to start, so that it is ready to take the
    // levels when they are announced.
    EventManager::ColdStartEvent();
    Frames(1, 0.1);
    ASSERT_TRUE(picture->boer);
    EXPECT_EQ(picture->boer->sprite, (*atlas)["drill_boer_0"]);
    EXPECT_EQ(picture->midHull->sprite, (*atlas)["drill_hull_mid_0"]);
    // At the first level the container holds a single ladle picture, so child 0 is the whole of
    // it.
    ASSERT_EQ(picture->ladlesContainer->ChildCount(), 1u);
    EXPECT_EQ(picture->ladlesContainer->GetChild(0)->GetComponent<ui::Image>()->sprite, (*atlas)["drill_ladles_0"]);
}

TEST_F(PlayScene, TheGarageWindowIsDrawnFromTheShippedScreenArt) {
    // Every picture in the window but its backdrop names a sprite of the shipped sheets.
    auto atlas = std::make_shared<Korvel::Dodevirur::EditableAtlas>();
    // Both sheets go into one atlas, because the window takes pictures from each and looks them up
    // under the one name "game".
    for (const char* file : {"assets/atlases/game/screens.sprites.json", "assets/atlases/game/ui.sprites.json"}) {
        const auto sheet = nlohmann::ordered_json::parse(worldtest::ReadSource(file));
        for (const auto& entry : sheet["sprites"]) {
            auto sprite = std::make_shared<ui::Sprite>();
            sprite->name = entry["name"].get<std::string>();
            sprite->rect = {0, 0, 8, 8};
            atlas->AddSprite(sprite);
        }
    }
    Korvel::GameCore::Graphic::UICache::Instance().RegisterAtlas("game", atlas);
    auto* loopObject = engine::GameObject::Create("GameController");
    loopObject->SetActive(false);
    const PlayPieces play = BuildPlay(PlaySceneSettings{}, loopObject->AddComponent<GameController>());
    // The pictures keep shared pointers to their sprites, so they can still be compared with the
    // local atlas after it leaves the cache.
    Korvel::GameCore::Graphic::UICache::Instance().UnregisterAtlas("game");

    size_t pictures = 0;
    std::vector<std::string> bare;
    // A lambda declared with auto cannot name itself in its own body, so it receives itself as the
    // first argument. The path grows at each level, and a picture without shipped art is reported
    // by its place in the tree.
    const auto walk = [&](const auto& self, engine::GameObject* go, const std::string& path) -> void {
        for (auto* child : go->Children()) {
            const std::string at = path + "/" + child->Name();
            if (auto* image = child->GetComponent<ui::Image>()) {
                // A null sprite and one that is not the atlas's own object both count as bare.
                if (image->sprite != nullptr && image->sprite == (*atlas)[image->sprite->name]) ++pictures;
                else bare.push_back(at);
            }
            self(self, child, at);
        }
    };
    // The walk begins with the window's children, so an image on the window object itself is not
    // looked at.
    walk(walk, play.garageWindow, "GarageWindow");
    EXPECT_TRUE(bare.empty()) << bare.front();
    // Four cells of eight give 32, so at least 33 pictures must be found. This also keeps the
    // empty bare list from passing on a window that has no pictures.
    EXPECT_GT(pictures, 4u * 8u);  // each cell: three cards, icon, button faces, coin, ad marks, badge
}

}  // namespace
