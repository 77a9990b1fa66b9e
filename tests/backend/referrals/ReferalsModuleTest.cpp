/*
 * Checks the referral module end to end over HTTP against a local fake server, with time under the
 * test's control. The fixture's Make() replaces the module singleton with one set up for the test,
 * and LoadList() and Take() start a request and run frames until a success or failure callback has
 * fired. The fake server signs take answers from the fields of the request it received, using the
 * same secret and word as the module. The tests then look at the requests sent, the cached list
 * and link, the invite counter and the last recorded failure.
 */
#include "backend/referrals/ReferalsModule.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/clock/TimeModule.h"
#include "foundation/core/Security.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/services/ChronometerFeature.h"
#include "platform/engine/Log.h"
#include "tests/fixtures/FakeServer.h"
#include "tests/framework/OutsideHarness.h"

namespace {

using fixtures::Answer;
using fixtures::FakeServer;
using fixtures::RecordedRequest;
using Korvel::Utils::Security;
using nlohmann::ordered_json;
using Referals::ReferalsModule;

// Both go to Init. The secret ends the signed text of requests and take answers alike, while the
// word appears only in the text signed for answers.
constexpr const char* kSecret = "ReferralTestSecret";
constexpr const char* kWord = "qwerty";

// Lower case hex, the form the expected request keys are compared in.
std::string Md5(const std::string& text) { return Security::GetMD5Hash(text, Security::MD5Format::lower); }

// Sums the deltas per key, so a test sees how much was counted in total; posted events are
// ignored.
class CountingAnalytics : public IAnalyticsAdapter {
public:
    void PostEvent(const std::string&, const nlohmann::ordered_json&, AdditionalProps) override {}
    void AddUserProfileCounter(const std::string& key, double delta) override { counters[key] += delta; }
    std::map<std::string, double> counters;
};

struct Failure {
    int64_t code = 0;
    std::string message;
};

// Rows leave out different fields to show the defaults: "i1" is complete and not taken, "i2" is
// taken and has no timestamp, "i3" has neither installer nor status. The second click is empty.
const ordered_json kList = ordered_json::parse(R"({
    "rewarded_list": [
        {"installer_id": "f1", "install_timestamp": 100, "installation_id": "i1", "status": false},
        {"installer_id": "f2", "installation_id": "i2", "status": true},
        {"installation_id": "i3"}],
    "clicked_list": [{"click_timestamp": 500}, {}]})");

// The take answer, signed over the request's random key unless `key` is given.
Answer TakeAnswer(const RecordedRequest& request, int count, const ordered_json& rewards,
                  std::optional<std::string> key = std::nullopt, bool upper = false) {
    // The order of the parts is the contract: random key, word, player id, count, secret. Both
    // fields are dereferenced, so the request must carry them. The count signed here must be the
    // one sent as reward_count, or the module refuses the answer.
    std::string signature = key ? *key
                                : Md5(*request.Field("rand_key") + kWord + *request.Field("player_id") +
                                      std::to_string(count) + kSecret);
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    if (upper)
        for (auto& c : signature) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return Answer::Envelope({{"reward_count", count}, {"rewards", rewards}, {"out_key", signature}});
}

class ReferalsTest : public ::testing::Test {
protected:
    // The module is a singleton holding a pointer to this fixture's analytics. A destructor body
    // runs before members are destroyed, so the module is gone before that pointer would dangle.
    ~ReferalsTest() override { ReferalsModule::Dispose(); }

    // Disposes first because Init on a live singleton returns the old module and ignores the new
    // parameters. A reference from an earlier call is therefore dead after this one.
    ReferalsModule& Make(int64_t reloadPeriod) {
        ReferalsModule::Dispose();
        ReferalsParameters parameters = ReferalsParameters::FromJson(
            {{"url", server.Url("/ref")}, {"invite_reward", 50}, {"reload_period", reloadPeriod}});
        auto* module = ReferalsModule::Init(parameters, kSecret, kWord);
        module->OnGameConnected(&analytics);
        return *module;
    }
    // Returns null on failure. It does not clear failure, so one left from an earlier call would
    // end the wait at once; reset it before calling if one may be set. The callback writes to a
    // local, which is why the wait must finish before returning.
    std::shared_ptr<RewardInformation> LoadList(ReferalsModule& module) {
        std::shared_ptr<RewardInformation> list;
        module.LoadRewardInformation(std::string("p1"), [&](std::shared_ptr<RewardInformation> l) { list = l; },
                                     RecordFailure());
        EXPECT_TRUE(framework.FramesUntil([&] { return list != nullptr || failure; }));
        return list;
    }
    // Clears the old failure first, so whatever failure holds afterwards belongs to this call.
    // Null means the take was refused.
    std::shared_ptr<RewardTakeAnswer> Take(ReferalsModule& module, const std::string& installation) {
        std::shared_ptr<RewardTakeAnswer> answer;
        failure.reset();
        module.TakeReward(std::string("p1"), installation, [&](std::shared_ptr<RewardTakeAnswer> a) { answer = a; },
                          RecordFailure());
        EXPECT_TRUE(framework.FramesUntil([&] { return answer != nullptr || failure; }));
        return answer;
    }
    FailBlock RecordFailure() {
        return [this](int64_t code, const std::string& message) { failure = Failure{code, message}; };
    }
    // Reading through operator[] creates a missing entry as 0, so this also works before the first
    // invite is counted. The key must match the module's text exactly.
    double Invited() { return analytics.counters["Приглашенные друзья"]; }

