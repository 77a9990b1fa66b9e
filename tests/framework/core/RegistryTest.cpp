/*
 * Checks how FeatureStorage starts its features one after another, how a single Feature guards its
 * own initialisation, and how the static DOZA entry point waits for caches before the features
 * start. Time is driven by hand: work put off to a later frame runs when the test calls
 * ManualRoot::Frame(), so the expectations between two calls pin each step to its frame. The test
 * features report when the test tells them to, or by themselves with autoSucceed set. DOZA keeps
 * static state, so the tests that use it call DOZA::Reset() before they begin.
 */
#include <gtest/gtest.h>

#include "framework/core/DOZA.h"
#include "framework/core/FeatureStorage.h"
#include "framework/core/ICoreSaveable.h"
#include "platform/engine/Log.h"
#include "tests/framework/FrameworkFakes.h"

namespace {

using fakes::ManualRoot;
using fakes::ScriptedFeature;

// Two features handed over to one storage, with a and b as borrowed pointers that are valid as
// long as storage lives. trace is declared before storage, so it is destroyed after the features
// that were given its address.
struct Registry {
    std::vector<std::string> trace;
    ScriptedFeature* a = nullptr;
    ScriptedFeature* b = nullptr;
    std::unique_ptr<FeatureStorage> storage;
    Registry() {
        auto first = std::make_unique<ScriptedFeature>(1, "A Feature", &trace);
        auto second = std::make_unique<ScriptedFeature>(2, "B Feature", &trace);
        // The raw pointers have to be taken before the moves below, which leave first and second
        // null.
        a = first.get();
        b = second.get();
        std::vector<std::unique_ptr<Feature>> list;
        list.push_back(std::move(first));
        list.push_back(std::move(second));
        storage = std::make_unique<FeatureStorage>(std::move(list));
    }
};

TEST(FeatureStorage, EachFeatureStartsOneFrameAfterThePreviousReportedSuccess) {
    engine::LogCapture log;
    Registry r;
    ManualRoot root;
    int done = 0;
    r.storage->Initialize({}, [&] { ++done; }, nullptr, &root);
    EXPECT_EQ(r.a->starts, 0);  // nothing in the calling frame
    root.Frame();
    EXPECT_EQ(r.a->starts, 1);
    root.Frame();  // a has not reported: b waits
    EXPECT_EQ(r.b->starts, 0);
    r.a->Succeed();
    EXPECT_EQ(r.b->starts, 0);
    root.Frame();
    EXPECT_EQ(r.b->starts, 1);
    // The last success is handled like the earlier one: nothing is reported in the frame of
    // Succeed(), and done reaches 1 only with the next Frame().
    r.b->Succeed();
    EXPECT_EQ(done, 0);
    root.Frame();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(r.storage->InitState(), InitializeState::Initialized);
    EXPECT_EQ(log.Count("A Feature: Initialized"), 1u);

    // Ignored once initialised: reports nothing.
    r.storage->Initialize({}, [&] { ++done; }, nullptr, &root);
    root.Frame();
    EXPECT_EQ(done, 1);
}

TEST(FeatureStorage, FailureStopsTheChainAndARerunSkipsInitialisedFeatures) {
    engine::LogCapture log;
    Registry r;
    ManualRoot root;
    std::vector<std::pair<int64_t, std::string>> failures;
    int done = 0;
    // Both runs share done and failures, so the counts at the end cover the whole test.
    auto run = [&] {
        r.storage->Initialize({}, [&] { ++done; },
                              [&](int64_t code, const std::string& m) {
                                  // Checked inside the callback: the storage must have left its
                                  // initialising state before the failure handler runs, not after
                                  // it.
                                  EXPECT_EQ(r.storage->InitState(), InitializeState::NotInitialized);
                                  failures.emplace_back(code, m);
                              },
                              &root);
    };
    run();
    root.Frame();
    r.a->Succeed();
    root.Frame();
    // Unlike a success, a failure arrives inside the call; the expectations below hold without
    // another Frame().
    r.b->Fail(3, "B Feature: ServerNotAvailable");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].first, 3);
    EXPECT_EQ(r.b->InitState(), InitializeState::NotInitialized);

    run();
    root.Frame();  // a answers at once, b starts in the next frame
    // The rerun does not start a again, so its count stays at 1, while b, which failed, goes from
    // 1 to 2.
    EXPECT_EQ(r.a->starts, 1);
    root.Frame();
    EXPECT_EQ(r.b->starts, 2);
    r.b->Succeed();
    root.Frame();
    EXPECT_EQ(done, 1);
    // The skipped feature is not logged a second time either.
    EXPECT_EQ(log.Count("A Feature: Initialized"), 1u);
    EXPECT_EQ(log.Count("B Feature: Not initialized"), 1u);
}

