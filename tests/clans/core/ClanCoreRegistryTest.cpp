/*
 * Checks that a clan core built with default services takes its clock and game server from the
 * feature registry. The fixture fills the registry with a fake clock and a fixed connection, then
 * builds a second service and core beside those of the base fixture. The registry has to be ready
 * before that service is initialised and must stay until it is gone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/DOZA.h"
#include "framework/services/ChronometerFeature.h"
#include "framework/services/GameServerFeature.h"
#include "tests/clans/core/ClanCoreTestSupport.h"
#include "tests/framework/FrameworkFakes.h"

namespace {

using clanstest::Outcome;

// Hands the game-server feature the test's client.
class FixedGameServerService : public IGameServerService {
public:
    // Keeps a plain pointer without owning it; the fixture's game server has to outlive the
    // registry.
    explicit FixedGameServerService(IGameServerConnection* connection) : connection_(connection) {}
    IGameServerConnection* Init(const GameServerConfiguration&, const GameServerParams&) override { return connection_; }

private:
    IGameServerConnection* connection_;
};

// A ClanCore built with the default services, which come from the feature registry.
class ClanCoreSetupRegistry : public clanstest::ClanCoreTest {
protected:
    void SetUp() override {
        clanstest::ClanCoreTest::SetUp();
        // Clears what an earlier test may have left in the global registry.
        DOZA::Reset();
        clock_ = std::make_shared<fakes::FakeTimeModule>();
        clock_->now = 1700000123;
        DOZA::InternalInit(&config_, &root_, [this](const GCConfig&, IAppEvents& events) {
            std::vector<std::unique_ptr<Feature>> list;
            list.push_back(std::make_unique<ChronometerFeature>(ChronometerFeatureConfig{}, &events, clock_));
            list.push_back(std::make_unique<GameServerFeature>(
                GameServerFeatureConfig{}, std::make_shared<FixedGameServerService>(&gameServer)));
            return std::make_unique<FeatureStorage>(std::move(list));
        });
        // Runs before the clan service is built, so the connection is there when the core looks
        // for it.
        DOZA::Features()->GetFeature<GameServerFeature>()->InitProcess({}, nullptr, nullptr);
        registryService_ = std::make_unique<Clans::ClansService>();
        registryCore_ = registryService_->Init(Settings());
    }
    void TearDown() override {
        // The service goes first because its core still uses features that the reset destroys.
        registryService_.reset();
        DOZA::Reset();
        clanstest::ClanCoreTest::TearDown();
    }

    std::shared_ptr<fakes::FakeTimeModule> clock_;
    std::unique_ptr<Clans::ClansService> registryService_;
    ClanCore* registryCore_ = nullptr;

private:
    fakes::ManualRoot root_;
    GCConfig config_;
};

TEST_F(ClanCoreSetupRegistry, TheTrustedClockAndTheGameServerComeFromTheRegistry) {
    EXPECT_EQ(registryCore_->ActualTime(), 1700000123);
    // Moving the clock after Init shows that the core reads it on each call and keeps no copy.
    clock_->now += 5;
    EXPECT_EQ(registryCore_->ActualTime(), 1700000128);
    EXPECT_EQ(registryCore_->GameServer(), &gameServer);

    registryCore_->ConnectWithGame(&game, &analytics);
    Outcome outcome;
    registryCore_->UpdateScore(outcome.Ok(), outcome.Fail());  // not in a clan: only the stamp
    EXPECT_EQ(dynamic_cast<const Clans::State&>(registryCore_->State()).LastUpdateTime(), 1700000128);
    gameServer.nicks = {{"p2", "Two"}};
    std::string nick;
    registryCore_->State().ProfileCache()->GetPlayerAsync(
        "p2", [&](Clans::IPlayerProfile* profile) { nick = profile->Nickname(); }, nullptr);
    EXPECT_EQ(nick, "Two");
    // One lookup for p2 reached the registry's game server.
    EXPECT_EQ(gameServer.asked.size(), 1u);
}

}  // namespace