    // Set by the lambda handed to framework. It stands before framework so that its own null
    // initialiser cannot run later and wipe the pointer. The fake itself is owned by the shared
    // pointer given to the feature.
    fakes::FakeTimeModule* clock = nullptr;
    ChronometerFeatureConfig clockConfig;
    outside::Framework framework{[this](outside::FeatureList& list, IAppEvents& events) {
        auto fake = std::make_shared<fakes::FakeTimeModule>();
        clock = fake.get();
        list.push_back(std::make_unique<ChronometerFeature>(clockConfig, &events, fake));
    }};
    FakeServer server;
    CountingAnalytics analytics;
    // Empty means no failure was reported, which a code of 0 could not express.
    std::optional<Failure> failure;
};

TEST_F(ReferalsTest, TheRewardIsPaidPerInviteAndNeverNegative) {
    auto& module = Make(0);
    EXPECT_EQ(module.InviteReward(), 50);
    // 2 invites at 50 each make 100; a negative count is held at 0.
    EXPECT_EQ(module.CalculateReward(2), 100);
    EXPECT_EQ(module.CalculateReward(-1), 0);
    engine::LogCapture log;
    // A second Init hands back the existing module and logs a line. The empty parameters are
    // dropped, so the reward is still 50 below.
    EXPECT_EQ(ReferalsModule::Init(ReferalsParameters{}, "", ""), &module);
    EXPECT_TRUE(log.Contains("ReferalsModule: 'ReferalsModule.Init' called twice."));
    EXPECT_EQ(module.InviteReward(), 50);
}

TEST_F(ReferalsTest, TheListIsReusedForTheReloadPeriodOfTrustedTime) {
    server.Always("/ref/player/get-reward-list", Answer::Envelope(kList));
    // A period of 0 turns reuse off, so the same steps give one more request than with 60.
    for (int64_t period : {60, 0}) {
        auto& module = Make(period);
        // The server is shared by both rounds, so requests are counted from here.
        const size_t before = server.RequestCount();
        auto first = LoadList(module);
        ASSERT_NE(first, nullptr);
        clock->now += 10;
        auto second = LoadList(module);
        EXPECT_EQ(server.RequestCount() - before, period == 60 ? 1u : 2u) << period;
        EXPECT_EQ(first == second, period == 60) << period;  // the same object while cached
        // 10 + 50 reaches the period exactly, and that is already enough to reload: age 60 with
        // period 60 is expired. The earlier reuse at 10 seconds did not restart the period.
        clock->now += 50;  // 60 trusted seconds after the first answer
        // second still holds the old object, so a new list cannot land on the same address and the
        // pointer comparison is reliable.
        EXPECT_NE(LoadList(module), second) << period;
        EXPECT_EQ(server.RequestCount() - before, period == 60 ? 2u : 3u) << period;
    }
    const auto request = server.Last();
    EXPECT_EQ(request.FormKeys(), (std::vector<std::string>{"player_id", "rand_key", "key"}));
    EXPECT_EQ(request.Field("key"), Md5(*request.Field("rand_key") + "p1" + kSecret));

    auto list = ReferalsModule::Instance()->CachedRewardInformation();
    ASSERT_EQ(list->rewardedItems().Count(), 3);
    // "i1" and "i3" count: a row without a status is treated as not taken.
    EXPECT_EQ(list->NotTakenCount(), 2);
    EXPECT_EQ(list->rewardedItems()[1]->InstallTimestamp(), 0);
    // A missing installer stays absent, while missing timestamps read as 0.
    EXPECT_EQ(list->rewardedItems()[2]->InstallerId(), std::nullopt);
    EXPECT_EQ(list->clickTimestamps()[0], 500);
    EXPECT_EQ(list->clickTimestamps()[1], 0);
}

