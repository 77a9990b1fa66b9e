#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "clans/core/ClanCore.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "tests/fixtures/ClansServerFake.h"
#include "tests/fixtures/NetworkFrames.h"

namespace clanstest {

using namespace std::chrono_literals;

// The game as the clans see it: scripted identity and score, and the answers of its player
// record and wallet, given at once or held until the test releases them.
class FakeGameAdapter : public IGameAdapter {
public:
    std::optional<std::string> id = "p1";
    // The requests are signed with this key, so it has to be the one the server fake expects.
    std::string key = fixtures::ClansServerFake::kPlayerKey;
    std::string icon;
    // Arrives in a score update as "1234".
    double score = 1234;
    std::string country = "de";
    // Lowered by SpendHardCurrency alone; preparing and adding only leave a record.
    double money = 1000;
    // Empty: success; otherwise the failure passed on.
    std::optional<std::pair<int64_t, std::string>> registerFails, updateFails, prepareFails;

    // One record type for all kinds of call. Fields a kind does not use keep their defaults or an
    // empty text, so a place of -1 means that nothing was spent by this call.
    struct Call {
        std::string what, nickname, icon, country;
        double amount = 0;
        int place = -1;
    };
    // Kept in the order the core made the calls, which is what tests compare through What().
    std::vector<Call> calls;

    nlohmann::ordered_json GenerateAdditionalScoreData() override { return nlohmann::ordered_json::object(); }
    nlohmann::ordered_json GenerateAdditionalDataForCreateClan() override { return nlohmann::ordered_json::object(); }
    std::vector<GameResource> CreateResourceList() override { return {}; }
    // Never calls back, so an operation that waits for this information gets no answer from the
    // fake.
    void GetInGameResourceDependInfo(int, int64_t, int, std::function<void(const ResourceDependInfo&)>) override {}
    // A plain game has no resources to share: nothing is available, spent or taken in.
    // ResourceGameAdapter replaces these answers.
    bool IsAvailableResource(const GameResource&) override { return false; }
    bool IsAvailableResource(int, int64_t) override { return false; }
    double GetRequestingAmountOfResources(const GameResource&) override { return 0; }
    bool CanSpendResource(int, int64_t, double) override { return false; }
    bool AddResource(int, int64_t, double) override { return false; }
    bool SpendResource(int, int64_t, double) override { return false; }
    std::optional<std::string> PlayerId() const override { return id; }
    std::string Icon() const override { return icon; }
    std::string Nickname() const override { return "Digger"; }
    std::string Country() const override { return country; }
    std::string ConfigVersion() const override { return "1"; }
    std::string PlayerKey() const override { return key; }
    // std::to_string writes a double with six decimals, so 1000 becomes "1000.000000".
    std::string CurrencyAmount() const override { return std::to_string(money); }
    int64_t StartGameDate() const override { return 1700000000; }
    double Score() const override { return score; }
    double WeeklyScore() const override { return 7; }
    std::string SubscriptionId() const override { return ""; }
    double CoinsPerSecond() const override { return 0; }
    void RegisterPlayer(const std::string& n, const std::string& i, const std::string& c, GameSuccess ok,
                        GameFail fail) override {
        // Recorded before the answer is given, so a callback that looks at the calls already finds
        // this one. The answer comes before the method returns, and the caller needs no frames for
        // it.
        calls.push_back({"register", n, i, c});
        Answer(registerFails, ok, fail);
    }
    void UpdatePlayer(const std::string& n, const std::string& i, const std::string& c, GameSuccess ok,
                      GameFail fail) override {
        calls.push_back({"update", n, i, c});
        Answer(updateFails, ok, fail);
    }
    // Takes no money. A profile update that fails after this step therefore leaves the wallet as
    // it was.
    void PrepareForSpendHardCurrency(double amount, GameSuccess ok, GameFail fail) override {
        calls.push_back({"prepare", "", "", "", amount});
        Answer(prepareFails, ok, fail);
    }
    void AddHardCurrency(double amount) override { calls.push_back({"add", "", "", "", amount}); }
    void SpendHardCurrency(double amount, PlaceOfSpendResources place) override {
        calls.push_back({"spend", "", "", "", amount, static_cast<int>(place)});
        // There is no check against the balance: spending 200 of 1000 leaves 800, and a larger
        // amount would go below zero.
        money -= amount;
    }
    bool AddSoftCurrency(double) override { return false; }
    std::string AmountToPrettyString(double amount) override { return std::to_string(amount); }

