// Store purchases through the whole game as the app runs it headless (the desktop test store buys
// every purchase after a second; the shipped settings leave the backend SDK offline), across
// processes on one data folder.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/AppRun.h"
#include "app/DesktopPlatform.h"
#include "app/FrameworkApp.h"
#include "backend/clock/TimeModule.h"
#include "backend/ovra/OVRA.h"
#include "backend/referrals/ReferalsModule.h"
#include "foundation/core/Security.h"
#include "framework/core/DOZA.h"
#include "game/core/attribution/AttributionEvents.h"
#include "game/core/save/GameSave.h"
#include "game/core/state/GameData.h"
#include "game/core/storage/StorageController.h"
#include "game/world/ads/AdvertServices.h"
#include "game/world/managers/NotificationsManager.h"
#include "game/world/popups/PickUpChestAlert.h"
#include "game/world/shop/Shop.h"
#include "platform/android/AndroidBridge.h"
#include "platform/android/DesktopAndroidBridge.h"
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
using Json = nlohmann::ordered_json;

using namespace gameprocess;

// The game has started and its shop's store is ready.
bool ShopReady() { return Named<Shop>("Shop") != nullptr; }

// The money of the save document on disk ("S" list, key "g"); none when unreadable.
std::optional<double> SavedMoney(const fs::path& data) {
    // The first 32 characters are skipped without being checked; the rest is the JSON document in
    // Base64. A file no longer than that has no document to decode.
    auto text = engine::ReadFile(data / "main.state");
    if (!text || text->size() <= 32) return std::nullopt;
    auto decoded = Korvel::Utils::Security::FromBase64(std::string_view(*text).substr(32));
    if (!decoded) return std::nullopt;
    const Json document = Json::parse(*decoded, nullptr, false);
    if (!document.is_object()) return std::nullopt;
    // The path down is "gm", "save", an entry's "data", its own "save", then the "S" list of small
    // objects. Missing parts fall back to empty containers, so an incomplete save ends in no value
    // instead of an exception.
    for (const auto& entry : document.value("gm", Json::object()).value("save", Json::array())) {
        if (!entry.is_object() || !entry.contains("data")) continue;
        for (const auto& list : entry["data"].value("save", Json::array())) {
            if (!list.is_object() || !list.contains("S")) continue;
            for (const auto& value : list["S"])
                if (value.is_object() && value.contains("g") && value["g"].is_number()) return value["g"].get<double>();
        }
    }
    return std::nullopt;
}

// Gives null when the file is missing. Looking up "unconfirmed" in that null yields null, which
// differs from an empty array, so the tests' comparison fails instead of passing without a store
// file.
Json StoreRecords(const fs::path& data) {
    auto text = engine::ReadFile(data / "store.json");
    return text ? Json::parse(*text, nullptr, false) : Json();
}

// Each test gets a folder named after itself, emptied before the test and left in place
// afterwards. Processes within one test share saves and store records, while tests don't see each
// other's.
class PurchasesE2E : public ::testing::Test {
protected:
    void SetUp() override {
        driver::NoNetwork();
        data = fs::path(DELVMAR_BINARY_DIR) / "test_data" / "purchases_e2e" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(data);
        fs::create_directories(data);
    }
    fs::path data;
};

// Gold must be booked and saved when the purchase succeeds, not when the player closes the popup.
// The second process proves it by reading only what the first left on disk.
TEST_F(PurchasesE2E, AQuitWithTheRewardPopupOpenKeepsThePaidGold) {
    double pack = 0;
    {
        // The inner scope destroys this process before the next one opens the same folder.
        // Pointers to its objects end with it, so they are looked up again afterwards.
        GameProcess game(data);
        ASSERT_TRUE(game.ReachTheGame(ShopReady));
        ASSERT_TRUE(Korvel::OVRA::OVRA::NoInternetConection()) << "the shipped settings: the backend SDK offline";
        auto* shop = Named<Shop>("Shop");
        auto* storage = Named<StorageController>("StorageController");
        ASSERT_NE(storage, nullptr);
        // Starting from zero lets the later comparisons with the pack read the whole balance as
        // the grant.
        ASSERT_EQ(storage->money, 0.0);
        // The expected amount is computed by the shop's own function, so the test follows the
        // configuration. It must be above zero, or the untouched balance would already equal it.
        pack = Shop::PackGold(shop->smalPackGameTime);
        ASSERT_GT(pack, 0);
        shop->BuyGoldPack1();
        // 300 frames are five seconds at 60 frames a second, ample for a store that takes one
        // second.
        ASSERT_TRUE(game.FramesUntil([&] { return shop->pickUpChestAlert->IsOpen(); }, 60 * 5));
        EXPECT_EQ(storage->money, pack) << "booked at the success";
        EXPECT_EQ(SavedMoney(data), pack) << "and saved before anyone catches";
        // The process ends with the popup open: nobody caught it.
    }
    GameProcess next(data);
    ASSERT_TRUE(next.ReachTheGame(ShopReady));
    auto* storage = Named<StorageController>("StorageController");
    ASSERT_NE(storage, nullptr);
    // Equality catches both mistakes: a lost grant would leave 0, a repeated one twice the pack.
    EXPECT_EQ(storage->money, pack);
    EXPECT_EQ(StoreRecords(data)["unconfirmed"], Json::array());
}