// Keeps its callbacks, so a test can report more than once and late.
class ChattyFeature : public Feature {
public:
    explicit ChattyFeature(std::string name) : Feature(1, std::move(name)) {}
    // Each start overwrites the stored callbacks, so a test that needs those of an earlier run has
    // to copy them first.
    void InitProcess(const FeaturesInitData&, FeatureSuccess onSuccess, FeatureFail onFail) override {
        ++starts;
        success = std::move(onSuccess);
        fail = std::move(onFail);
    }
    // Calls Initialized() before the callback, so the receiver runs after that step. Calling
    // success directly, as the test below does, reports without it.
    void Succeed() {
        Initialized();
        success();
    }
    void Fail(int64_t code) {
        NotInitialized();
        fail(code, "down");
    }
    int starts = 0;
    FeatureSuccess success;
    FeatureFail fail;
};

// Each start of a feature may be answered once. Further answers, answers from a run that is over
// and answers after the end of the chain must not move the chain on or count as failures.
TEST(FeatureStorage, ASecondOrLateReportOfAFeatureIsIgnored) {
    auto first = std::make_unique<ChattyFeature>("A Feature");
    auto second = std::make_unique<ChattyFeature>("B Feature");
    auto third = std::make_unique<ChattyFeature>("C Feature");
    ChattyFeature* a = first.get();
    ChattyFeature* b = second.get();
    ChattyFeature* c = third.get();
    std::vector<std::unique_ptr<Feature>> list;
    list.push_back(std::move(first));
    list.push_back(std::move(second));
    list.push_back(std::move(third));
    FeatureStorage storage(std::move(list));
    ManualRoot root;
    int done = 0;
    int failures = 0;
    auto run = [&] { storage.Initialize({}, [&] { ++done; }, [&](int64_t, const std::string&) { ++failures; }, &root); };
    run();
    root.Frame();
    a->Succeed();
    // Both calls come in the same frame as the valid report and before b has started. Taken
    // seriously, they would start b twice or fail the run.
    a->success();  // a second report
    a->fail(1, "late");
    // One frame starts b; the second gives a wrongly accepted report time to show, as another
    // start of b or a start of c.
    root.Frame();
    root.Frame();
    EXPECT_EQ(b->starts, 1);  // started once, not twice
    EXPECT_EQ(c->starts, 0);
    EXPECT_EQ(failures, 0);

    // Copied now, because the second start of b replaces both members.
    auto firstRunSuccess = b->success;
    auto firstRunFail = b->fail;
    b->Fail(2);
    EXPECT_EQ(failures, 1);
    run();  // the repeat; b starts again
    // Two frames again: a is already initialised and answers in the first, b starts in the second.
    root.Frame();
    root.Frame();
    EXPECT_EQ(b->starts, 2);
    firstRunFail(9, "from the first run");  // late: the run that issued it is over
    firstRunSuccess();
    root.Frame();
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(c->starts, 0);
    auto stale = b->success;
    // Only the answer of the current run moves the chain on, so c starts one frame later.
    b->Succeed();
    root.Frame();
    EXPECT_EQ(c->starts, 1);
    c->Succeed();
    root.Frame();
    EXPECT_EQ(done, 1);
    stale();  // a report after the chain has finished
    b->fail(3, "after the end");
    root.Frame();
    root.Frame();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(c->starts, 1);
}

// Both features have the same type, so the expected result is the one that was first in the list.
TEST(FeatureStorage, GetFeatureFindsTheFirstOfATypeAndNullOtherwise) {
    engine::LogCapture log;
    Registry r;
    EXPECT_EQ(r.storage->GetFeature<ScriptedFeature>(), r.a);
    EXPECT_EQ(r.storage->GetFeature<ICoreSaveable>(), nullptr);
    FeatureStorage empty({});
    EXPECT_EQ(empty.GetFeature<ScriptedFeature>(), nullptr);
    // Neither a missing type nor an empty storage is worth a warning: the lookups must leave the
    // log empty.
    EXPECT_TRUE(log.Lines().empty());
}