    std::vector<std::string> What() const {
        std::vector<std::string> result;
        for (const auto& c : calls) result.push_back(c.what);
        return result;
    }

private:
    // Calls exactly one of the two, depending on whether a failure is set. The setting stays until
    // the test resets it, so it applies to later calls as well.
    static void Answer(const std::optional<std::pair<int64_t, std::string>>& fails, const GameSuccess& ok,
                       const GameFail& fail) {
        if (fails) DelegateUtils::SafeInvoke(fail, fails->first, fails->second);
        else DelegateUtils::SafeInvoke(ok);
    }
};

// A game with shareable resources: stocks per (type, id), an income and a soft-currency wallet.
// The listed resources that have a stock are available.
class ResourceGameAdapter : public FakeGameAdapter {
public:
    using Key = std::pair<int, int64_t>;
    // Listing a resource does not give it a stock; the two are filled separately.
    std::vector<GameResource> resources;
    std::map<Key, double> stocks;
    double requestingAmount = 100;
    double coinsPerSecond = 0;
    double soft = 0;
    bool acceptsSoft = true;
    bool acceptsResources = true;  // incoming donations
    // Hold only what went through; refused amounts are not recorded.
    std::vector<std::pair<Key, double>> spent, added;

    std::vector<GameResource> CreateResourceList() override { return resources; }
    bool IsAvailableResource(const GameResource& r) override { return IsAvailableResource(r.resourceType, r.resourceId); }
    // The entry counts, not its amount: a resource spent down to 0 stays available, though
    // CanSpendResource then refuses any positive amount.
    bool IsAvailableResource(int type, int64_t id) override { return stocks.count({type, id}) > 0; }
    double GetRequestingAmountOfResources(const GameResource&) override { return requestingAmount; }
    bool CanSpendResource(int type, int64_t id, double amount) override {
        auto it = stocks.find({type, id});
        return it != stocks.end() && it->second >= amount;
    }
    bool refusesSpending = false;  // says it can spend, then does not
    bool SpendResource(int type, int64_t id, double amount) override {
        // Tested before anything changes, so a refusal leaves both stock and record alone. With a
        // stock of 10, spending 4 leaves 6 and a following 7 is refused.
        if (refusesSpending || !CanSpendResource(type, id, amount)) return false;
        stocks[{type, id}] -= amount;
        spent.push_back({{type, id}, amount});
        return true;
    }
    bool AddResource(int type, int64_t id, double value) override {
        if (!acceptsResources) return false;
        // The map creates a missing stock at 0 first, so an incoming donation also makes an
        // unknown resource available from then on.
        stocks[{type, id}] += value;
        added.push_back({{type, id}, value});
        return true;
    }
    double CoinsPerSecond() const override { return coinsPerSecond; }
    bool AddSoftCurrency(double amount) override {
        // A refused amount is dropped and reported as false, which lets the core see that the
        // coins did not arrive.
        if (acceptsSoft) soft += amount;
        return acceptsSoft;
    }
};

// Records every save request, with what the clans would write at that moment.
class RecordingSaveProvider : public ISaveProvider {
public:
    struct Call {
        std::optional<std::string> externalState;
        bool enableSaveToExternal = false;
        nlohmann::ordered_json snapshot;
    };
    std::vector<Call> calls;
    // Set by the test and run inside Save(), so each record keeps the state of that moment and
    // later changes do not reach it. Left empty, it gives a null JSON value.
    std::function<nlohmann::ordered_json()> snapshot;