// A plain TEST, because the fixture always adds the chronometer feature and this case needs it
// absent. Time then comes from the device source set below.
TEST(ReferalsClock, WithoutTheChronometerFeatureTheClocksActualTimeTimesTheReload) {
    int64_t device = 1'700'000'000;
    // Captures a local by reference, so the source has to be cleared before the test ends.
    TimeModule::SetDeviceUtcSource([&] { return device; });
    outside::Framework framework{[](outside::FeatureList&, IAppEvents&) {}};
    ASSERT_EQ(FeatureStorageUtils::Get<ChronometerFeature>(), nullptr);
    FakeServer server;
    server.Always("/ref/player/get-reward-list", Answer::Envelope(kList));
    CountingAnalytics analytics;
    auto* module = ReferalsModule::Init(
        ReferalsParameters::FromJson({{"url", server.Url("/ref")}, {"invite_reward", 50}, {"reload_period", 60}}),
        kSecret, kWord);
    module->OnGameConnected(&analytics);
    auto load = [&] {
        std::shared_ptr<RewardInformation> list;
        bool failed = false;
        module->LoadRewardInformation(std::string("p1"), [&](std::shared_ptr<RewardInformation> l) { list = l; },
                                      [&](int64_t, const std::string&) { failed = true; });
        EXPECT_TRUE(framework.FramesUntil([&] { return list != nullptr || failed; }));
        return list;
    };
    ASSERT_NE(load(), nullptr);
    // At 59 seconds the list is still reused and the count stays 1; one more second reaches 60 and
    // brings the second request.
    device += 59;
    ASSERT_NE(load(), nullptr);
    EXPECT_EQ(server.RequestCount(), 1u);
    device += 1;
    ASSERT_NE(load(), nullptr);
    EXPECT_EQ(server.RequestCount(), 2u);
    // Done while analytics and framework still exist, as this test has no fixture destructor to do
    // it.
    ReferalsModule::Dispose();
    TimeModule::SetDeviceUtcSource(nullptr);
}

TEST_F(ReferalsTest, ATakeChecksTheAnswersSignatureAndUpdatesTheCachedList) {
    auto& module = Make(600);
    server.Always("/ref/player/get-reward-list", Answer::Envelope(kList));
    auto list = LoadList(module);
    ASSERT_NE(list, nullptr);
    const ordered_json taken = ordered_json::parse(R"([{"installation_id": "i1", "status": true, "install_timestamp": 0}])");

    // A wrong signature: refused, nothing changes.
    server.Handle("/ref/player/take-reward-for-list",
                  [&](const RecordedRequest& r) { return TakeAnswer(r, 1, taken, Md5("forged")); });
    EXPECT_EQ(Take(module, "i1"), nullptr);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->code, -1);
    EXPECT_EQ(failure->message, "Parse server answer error");
    // The same list object is watched through the whole test, so a refused answer must leave it
    // untouched, and an accepted one must change it in place.
    EXPECT_EQ(list->NotTakenCount(), 2);
    EXPECT_EQ(Invited(), 0);
    auto request = server.Last();
    EXPECT_EQ(request.FormKeys(), (std::vector<std::string>{"player_id", "ids[0]", "rand_key", "key"}));
    // For a take the installation id is signed before the player id; the list request has only the
    // player id in that place.
    EXPECT_EQ(request.Field("key"), Md5(*request.Field("rand_key") + "i1" + "p1" + kSecret));

    // Signed in upper case: accepted; the item is taken without a new list.
    server.Handle("/ref/player/take-reward-for-list",
                  [&](const RecordedRequest& r) { return TakeAnswer(r, 1, taken, std::nullopt, true); });
    auto answer = Take(module, "i1");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->rewardCount, 1);
    EXPECT_EQ(list->NotTakenCount(), 1);
    EXPECT_TRUE(list->rewardedItems()[0]->RewardTaken());
    EXPECT_EQ(list->rewardedItems()[0]->InstallTimestamp(), 100);  // 0 does not replace it
    EXPECT_EQ(Invited(), 1);

    // A count of 0: a success that changes no item but still counts the invite.
    const ordered_json other = ordered_json::parse(R"([{"installation_id": "i3", "status": true}])");
    server.Handle("/ref/player/take-reward-for-list", [&](const RecordedRequest& r) { return TakeAnswer(r, 0, other); });
    ASSERT_NE(Take(module, "i3"), nullptr);
    EXPECT_FALSE(list->rewardedItems()[2]->RewardTaken());
    EXPECT_EQ(list->NotTakenCount(), 1);
    EXPECT_EQ(Invited(), 2);
    EXPECT_EQ(server.Requests().front().path, "/ref/player/get-reward-list");
    // One list request and three takes: the changes seen in the list came from the take answers,
    // not from a reload.
    EXPECT_EQ(server.RequestCount(), 4u);

    // A player id that looks like a placeholder is signed as it is.
    server.Handle("/ref/player/take-reward-for-list", [&](const RecordedRequest& r) { return TakeAnswer(r, 2, other); });
    std::shared_ptr<RewardTakeAnswer> odd;
    // If the signed text were built by filling in placeholders, "{0}" would be replaced and the
    // signature would no longer match the id the server received.
    module.TakeReward(std::string("p{0}"), std::string("i3"), [&](std::shared_ptr<RewardTakeAnswer> a) { odd = a; },
                      RecordFailure());
    ASSERT_TRUE(framework.FramesUntil([&] { return odd != nullptr; }));
    EXPECT_EQ(odd->rewardCount, 2);
}