TEST(Feature, InitializeWhileInitializingIsIgnoredAndTheBaseHasNoInitialisation) {
    ScriptedFeature feature(1, "A Feature");
    int successes = 0;
    feature.Initialize({}, [&] { ++successes; }, nullptr);
    feature.Initialize({}, [&] { ++successes; }, nullptr);
    EXPECT_EQ(feature.starts, 1);
    feature.Succeed();
    feature.Initialize({}, [&] { ++successes; }, nullptr);
    // Two successes from three calls: the first call is answered by Succeed(), the second is
    // dropped while the feature is initialising, and the third is answered at once because the
    // feature is ready.
    EXPECT_EQ(successes, 2);

    struct Bare : Feature {
        Bare() : Feature(5, "Bare Feature") {}
    } bare;
    // Bare does not override InitProcess, so Initialize ends in the exception.
    EXPECT_THROW(bare.Initialize({}, nullptr, nullptr), FeatureNotConnectedException);
    EXPECT_EQ(bare.CompareTo(nullptr), -1);
    // The result is the difference of the numbers given to the constructors, 5 - 1 = 4; a null
    // partner gives -1.
    EXPECT_EQ(bare.CompareTo(&feature), 4);
}

// Sets up DOZA with one feature that succeeds by itself. TearDown resets DOZA while trace and root
// still exist, because the feature and DOZA hold their addresses.
struct DozaFixture : ::testing::Test {
    ManualRoot root;
    GCConfig config;
    std::vector<std::string> trace;
    void SetUp() override {
        DOZA::Reset();
        DOZA::InternalInit(&config, &root, [this](const GCConfig&, IAppEvents&) {
            std::vector<std::unique_ptr<Feature>> list;
            auto feature = std::make_unique<ScriptedFeature>(1, "A Feature", &trace);
            feature->autoSucceed = true;
            list.push_back(std::move(feature));
            return std::make_unique<FeatureStorage>(std::move(list));
        });
    }
    void TearDown() override { DOZA::Reset(); }
};

TEST_F(DozaFixture, WaitsForTheCachesAndReportsTheirErrorsInListOrder) {
    auto ready = std::make_shared<fakes::FakeCache>();
    auto first = std::make_shared<fakes::FakeCache>();
    auto second = std::make_shared<fakes::FakeCache>();
    // The null entry checks that a gap in the list neither breaks the wait nor holds it up.
    root.SetWaitingCache({ready, nullptr, first, second});
    ready->state = 2;
    std::vector<std::pair<int64_t, std::string>> errors;
    FeaturesInitData data;
    data.onError = [&](int64_t code, const std::string& message) { errors.emplace_back(code, message); };
    engine::LogCapture log;
    DOZA::Initialize(data, nullptr);
    EXPECT_EQ(ready->starts, 0);  // already initialised: not told again
    EXPECT_EQ(first->starts, 1);
    first->state = 3;
    first->error = "atlas missing";
    root.Frame();
    EXPECT_TRUE(errors.empty());  // the second cache still loads
    second->state = 3;
    second->error = "bundle broken";
    root.Frame();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].first, -1);
    // One report carries the messages of both caches in the order of the list, each ended by a
    // line break, and not one report per cache.
    EXPECT_EQ(errors[0].second, "atlas missing\nbundle broken\n");
    EXPECT_EQ(root.Waiting(), 0u);  // the wait has ended
    // No feature was started: the failed caches end the initialisation before the storage is
    // reached.
    EXPECT_TRUE(trace.empty());
}

TEST_F(DozaFixture, WithoutCachesTheFeaturesStartInTheFollowingFrame) {
    int done = 0;
    DOZA::Initialize({}, [&] { ++done; });
    EXPECT_TRUE(trace.empty());
    root.Frame();
    EXPECT_EQ(trace, std::vector<std::string>{"init A Feature"});
    root.Frame();
    EXPECT_EQ(done, 1);
}

TEST(DozaWithoutInstance, AccessorsWarnAndYieldNull) {
    DOZA::Reset();
    engine::LogCapture log;
    EXPECT_EQ(DOZA::Features(), nullptr);
    EXPECT_EQ(DOZA::AppEvents(), nullptr);
    DOZA::Initialize({}, nullptr);
    // Features(), AppEvents() and Initialize() each add one warning, which makes three.
    EXPECT_EQ(log.Count("DOZA: Add 'GCBehaviour' component to your root Scene."), 3u);
    ManualRoot root;
    // A null configuration is refused with an exception, and the failed attempt must not leave
    // DOZA marked as initiated.
    EXPECT_THROW(DOZA::InternalInit(nullptr, &root, [](const GCConfig&, IAppEvents&) { return nullptr; }),
                 NoGameCoreConfigException);
    EXPECT_FALSE(DOZA::IsInternalInitiated());
}

}  // namespace
