/*
 * Checks the loot pieces on the mining loop: what the spawner and the storage hold in a new game,
 * what a tap does to a resource, and how large and in what order loot is drawn. The fixture reads
 * the shipped configuration and scene settings, builds the loop, and then builds the loot with
 * links to that loop and to two tap effect templates. The tap test depends on the flight time of
 * the icon template. The picture test builds further loot of its own, without links, once for each
 * graphic scale.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/core/drop/Booster.h"
#include "game/core/drop/Loot.h"
#include "game/core/events/EventManager.h"
#include "game/core/loop/GameController.h"
#include "game/core/spawn/Spawner.h"
#include "game/core/storage/StorageController.h"
#include "game/core/state/GameData.h"
#include "foundation/assets/Atlas.h"
#include "foundation/assets/UICache.h"
#include "foundation/ui/IScaleSelector.h"
#include "game/scene/Loot.h"
#include "game/scene/MiningLoop.h"
#include "platform/engine/Files.h"
#include "platform/engine/GameObject.h"
#include "platform/render2d/SpriteRenderer.h"
#include "tests/game/doubles/TapEffectDoubles.h"
#include "tests/game/core/GameCoreTestSupport.h"

namespace {

using namespace Korvel::Delvmar;
using Managers::EventManager;

const std::filesystem::path kSource(DELVMAR_SOURCE_DIR);

class LootScene : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        std::ifstream in(kSource / "assets" / "defaults" / "game_config.json");
        std::stringstream text;
        text << in.rdbuf();
        LocalizeAndConfigPas::SetConfigurationFile(text.str());
        const auto settings = engine::ReadFile(kSource / "assets" / "settings" / "main_scene.json");
        // A fatal failure here leaves SetUp, and the test body is then skipped, so settings is not
        // dereferenced without a value.
        ASSERT_TRUE(settings);
        std::vector<std::string> problems;
        values = LootSceneSettings::Parse(*settings, &problems);
        EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems.front());
        // As the scene builds them: the loop first, then the loot on the loop and its tap effects.
        loop = BuildMiningLoop(ReadMainSceneSettings(kSource / "assets" / "settings" / "main_scene.json"), {});
        // Both templates hang under one inactive parent, so neither is active in the hierarchy
        // while it waits to be copied.
        auto* templates = engine::GameObject::Create("~~TapTemplates");
        templates->SetActive(false);
        LootLinks links;
        links.game = loop.game;
        links.tapIcon = engine::GameObject::Create("Icon", templates);
        links.tapIcon->AddComponent<InstantResTapReact>();
        links.tapText = engine::GameObject::Create("Number", templates);
        links.tapText->AddComponent<PlainResTapTextReact>();
        loot = BuildLoot(values, GameConfigurationManager::Instance(), links);
    }
    LootSceneSettings values;
    LootPieces loot;
    MiningLoopPieces loop;
};

TEST_F(LootScene, TheSpawnerFillsTheShaftOfAFreshGameAndTheStorageKnowsStone) {
    const auto& config = GameConfigurationManager::Instance();
    ASSERT_EQ(loot.resources.size(), config.resourcesData.resources.size());
    EXPECT_EQ(loot.resources[0]->type, LootType::Stone);
    ASSERT_EQ(loot.boosters.size(), config.boostersData.boosters.size());
    EXPECT_EQ(loot.boosters[0]->GetComponent<Drop::Loot>()->type, LootType::SpeedBooster) << "the click row";
    EXPECT_EQ(loot.boosters[1]->GetComponent<Drop::Loot>()->type, LootType::GoldBooster);
    Frames(2, 0.1);
    EXPECT_EQ(loop.game->GetSpawner(), static_cast<ILoopSpawner*>(loot.spawner));
    EXPECT_FLOAT_EQ(loot.boosters[0]->dropChance, 0.0f);
    EXPECT_FALSE(loot.spawner->GetGameObject()->Children().empty()) << "a new game's field";
    ASSERT_FALSE(loop.storage->knownRes.empty());
    EXPECT_EQ(loop.storage->knownRes.front(), loot.resources[0]);
    EXPECT_NE(loop.game->resTapReact.Get(), nullptr);
    EXPECT_NE(loop.game->resTapTextReact.Get(), nullptr);
}

TEST_F(LootScene, ATappedResourceIsBookedAndGoesWhenItsIconArrives) {
    Frames(2, 0.1);
    engine::GameObject* res = nullptr;
    // There is no break, so the last child with the tag is the one tapped. Which one it is does
    // not matter to the test.
    for (auto* child : loot.spawner->GetGameObject()->Children())
        if (child->CompareTag("Resource")) res = child;
    ASSERT_NE(res, nullptr);
    // The raw pointer cannot tell whether its object still exists. The Ref turns false once the
    // object is destroyed, which the last two checks rely on.
    const engine::Ref<engine::GameObject> obj(res);
    int booked = 0;
    EventManager::PickUpResources.Subscribe([&](Drop::Loot*, float) { ++booked; });
    res->SendMessage("PickUp");
    EXPECT_EQ(booked, 1);
    // 2 * 0.1 = 0.2 seconds is less than the icon's kFlight of 0.3, so the resource must still be
    // there. The four frames after that bring the time to 0.6, past the arrival. A change to
    // kFlight has to keep it between these two times.
    Frames(2, 0.1);
    EXPECT_TRUE(obj);
    Frames(4, 0.1);
    EXPECT_FALSE(obj);
}

// A selector that names one graphic scale.
class FixedScale : public Korvel::Utils::Scaling::IScaleSelector {
public:
    // The scale is fixed at construction and DetectScale does nothing, so the test's choice holds
    // whatever the screen size.
    explicit FixedScale(Korvel::Dodevirur::Scale s) : scale(s) {}
    Korvel::Dodevirur::Scale GraphicScale() override { return scale; }
    float CurrentScale() override { return static_cast<float>(scale); }
    void DetectScale() override {}
    Korvel::Dodevirur::Scale scale;
};

using LootPictures = LootScene;

// Loot is rebuilt for each scale with an atlas of matching pixel size. Its world width is the
// picture's pixel width divided by pixelsPerUnit, and that quotient has to come out equal all
// three times.
TEST_F(LootPictures, LootKeepsItsWorldSizeAtEveryGraphicScaleAndIsDrawnUnderTheDrill) {
    auto& cache = Korvel::GameCore::Graphic::UICache::Instance();
    std::vector<float> widths;
    for (auto scale : {Korvel::Dodevirur::Scale::x2, Korvel::Dodevirur::Scale::x3, Korvel::Dodevirur::Scale::x4}) {
        // The atlas of that scale holds the pictures at that many pixels per base pixel.
        auto atlas = std::make_shared<Korvel::Dodevirur::EditableAtlas>();
        for (const char* name : {"res_0", "res_1", "icon_gold", "chest", "box", "gem"}) {
            auto sprite = std::make_shared<ui::Sprite>();
            sprite->name = name;
            // A side is 96 pixels at x2 and 192 at x4, so equal world widths need a pixelsPerUnit
            // that doubles along with the picture.
            const float side = 48.0f * static_cast<float>(scale);
            sprite->rect = {0, 0, side, side};
            atlas->AddSprite(sprite);
        }
        FixedScale selector(scale);
        cache.RegisterAtlas("game", atlas);
        cache.RegisterSelector("game", &selector);
        const LootPieces pieces = BuildLoot(values, GameConfigurationManager::Instance(), {});
        // The cache was given the address of a local selector that dies at the end of this pass,
        // so it is taken out first. This also comes before the ASSERT below, which could leave the
        // test early.
        cache.UnregisterSelector("game");
        cache.UnregisterAtlas("game");
        auto* renderer = pieces.resources.at(0)->GetComponent<render2d::SpriteRenderer>();
        ASSERT_NE(renderer->sprite, nullptr);
        widths.push_back(renderer->sprite->rect.width / renderer->sprite->pixelsPerUnit);
        // The drill (10 and 11) is drawn over the loot.
        EXPECT_LT(renderer->sortingOrder, 10);
    }
    ASSERT_EQ(widths.size(), 3u);
    EXPECT_FLOAT_EQ(widths[1], widths[0]);
    EXPECT_FLOAT_EQ(widths[2], widths[0]);
    // At the 540 x 960 screen's scale the pictures keep the size they always had there.
    EXPECT_FLOAT_EQ(widths[0], 96.0f * values.spriteScale);
}

}  // namespace
