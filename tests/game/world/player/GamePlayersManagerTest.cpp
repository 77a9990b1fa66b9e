/*
 * Checks the decisions of GamePlayersManager with a record server that answers inside the call, so
 * no waiting is needed. Validation restores a saved player, creates one on the server, or succeeds
 * offline without marking the record as validated. After a create, depth events and saves each
 * send the rounded depth; without a validated record UpdatePlayer fails with -1. The clock, the
 * callbacks and the saved list come from the base fixture.
 */
#include "game/world/player/GamePlayersManager.h"

#include <gtest/gtest.h>

#include "game/core/save/GameSave.h"
#include "game/core/state/GameData.h"
#include "game/core/state/TrustedTime.h"
#include "tests/framework/FrameworkFakes.h"
#include "tests/game/world/WorldTestSupport.h"
#include "tests/game/world/player/PlayerRecordTestSupport.h"

namespace {

using namespace Korvel::Delvmar;
using Managers::EventManager;
using Json = nlohmann::ordered_json;

// Records what would go to the game server and answers as told.
class FakeRecordServer : public IPlayerRecordServer {
public:
    // The call is counted before the outcome is chosen, so a refused create counts too. The id is
    // set before success is reported, so the callback finds the record complete.
    void CreatePlayer(std::shared_ptr<LocalPlayer> player, Block<> onSuccess, FailBlock onFail) override {
        ++creates;
        if (fail) return DelegateUtils::SafeInvoke(onFail, 500, std::string("down"));
        player->SetId("p-1");
        DelegateUtils::SafeInvoke(onSuccess);
    }
    void UpdatePlayer(std::shared_ptr<LocalPlayer> player, const std::string& recalcId, const std::string& updateId,
                      Block<> onSuccess, FailBlock) override {
        // The score is copied at the moment of sending, because the player object is shared and
        // may change before the test looks. The failure callback has no name, as updates succeed
        // here.
        updates.push_back({recalcId, updateId, player->Score()});
        DelegateUtils::SafeInvoke(onSuccess);
    }
    struct Update {
        std::string recalc, update;
        double score;
    };
    int creates = 0;
    bool fail = false;
    std::vector<Update> updates;
};

class GamePlayersManagerTest : public playertest::PlayerRecordTest {
protected:
    std::unique_ptr<GamePlayersManager> Make(bool noInternet = false) {
        return std::make_unique<GamePlayersManager>(server_, [noInternet] { return noInternet; });
    }
    // Shared with the manager, so a test can change the answers and read the counts while the
    // manager is using it.
    std::shared_ptr<FakeRecordServer> server_ = std::make_shared<FakeRecordServer>();
};

TEST_F(GamePlayersManagerTest, ScoreIsTheDepthRoundedHalfToEven) {
    struct Case {
        double deep, score;
    };
    // Both .5 values are exact in binary, so they are true ties and go to the even neighbours 1234
    // and 1236.
    for (const Case c : {Case{1234.5, 1234}, Case{1235.5, 1236}, Case{0.4, 0}})
        EXPECT_EQ(GamePlayersManager::ScoreOf(c.deep), c.score) << c.deep;
}

TEST_F(GamePlayersManagerTest, OnlineCreateThenUpdatesWithTheIdAsRecalcAndUpdateId) {
    auto manager = Make();
    manager->ValidatePlayer(OnSuccess(), OnFail());
    EXPECT_EQ(server_->creates, 1);
    EXPECT_TRUE(manager->IsPlayerValidated());
    GameData::deep = 1235.5;
    EventManager::NewKmDeepEvent();
    ASSERT_EQ(server_->updates.size(), 1u);
    EXPECT_EQ(server_->updates[0].recalc, "p-1");
    EXPECT_EQ(server_->updates[0].update, "p-1");
    EXPECT_EQ(server_->updates[0].score, 1236);
    const Json list = SavedList();  // the score goes out at every save too
    EXPECT_EQ(server_->updates.size(), 2u);
    ASSERT_TRUE(list.is_array() && list.size() == 3);
    EXPECT_EQ(list[0]["player"]["lp_pid"], "p-1");
    // The saved rclc_id stays empty, although p-1 went out as the recalc id of the updates.
    EXPECT_EQ(list[1], Json::parse(R"({"rclc_id": ""})"));
}

TEST_F(GamePlayersManagerTest, RestoredRecordIsValidatedWithoutSending) {
    Save::SaveCreator::Load(Json::parse(R"({"save": [{"playerData": [{"player": {"lp_pid": "p-9"}}, {"rclc_id": ""}]}]})"));
    auto manager = Make();
    manager->ValidatePlayer(OnSuccess(), OnFail());
    EXPECT_EQ(successes_, 1);
    EXPECT_EQ(server_->creates, 0);
    EXPECT_TRUE(manager->IsPlayerValidated());
    EXPECT_EQ(manager->Player().Id().value_or(""), "p-9");
}

TEST_F(GamePlayersManagerTest, OfflineFirstStartSucceedsUnvalidatedAndSendsNothing) {
    auto manager = Make(true);
    manager->ValidatePlayer(OnSuccess(), OnFail());
    EXPECT_EQ(successes_, 1);
    EXPECT_FALSE(manager->IsPlayerValidated());
    manager->UpdatePlayer(OnSuccess(), OnFail());
    manager->UpdatePlayer("nick", "icon", "de", OnSuccess(), OnFail());
    EXPECT_EQ(failures_, (std::vector<int64_t>{-1, -1}));
    EXPECT_EQ(SavedList(), Json::parse(R"([{"rclc_id": ""}, {"updt_id": ""}])"));
    EXPECT_EQ(server_->creates, 0);
    EXPECT_TRUE(server_->updates.empty());
}

TEST_F(GamePlayersManagerTest, WithoutAValidOrOfflineClockValidationFails) {
    clock_.valid = false;
    auto manager = Make();
    manager->ValidatePlayer(OnSuccess(), OnFail());
    // Being online is not enough: without a valid clock the validation ends in -1.
    EXPECT_EQ(failures_, std::vector<int64_t>{-1});
    server_->fail = true;
    clock_.valid = true;
    // The same manager can try again after a failure. With the clock valid it now gets as far as
    // the server, whose own code 500 is passed on unchanged.
    manager->ValidatePlayer(OnSuccess(), OnFail());
    EXPECT_EQ(failures_, (std::vector<int64_t>{-1, 500}));
    EXPECT_FALSE(manager->IsPlayerValidated());
}

TEST_F(GamePlayersManagerTest, WithoutTheGameServerTheRecordIsOffline) {
    // With no server to ask, validation still reports success so that the game can go on, but the
    // record stays unvalidated and the update below fails with -1.
    GamePlayersManager manager;  // no server given and no game-server feature
    manager.ValidatePlayer(OnSuccess(), OnFail());
    EXPECT_EQ(successes_, 1);
    EXPECT_FALSE(manager.IsPlayerValidated());
    manager.UpdatePlayer(OnSuccess(), OnFail());
    EXPECT_EQ(failures_, std::vector<int64_t>{-1});
}

}  // namespace