// Nothing here calls the shop to buy; the gold can come only from the record written before the
// game starts. It must arrive once and then be confirmed, or each start would find it again.
TEST_F(PurchasesE2E, AnInterruptedPurchaseInTheStoreRecordsIsGrantedOnceAndConfirmed) {
    // A purchase the store took and the game never confirmed (a crash right after the payment).
    const Json json = {{"orderId", "DESKTOP.1"}, {"productId", "gold_pack_small"}, {"purchaseState", 0}};
    // The extra pair of braces makes "unconfirmed" a list with one record instead of a single
    // object. The receipt is stored inside it as dumped text, not as nested JSON.
    std::ofstream(data / "store.json") << Json{{"unconfirmed", {{{"sku", "gold_pack_small"}, {"json", json.dump()},
                                                                  {"signature", "x"}, {"type", 0}}}},
                                               {"subscriptions", Json::array()},
                                               {"orders", 1}}
                                              .dump();
    // Declared outside the scope because the second process is compared with the first one's
    // balance.
    double granted = 0;
    {
        GameProcess game(data);
        ASSERT_TRUE(game.ReachTheGame(ShopReady));
        auto* storage = Named<StorageController>("StorageController");
        ASSERT_NE(storage, nullptr);
        // Stops at the first frame with money, so the amount is taken before a second grant could
        // be added unnoticed.
        ASSERT_TRUE(game.FramesUntil([&] { return storage->money > 0; }, 60 * 5));
        granted = storage->money;
        EXPECT_EQ(granted, Shop::PackGold(Named<Shop>("Shop")->smalPackGameTime));
        EXPECT_EQ(StoreRecords(data)["unconfirmed"], Json::array()) << "confirmed";
        // A repeated grant might come later, so two more seconds of frames pass before the balance
        // is compared again.
        game.Frames(120);
        EXPECT_EQ(storage->money, granted) << "once";
    }
    GameProcess next(data);
    ASSERT_TRUE(next.ReachTheGame(ShopReady));
    // Reaching the game alone would prove little, as the first process also needed frames for its
    // grant; the same wait is given here.
    next.Frames(120);
    auto* storage = Named<StorageController>("StorageController");
    ASSERT_NE(storage, nullptr);
    EXPECT_EQ(storage->money, granted) << "not again at the next start";
}

TEST_F(PurchasesE2E, ASubscriptionBoughtIsStillActiveAfterARestart) {
    {
        GameProcess game(data);
        ASSERT_TRUE(game.ReachTheGame(ShopReady));
        auto* shop = Named<Shop>("Shop");
        // The flag must start false, or the wait below would succeed at once without a purchase.
        ASSERT_FALSE(shop->subscribe);
        shop->Subscribe();
        ASSERT_TRUE(game.FramesUntil([&] { return shop->subscribe; }, 60 * 5));
    }
    GameProcess next(data);
    ASSERT_TRUE(next.ReachTheGame(ShopReady));
    auto* shop = Named<Shop>("Shop");
    // The flag may still be unset when the shop appears, so up to two seconds are allowed for the
    // store's report.
    ASSERT_TRUE(next.FramesUntil([&] { return shop->subscribe; }, 60 * 2)) << "the store reports it at the start";
    // One more second shows that nothing clears the flag after it was set.
    next.Frames(60);
    EXPECT_TRUE(shop->subscribe);
    // An active subscription must also hide its buy button, so the state is checked on the screen
    // as well as in the flag.
    EXPECT_FALSE(shop->subscribeBuyButton->ActiveSelf());
}

}  // namespace
