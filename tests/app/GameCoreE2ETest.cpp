// The whole game as the app starts it with nobody at the screen, on a manual frame clock: the
// framework's start-up, then the "Main" scene with every piece in it. A second engine on the same
// data folder, with the game's state reset as a new process would have it, restores the game.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/AppRun.h"
#include "app/DesktopPlatform.h"
#include "app/FrameworkApp.h"
#include "backend/clock/TimeModule.h"
#include "backend/referrals/ReferalsModule.h"
#include "platform/android/AndroidBridge.h"
#include "platform/android/DesktopAndroidBridge.h"
#include "framework/core/DOZA.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/save/SaveFeature.h"
#include "game/core/attribution/AttributionEvents.h"
#include "game/core/drop/Loot.h"
#include "game/core/events/EventManager.h"
#include "game/core/garage/Garage.h"
#include "game/core/loop/GameController.h"
#include "game/core/loop/PowerController.h"
#include "game/core/roulette/Roulette.h"
#include "game/core/state/Enums.h"
#include "game/core/state/GameData.h"
#include "game/core/storage/StorageController.h"
#include "game/world/ads/AdvertServices.h"
#include "game/world/alerts/AlertController.h"
#include "game/world/shop/Shop.h"
#include "game/world/managers/NotificationsManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Files.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "tests/app/DriverSupport.h"
#include "tests/app/GameProcess.h"
#include "tests/game/core/GameCoreTestSupport.h"