TEST_F(ReferalsTest, TheLinkIsCachedOnlyWhenTheAnswerHasOne) {
    auto& module = Make(0);
    // Queued answers are served in turn: the first has no link, the second has one.
    server.Enqueue("/ref/player/get-link", Answer::Envelope(ordered_json::object()));
    server.Enqueue("/ref/player/get-link", Answer::Envelope({{"link", "https://x.test/i/p1"}}));
    std::vector<std::string> links;
    auto load = [&] {
        // Waits for the number of callbacks to grow, not for a link, since an answer without one
        // still calls back with an empty text.
        const size_t before = links.size();
        module.LoadLink(std::string("p1"), [&](std::string link) { links.push_back(link); }, RecordFailure());
        EXPECT_TRUE(framework.FramesUntil([&] { return links.size() > before; }));
    };
    load();
    EXPECT_EQ(links.back(), "");
    EXPECT_FALSE(module.HasConnectionLink());
    // Reaches the server again because the empty result was not cached.
    load();
    EXPECT_EQ(links.back(), "https://x.test/i/p1");
    EXPECT_TRUE(module.HasConnectionLink());
    load();  // from the cache
    EXPECT_EQ(server.RequestCount(), 2u);
    const auto request = server.Last();
    EXPECT_EQ(request.method, "GET");
    ASSERT_EQ(request.queryFields.size(), 1u);
    EXPECT_EQ(request.queryFields[0], (std::pair<std::string, std::string>{"player_id", "p1"}));
}

TEST_F(ReferalsTest, MissingArgumentsAndServerFailuresReachTheFailureCallback) {
    auto& module = Make(0);
    // The first three rows go through the module and the last two straight to its connection,
    // which makes its own check and words the message differently.
    const struct {
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {[&] { module.LoadLink(std::nullopt, nullptr, RecordFailure()); }, "Incorrect PlayerId"},
        {[&] { module.LoadRewardInformation(std::string(), nullptr, RecordFailure()); }, "Incorrect PlayerId"},
        {[&] { module.TakeReward(std::string("p1"), std::nullopt, nullptr, RecordFailure()); }, "Incorrect incoming data"},
        {[&] { module.Connection()->GetLink(std::nullopt, nullptr, RecordFailure()); }, "Player Id is not valid"},
        {[&] { module.Connection()->TakeReward(std::nullopt, std::string("i"), nullptr, RecordFailure()); },
         "Incoming data is not valid"},
    };
    for (const auto& c : cases) {
        failure.reset();
        c.call();
        // Checked without running a frame: bad arguments are reported during the call itself, and
        // the request count below confirms that nothing was sent.
        ASSERT_TRUE(failure.has_value()) << c.message;
        EXPECT_EQ(failure->code, -1);
        EXPECT_EQ(failure->message, c.message);
    }
    EXPECT_EQ(server.RequestCount(), 0u);

    server.Always("/ref/player/get-reward-list", Answer::Refusal(3, "no such player"));
    // The loop leaves its last failure behind, and LoadList would take it for the answer and stop
    // waiting at once.
    failure.reset();
    EXPECT_EQ(LoadList(module), nullptr);
    // The server's own code and text pass through unchanged, unlike the -1 used for local
    // refusals.
    EXPECT_EQ(failure->code, 3);
    EXPECT_EQ(failure->message, "no such player");
    EXPECT_EQ(module.CachedRewardInformation(), nullptr);
}

}  // namespace