    bool IsFirstLaunch() const override { return false; }
    void SetSaveable(ISaveable*) override {}
    const Features::Save::SaveData* GetSaveDataByKey(const std::optional<std::string>&) const override { return nullptr; }
    void Save(const std::optional<std::string>& externalState, bool enableSaveToExternal) override {
        calls.push_back({externalState, enableSaveToExternal, snapshot ? snapshot() : nlohmann::ordered_json()});
    }
};

// A game-server record.
class FakePlayer : public IPlayer {
public:
    // Only the id, nickname, score and subscription can be chosen; the remaining values are fixed,
    // so they can be recognised when they turn up in a profile.
    FakePlayer(std::string id, std::string nick, double score = 0, std::optional<std::string> subscription = std::nullopt)
        : id_(std::move(id)), nick_(std::move(nick)), score_(score), subscription_(std::move(subscription)) {}
    std::optional<std::string> Id() const override { return id_; }
    std::optional<std::string> Nick() const override { return nick_; }
    std::optional<std::string> Country() const override { return "fr"; }
    std::optional<std::string> Icon() const override { return std::string(R"({"t":0,"id":3})"); }
    double Score() const override { return score_; }
    int64_t RegisterDate() const override { return 1600000000; }
    double WeeklyScore() const override { return 1; }
    std::optional<std::string> SubscriptionId() const override { return subscription_; }

private:
    std::string id_, nick_;
    double score_;
    std::optional<std::string> subscription_;
};

// The game server: answers at once from its records (unknown ids are left out), or fails;
// records every id list it was asked for.
class FakeGameServer : public IGameServerConnection {
public:
    // Decides who exists: an id without an entry here is unknown, even if it has a subscription
    // below.
    std::map<std::string, std::string> nicks;  // id -> nickname
    std::map<std::string, std::string> subscriptions;  // id -> subscription id
    // While set, both lookups fail with this code and message. The question is recorded before
    // that, so failed lookups are in the list too.
    std::optional<std::pair<int64_t, std::string>> fails;
    std::vector<std::vector<std::string>> asked;

    void Inject(PlayersManager*) override {}
    void GetPlayerById(const std::optional<std::string>& playerId, Block<std::shared_ptr<IPlayer>> onSuccess,
                       FailBlock onFail, const std::optional<std::string>&) override {
        // A missing id is recorded and looked up as an empty text. An unknown player is no failure
        // here: success is called with a null pointer.
        asked.push_back({playerId.value_or("")});
        if (fails) return DelegateUtils::SafeInvoke(onFail, fails->first, fails->second);
        auto found = Find(playerId.value_or(""));
        onSuccess(found);
    }
    void GetPlayersByIds(const std::vector<std::string>& ids, Block<PlayerList> onSuccess, FailBlock onFail,
                         const std::optional<std::string>&) override {
        asked.push_back(ids);
        if (fails) return DelegateUtils::SafeInvoke(onFail, fails->first, fails->second);
        // Keeps the order of the ids asked for. Asked for "p2", "x" and "p3" with no entry for
        // "x", it succeeds with two players, so the caller cannot match the list to the ids by
        // position.
        PlayerList list;
        for (const auto& id : ids)
            if (auto p = Find(id)) list.push_back(p);
        onSuccess(list);
    }

private:
    std::shared_ptr<IPlayer> Find(const std::string& id) const {
        auto it = nicks.find(id);
        if (it == nicks.end()) return nullptr;
        auto subscription = subscriptions.find(id);
        // A new object for each lookup with a score of 0, so two answers for one id share nothing.
        return std::make_shared<FakePlayer>(id, it->second, 0,
                                            subscription != subscriptions.end() ? std::optional(subscription->second) : std::nullopt);
    }
};

class RecordingAnalytics : public IAnalyticsAdapter {
public:
    std::vector<std::string> events;
    std::vector<nlohmann::ordered_json> data;  // the data of each posted event
    void PostEvent(const std::string& name, const nlohmann::ordered_json& eventData, AdditionalProps) override {
        events.push_back(name);
        data.push_back(eventData);
    }
    // Adds to the events but not to the data, so after a counter the two lists no longer line up
    // by index.
    void AddUserProfileCounter(const std::string& key, double) override { events.push_back("counter " + key); }
};

// What one operation reported.
struct Outcome {
    // Counted rather than flagged, so that a callback called twice can be seen.
    int successes = 0;
    int failures = 0;
    int64_t code = 0;
    std::string message;
    // The returned functions write to this very object, so it has to stay alive and in place until
    // the operation has reported.
    Block<> Ok() {
        return [this] { ++successes; };
    }
    FailBlock Fail() {
        return [this](int64_t c, const std::string& m) {
            ++failures;
            // A later failure overwrites code and message; only the count tells that there was
            // more than one.
            code = c;
            message = m;
        };
    }
    int Count() const { return successes + failures; }
};

// An engine, the clans server fake, a scripted clock, the fake game, game server and analytics,
// and the one ClanCore made through the clans service.
class ClanCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep test processes running side by side out of each other's
        // folders. A restart within one test gets the same path again, after TearDown has emptied
        // it.
        dir_ = std::filesystem::temp_directory_path() /
               ("delvmar_clancore_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        engine::EngineOptions options;
        options.dataDir = dir_ / "data";
        options.cacheDir = dir_ / "cache";
        engine_ = std::make_unique<engine::Engine>(options);
        Clans::ClanCoreServices services;
        // Reads the field on each call, so "now += 59" reaches the running core at once.
        services.actualTime = [this] { return now; };
        services.gameServer = [this]() -> IGameServerConnection* { return gameServerPresent ? &gameServer : nullptr; };
        services.referals = [this] { return referals; };
        services.saveProvider = [this] { return saveProvider; };
        service_ = std::make_unique<Clans::ClansService>(services);
        // The engine is made before this, as the core works on it. Settings() calls the virtual
        // Params(), so the values of a derived fixture are in place when the core is made.
        core = service_->Init(Settings());
    }