namespace {

using namespace Korvel::Delvmar;
namespace fs = std::filesystem;

using namespace gameprocess;

bool HasLine(const engine::LogCapture& log, const std::string& text) {
    for (const auto& line : log.Lines())
        if (line.text == text) return true;
    return false;
}

// The lines of a level (or all of them), one a line.
std::string Lines(const engine::LogCapture& log, std::optional<engine::LogLevel> level = std::nullopt) {
    std::string text;
    for (const auto& line : log.Lines())
        if (!level || line.level == *level) text += line.text + "\n";
    return text;
}

// The first root of a loaded scene that carries a T (several roots may share a name).
template <typename T>
T* RootWith() {
    for (engine::Scene* scene : engine::SceneManager::LoadedScenes())
        for (engine::GameObject* root : scene->RootObjects())
            if (auto* found = root->GetComponent<T>()) return found;
    return nullptr;
}

// What a restored game must show again.
struct Played {
    std::array<int32_t, 4> levels{};
    double money = 0;
    long long wholeMetres = 0;
    std::vector<LootType> known;
};

Played Observe(const Garage& garage, const StorageController& storage) {
    Played p;
    p.levels = garage.lvlList;
    p.money = storage.money;
    p.wholeMetres = static_cast<long long>(std::floor(GameData::deep));
    for (const Drop::Loot* kind : storage.knownRes) p.known.push_back(kind->type);
    return p;
}

class GameCoreE2E : public ::testing::Test {
protected:
    void SetUp() override {
        driver::NoNetwork();
        data = fs::path(DELVMAR_BINARY_DIR) / "test_data" / "game_core_e2e" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(data);
    }
    fs::path data;
};

TEST_F(GameCoreE2E, AColdStartPlaysSavesAndIsRestoredByTheNextProcess) {
    Played saved;
    {
        engine::LogCapture log;
        GameProcess game(data);
        ASSERT_TRUE(game.ReachTheGame()) << Lines(log);
        EXPECT_TRUE(HasLine(log, "Save not found!"));  // a cold start
        auto* power = Named<PowerController>("PowerController");
        auto* storage = Named<StorageController>("StorageController");
        auto* garage = Named<Garage>("Garage");
        auto* loop = Named<GameController>("GameController");
        ASSERT_NE(power, nullptr);
        ASSERT_NE(storage, nullptr);
        ASSERT_NE(garage, nullptr);
        ASSERT_NE(loop, nullptr);
        EXPECT_EQ(garage->lvlList, (std::array<int32_t, 4>{1, 1, 1, 1}));
        EXPECT_EQ(storage->money, 0.0);
        ASSERT_FALSE(storage->knownRes.empty());
        Drop::Loot* stone = storage->knownRes.front();
        EXPECT_EQ(stone->type, LootType::Stone);

        // Twenty taps on the battery, a frame apart: it holds charge and the drill runs on it.
        for (int i = 0; i < 20; ++i) {
            power->PowerCharge();
            game.Frames(1);
        }
        EXPECT_GT(power->powerTime, 0.0f);
        const double depthAfterCharge = GameData::deep;

        // Ten taps on the cave's resources as the camera hands them out: each is taken once and
        // booked to the storage at once.
        for (int taps = 0; taps < 10; ++taps) {
            engine::GameObject* target = nullptr;
            ASSERT_TRUE(game.FramesUntil(
                [&] {
                    for (engine::GameObject* r : engine::GameObject::FindGameObjectsWithTag(Drop::Loot::kResourceTag)) {
                        auto* loot = r->GetComponent<Drop::Loot>();
                        if (r->ActiveInHierarchy() && loot != nullptr && !loot->alreadyTap) {
                            target = r;
                            return true;
                        }
                    }
                    return false;
                },
                60 * 60))
                << "no resource to tap after " << taps << " taps";
            const double stored = storage->AmountOf(stone);
            target->SendMessage("PickUp");
            EXPECT_TRUE(target->GetComponent<Drop::Loot>()->alreadyTap);
            EXPECT_GT(storage->AmountOf(stone), stored) << "tap " << taps;
            game.Frames(1);
        }
        // The charged drill digs.
        EXPECT_TRUE(game.FramesUntil([&] { return GameData::deep > depthAfterCharge; }, 60 * 10));

        // A sale of the stone once it pays for the engine's and the drill bit's next levels; then
        // the upgrades for money. A part may reach the engine's level, not pass it: the bit's press
        // at engine level 1 does nothing, after the engine's it goes through.
        const double enginePrice = garage->NextPrice(0);
        const double price = garage->NextPrice(1);
        ASSERT_GT(price, 0.0);
        ASSERT_GT(enginePrice, 0.0);
        ASSERT_TRUE(game.FramesUntil(
            [&] { return storage->AmountOf(stone) * stone->lootPrice >= enginePrice + price; }, 60 * 300));
        storage->SaleAll(stone);
        EXPECT_EQ(storage->AmountOf(stone), 0.0);
        const double earned = storage->money;
        ASSERT_GE(earned, enginePrice + price);
        ASSERT_TRUE(garage->cells[0]->button);
        ASSERT_TRUE(garage->cells[1]->button);
        garage->cells[1]->button->onClick.Invoke();
        EXPECT_EQ(garage->lvlList[1], 1);
        EXPECT_EQ(storage->money, earned);
        garage->cells[0]->button->onClick.Invoke();
        EXPECT_EQ(garage->lvlList[0], 2);
        garage->cells[1]->button->onClick.Invoke();
        EXPECT_EQ(garage->lvlList[1], 2);
        EXPECT_NEAR(storage->money, earned - enginePrice - price, 1e-9);
        // Level 2 is a full swap: the loop waits for it, then digs on.
        EXPECT_TRUE(game.FramesUntil([&] { return !loop->GetPauseState(); }, 60 * 30));

        // Saved well inside a metre, so the next process's first frames do not cross into the next.
        ASSERT_TRUE(game.FramesUntil([] { return GameData::deep - std::floor(GameData::deep) < 0.5; }, 60 * 30));
        auto* save = FeatureStorageUtils::Get<SaveFeature>();
        ASSERT_NE(save, nullptr);
        save->Save(std::nullopt, true);
        // Again: the main file and the cloud copy's file are all a later save syncs (the folder
        // was synced by the first save of the process).
        const uint64_t fsyncs = engine::FsyncCount();
        save->Save(std::nullopt, true);
        EXPECT_EQ(engine::FsyncCount() - fsyncs, 2u);
        saved = Observe(*garage, *storage);
        EXPECT_GT(saved.wholeMetres, 0);
        EXPECT_EQ(Lines(log, engine::LogLevel::Error), "");
    }
    ASSERT_TRUE(fs::exists(data / "main.state"));

    engine::LogCapture log;
    GameProcess next(data);
    ASSERT_TRUE(next.ReachTheGame()) << Lines(log);
    EXPECT_FALSE(HasLine(log, "Save not found!"));
    // Restored through LoadGame, not a cold start.
    EXPECT_TRUE(HasLine(log, "Garage"));
    EXPECT_TRUE(HasLine(log, "Game Controller"));
    auto* storage = Named<StorageController>("StorageController");
    auto* garage = Named<Garage>("Garage");
    ASSERT_NE(storage, nullptr);
    ASSERT_NE(garage, nullptr);
    const Played restored = Observe(*garage, *storage);
    EXPECT_EQ(restored.levels, saved.levels);
    EXPECT_EQ(restored.levels[0], 2);
    EXPECT_EQ(restored.levels[1], 2);
    EXPECT_NEAR(restored.money, saved.money, 1e-6);
    EXPECT_EQ(restored.wholeMetres, saved.wholeMetres);
    EXPECT_EQ(restored.known, saved.known);
}

// The roulette opened from the shop (its chest for an advert) hides the HUD while it turns; the
// win shows the HUD again, and so does a cancel of a roulette chest picked up in the cave.
TEST_F(GameCoreE2E, TheRouletteShowsTheHudAgainAfterTheWinAndAfterACancel) {
    engine::LogCapture log;
    GameProcess game(data, /*onScreen=*/true);
    ASSERT_TRUE(game.ReachTheGame()) << Lines(log);
    auto* alerts = RootWith<Controllers::AlertController>();
    auto* shop = RootWith<Shop>();
    auto* storage = Named<StorageController>("StorageController");
    auto* loop = Named<GameController>("GameController");
    ASSERT_NE(alerts, nullptr);
    ASSERT_NE(shop, nullptr);
    ASSERT_NE(storage, nullptr);
    ASSERT_NE(loop, nullptr);
    engine::GameObject* hud = alerts->uiElements.Get();
    engine::GameObject* window = loop->rouletteWindow.Get();
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(window, nullptr);
    auto* roulette = window->GetComponent<Roulette>();
    ASSERT_NE(roulette, nullptr);
    game.Frames(30);
    ASSERT_TRUE(hud->ActiveSelf());

    // The shop's roulette: the advert ends by itself, then the drum turns with the HUD hidden.
    ASSERT_TRUE(shop->rouletteBtn);
    ASSERT_TRUE(shop->chestIsReady);
    ASSERT_TRUE(game.FramesUntil([&] { return log.Contains("Rewarded ad loaded"); }, 60 * 10));
    shop->rouletteBtn->onClick.Invoke();
    EXPECT_TRUE(GameData::AdvertiseLoad) << "the advert is under way";
    ASSERT_TRUE(game.FramesUntil([&] { return window->ActiveSelf(); }, 60 * 10)) << Lines(log);
    EXPECT_FALSE(hud->ActiveSelf());
    ASSERT_TRUE(game.FramesUntil([&] { return roulette->WinReady(); }, 60 * 30));
    EXPECT_EQ(roulette->PackUnderPointer(), roulette->winElement);
    EXPECT_FALSE(hud->ActiveSelf());
    const double before = storage->money;
    ASSERT_TRUE(roulette->winButton);
    roulette->winButton->onClick.Invoke();
    EXPECT_TRUE(hud->ActiveSelf()) << "the HUD is back after the win";
    EXPECT_GE(storage->money, before);
    game.Frames(60);
    EXPECT_TRUE(hud->ActiveSelf());

    // A roulette chest picked up in the cave, closed while the drum turns.
    Managers::EventManager::PickUpRouletteEvent();
    EXPECT_TRUE(window->ActiveSelf());
    EXPECT_FALSE(hud->ActiveSelf());
    game.Frames(30);
    roulette->Cancel();
    EXPECT_FALSE(window->ActiveSelf());
    EXPECT_TRUE(hud->ActiveSelf()) << "the HUD is back after a cancel";
    game.Frames(60 * 5);
    EXPECT_TRUE(hud->ActiveSelf());
    EXPECT_FALSE(roulette->WinReady());
    EXPECT_EQ(Lines(log, engine::LogLevel::Error), "");
}

}  // namespace
