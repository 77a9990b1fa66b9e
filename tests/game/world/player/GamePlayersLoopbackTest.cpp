/*
 * Checks the requests GamePlayersManager causes when a player is created, updated, restored,
 * offline or refused. SetUp prepares the server's answers, then the connection, then the feature
 * that hands the connection out, and Make builds a manager that finds it there. Replies take real
 * time, so the tests run frames with short sleeps until a condition holds. Where nothing should be
 * sent, they wait a little and count the requests.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "backend/gameserver/ServerConnection.h"
#include "framework/core/DOZA.h"
#include "framework/services/GameServerFeature.h"
#include "game/core/events/EventManager.h"
#include "game/core/save/GameSave.h"
#include "game/core/state/GameData.h"
#include "game/world/player/GamePlayersManager.h"
#include "tests/fixtures/FakeServer.h"
#include "tests/game/world/player/PlayerRecordTestSupport.h"

namespace {

using namespace Korvel::Delvmar;
using fixtures::Answer;
using Managers::EventManager;
using Json = nlohmann::ordered_json;

// Hands the game-server feature the loopback client.
class LoopbackService : public IGameServerService {
public:
    explicit LoopbackService(IGameServerConnection* connection) : connection_(connection) {}
    // Both arguments are ignored, because SetUp has already opened the connection with its own
    // configuration and address.
    IGameServerConnection* Init(const GameServerConfiguration&, const GameServerParams&) override { return connection_; }

private:
    IGameServerConnection* connection_;
};

// The record goes through the game-server feature's real client to a server on 127.0.0.1.
class GamePlayersLoopbackTest : public playertest::PlayerRecordTest {
protected:
    void SetUp() override {
        PlayerRecordTest::SetUp();
        server_.Always("/gs/player/create", Answer::Envelope({{"player_id", "77"}, {"privk", "pk77"}}));
        server_.Always("/gs/player/update", Answer::Envelope(Json::object()));
        GameServerConfiguration configuration;
        configuration.secret = "LoopbackSecret";
        GameServerParams parameters;
        parameters.server = server_.Url("/gs");
        connection_ = GameServer::ServerConnection::Init(configuration, parameters);
        DOZA::Reset();
        DOZA::InternalInit(&config_, &root_, [this](const GCConfig&, IAppEvents&) {
            std::vector<std::unique_ptr<Feature>> list;
            list.push_back(std::make_unique<GameServerFeature>(GameServerFeatureConfig{},
                                                               std::make_shared<LoopbackService>(connection_)));
            return std::make_unique<FeatureStorage>(std::move(list));
        });
        DOZA::Features()->GetFeature<GameServerFeature>()->InitProcess({}, nullptr, nullptr);
    }
    void TearDown() override {
        // The manager goes first, while the features and the connection it works with still exist.
        // The server is a member of the fixture and outlives them all.
        manager_.reset();
        DOZA::Reset();
        GameServer::ServerConnection::Dispose();
        PlayerRecordTest::TearDown();
    }
    // No server handed in: the manager finds the feature's client, as the app's does.
    GamePlayersManager& Make(bool noInternet) {
        // The flag is captured by value, since the lambda is still in use after Make has returned.
        manager_ = std::make_unique<GamePlayersManager>(nullptr, [noInternet] { return noInternet; });
        connection_->Inject(manager_.get());
        return *manager_;
    }
    bool FramesUntil(const std::function<bool()>& done) {
        // Gives up after 2000 passes, at least 2 s of sleeping, so a lost reply fails the test
        // instead of hanging it. The condition is checked again after each frame, which saves the
        // sleep once it holds.
        for (int i = 0; i < 2000 && !done(); ++i) {
            Frames(1, 1.0 / 60);
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // A few frames for anything sent by mistake to arrive.
    size_t RequestsAfterAWhile() {
        // Twenty sleeps of 2 ms leave a stray request at least 40 ms to reach the server.
        for (int i = 0; i < 20; ++i) {
            Frames(1, 1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return server_.RequestCount();
    }

    fixtures::FakeServer server_;
    GameServer::ServerConnection* connection_ = nullptr;
    std::unique_ptr<GamePlayersManager> manager_;

private:
    fakes::ManualRoot root_;
    GCConfig config_;
};

TEST_F(GamePlayersLoopbackTest, CreateThenEachUpdateCarriesTheIdAndTheRoundedDepth) {
    auto& manager = Make(false);
    manager.ValidatePlayer(OnSuccess(), OnFail());
    ASSERT_TRUE(FramesUntil([&] { return successes_ == 1; }));
    EXPECT_TRUE(manager.IsPlayerValidated());
    EXPECT_EQ(server_.Last().path, "/gs/player/create");
    EXPECT_EQ(manager.Player().Id().value_or(""), "77");

    struct Case {
        double deep;
        const char* score;
    };
    // Ties go to the even neighbour: 1234.5 gives 1234, while 1235.5 and 1236.5 both give 1236.
    // Rounding halves up would send 1235 and 1237 for the first and last.
    for (const Case c : {Case{1234.5, "1234"}, Case{1235.5, "1236"}, Case{1236.5, "1236"}}) {
        const size_t before = server_.RequestCount();
        GameData::deep = c.deep;
        EventManager::NewKmDeepEvent();
        // Waiting for exactly one more request before reading Last() makes sure that the fields
        // belong to this depth and not to the previous one.
        ASSERT_TRUE(FramesUntil([&] { return server_.RequestCount() == before + 1; })) << c.deep;
        const auto request = server_.Last();
        EXPECT_EQ(request.path, "/gs/player/update");
        EXPECT_EQ(request.Field("Player[score]"), c.score) << c.deep;
        EXPECT_EQ(request.Field("Player[player_id]"), "77");
        EXPECT_EQ(request.Field("recalc_id"), "77");
        EXPECT_EQ(request.Field("update_id"), "77");
    }
    const Json list = SavedList();
    ASSERT_TRUE(list.is_array() && list.size() == 3) << list.dump();
    EXPECT_EQ(list[0]["player"]["lp_pid"], "77");
    // One create, three updates and the one caused by SavedList() make 5.
    EXPECT_TRUE(FramesUntil([&] { return server_.RequestCount() == 5; })) << "the save sends the score too";
    EXPECT_EQ(server_.Last().path, "/gs/player/update");
}

TEST_F(GamePlayersLoopbackTest, ARestoredRecordIsValidatedWithoutAsking) {
    // The save is loaded before the manager exists, and the manager then starts out with p-9 as
    // its id.
    Save::SaveCreator::Load(
        Json::parse(R"({"save": [{"playerData": [{"player": {"lp_pid": "p-9"}}, {"rclc_id": ""}]}]})"));
    auto& manager = Make(false);
    manager.ValidatePlayer(OnSuccess(), OnFail());
    // No frame has run since the call, so success has to be reported from inside ValidatePlayer.
    EXPECT_EQ(successes_, 1);
    EXPECT_TRUE(manager.IsPlayerValidated());
    EXPECT_EQ(manager.Player().Id().value_or(""), "p-9");
    EXPECT_EQ(RequestsAfterAWhile(), 0u);
}

TEST_F(GamePlayersLoopbackTest, AnOfflineFirstStartSucceedsSendsNothingAndStillSaves) {
    auto& manager = Make(true);
    manager.ValidatePlayer(OnSuccess(), OnFail());
    EXPECT_EQ(successes_, 1);
    EXPECT_FALSE(manager.IsPlayerValidated());
    manager.UpdatePlayer(OnSuccess(), OnFail());
    manager.UpdatePlayer("nick", "icon", "de", OnSuccess(), OnFail());
    GameData::deep = 2000;
    EventManager::NewKmDeepEvent();
    // One -1 for each UpdatePlayer call. The depth event adds no third entry: without a validated
    // record it passes without a report.
    EXPECT_EQ(failures_, (std::vector<int64_t>{-1, -1}));
    // There is no id yet, so the player entry is left out and the list has two entries instead of
    // three.
    EXPECT_EQ(SavedList(), Json::parse(R"([{"rclc_id": ""}, {"updt_id": ""}])"));
    EXPECT_TRUE(Save::SaveCreator::save().is_object());  // the whole document assembles
    EXPECT_EQ(RequestsAfterAWhile(), 0u);
}

TEST_F(GamePlayersLoopbackTest, AServerRefusalFailsTheValidationAndLeavesTheRecordUnvalidated) {
    // The queued refusal is served ahead of the standing create answer from SetUp.
    server_.Enqueue("/gs/player/create", Answer::Refusal(12, "nope"));
    auto& manager = Make(false);
    manager.ValidatePlayer(OnSuccess(), OnFail());
    ASSERT_TRUE(FramesUntil([&] { return !failures_.empty(); }));
    EXPECT_EQ(successes_, 0);
    EXPECT_FALSE(manager.IsPlayerValidated());
    manager.UpdatePlayer(OnSuccess(), OnFail());
    EXPECT_EQ(failures_.back(), -1);
    // The one request is the refused create. The update was turned down with -1 before it reached
    // the server.
    EXPECT_EQ(RequestsAfterAWhile(), 1u);
}

}  // namespace