    void TearDown() override {
        // The core goes first while its engine still exists, and the folder last, when nothing
        // writes to it any more. The core pointer must not be used again until the next SetUp.
        service_.reset();
        engine_.reset();
        std::filesystem::remove_all(dir_);
    }

    // The two delays are in the units of the scripted clock: 300 for ordinary score updates and 60
    // for important ones.
    virtual Clans::ClanParams Params() const {
        Clans::ClanParams parameters;
        parameters.updatePlayerCost = 200;
        parameters.updateRequestDelay = 300;
        parameters.updateRequestImportantDelay = 60;
        return parameters;
    }

    Clans::ClanFullSettings Settings() const {
        auto configuration = std::make_shared<Clans::ClansConfiguration>();
        configuration->secret = fixtures::ClansServerFake::kSecret;
        configuration->serverApiVersion = fixtures::ClansServerFake::kApiVersion;
        configuration->clanEvents.battleEventEnabled = battleEventsEnabled;
        Clans::ClanParams parameters = Params();
        // Set after Params(), so a derived fixture that builds its own parameters still ends up at
        // the fake and not at some other address.
        parameters.server = fake.Address();
        return Clans::ClanFullSettings(configuration, parameters, std::nullopt, std::nullopt, std::nullopt, {});
    }

    void Connect(bool registered) {
        // Has to come before the connection: that is when a registered player gets validated, so
        // his answers must be scripted by then.
        if (registered) core->InitState({{"rgstrd", true}});
        core->ConnectWithGame(&game, &analytics);
    }

    // Returns false when the limit runs out first; tests that cannot go on without the result
    // assert it.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
        return fixtures::RunFramesUntil(*engine_, done, limit);
    }
    // Frames for a while, so a late request or a second callback would show.
    void Settle(std::chrono::milliseconds time = 80ms) {
        // The condition never holds, so the full time is used even when nothing happens. Keep it
        // longer than any delayed answer the test wants to have seen.
        RunUntil([] { return false; }, time);
    }
    std::vector<std::string> Paths() const {
        std::vector<std::string> result;
        for (const auto& r : fake.Requests()) result.push_back(r.path);
        return result;
    }
    // The paths sent without those of one command (the donations check rides along with validations).
    std::vector<std::string> PathsBesides(const std::string& path) const {
        std::vector<std::string> result = Paths();
        std::erase(result, path);
        return result;
    }
    static constexpr const char* kDonationsCheck = "/clan-user/check-resource";
    const Clans::IState& State() const { return core->State(); }
    // The tests set up the state the way the facade's operations leave it.
    Clans::State& WritableState() const {
        // The cast by reference throws std::bad_cast if the core should hold another kind of
        // state, instead of giving a null to work on.
        return const_cast<Clans::State&>(dynamic_cast<const Clans::State&>(core->State()));
    }

    // Moves only when a test moves it. Running frames takes real time but lets none of the score
    // delays pass.
    int64_t now = 1000000;
    bool battleEventsEnabled = false;  // read when the core is made
    bool gameServerPresent = true;
    // Null unless a test sets them before the core asks; the functions given to the service hand
    // over whatever is here at that moment.
    IReferalsModule* referals = nullptr;
    ISaveProvider* saveProvider = nullptr;
    FakeGameAdapter game;
    FakeGameServer gameServer;
    RecordingAnalytics analytics;
    fixtures::ClansServerFake fake;
    // Owned by the service and replaced on each SetUp, so a test that restarts must not keep an
    // old copy.
    ClanCore* core = nullptr;

private:
    std::filesystem::path dir_;
    std::unique_ptr<engine::Engine> engine_;
    // Declared last and so destroyed first, before the engine and before the fakes above that the
    // core points to.
    std::unique_ptr<Clans::ClansService> service_;
};

}  // namespace clanstest
