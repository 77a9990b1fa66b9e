/*
 * Exercises the static event lists of EventManager: handlers join with Subscribe, and the matching
 * Event function raises the list. The tests fix the order of calls, what happens when a list
 * changes or a handler throws during a raise, and how a subscription ends: by its token, by the
 * destruction of a bound component or by the end of a Lifetime. Others cover raises that first
 * look at their argument or at GameData, and the table of all lists. The lists are static, so the
 * expected counts need them empty when a test starts.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "game/core/drop/Chest.h"
#include "game/core/drop/Loot.h"
#include "game/core/events/EventManager.h"
#include "game/core/state/GameData.h"
#include "platform/engine/GameObject.h"
#include "tests/game/core/GameCoreTestSupport.h"

namespace {

using Korvel::Delvmar::ChestType;
using Korvel::Delvmar::GameData;
using Korvel::Delvmar::OfflineCalcData;
using Korvel::Delvmar::Drop::Chest;
using Korvel::Delvmar::Drop::Loot;
using Korvel::Delvmar::Managers::EventManager;

using EventBus = gametest::GameTest;

// A scene component that joins the bus bound to itself.
struct Saver : engine::Component {
    Saver(std::vector<std::string>* t, std::string n) : trace(t), name(std::move(n)) {}
    std::vector<std::string>* trace;
    std::string name;
    // Both forms, a method pointer and a lambda, pass this as the receiver. That ties the
    // subscription to the component; the lambda's captured pointer would dangle if the list still
    // called it after the component is gone.
    void Awake() override {
        EventManager::SaveGame.Subscribe(this, &Saver::Save);
        EventManager::ReloadTick.Subscribe(this, [this](double tick) { trace->push_back(name + " tick " + std::to_string(static_cast<int>(tick))); });
    }
    void Save() { trace->push_back(name + " save"); }
};

struct Counter : engine::Component {
    int count = 0;
    void Count() { ++count; }
};
// Adds nothing, so that the subscribed method belongs to the base class while the receiver has the
// derived type.
struct LabelCounter : Counter {};

TEST_F(EventBus, AComponentsMethodIsBoundToTheComponent) {
    auto* counter = engine::GameObject::Create("label")->AddComponent<LabelCounter>();
    EventManager::UpgradeAnimationEnd.Subscribe(counter, &Counter::Count);  // a base class's method
    EventManager::UpgradeAnimationEndEvent();
    EXPECT_EQ(counter->count, 1);
    // Destroyed at once, not at the end of the frame, so the next raise already meets a dead
    // receiver. counter must not be read after this.
    engine::DestroyImmediate(counter->GetGameObject());
    EventManager::UpgradeAnimationEndEvent();
    EXPECT_EQ(EventManager::UpgradeAnimationEnd.Count(), 0u);
}

// Handler a is subscribed twice and runs twice, at its own two places: equal handlers are not
// merged.
TEST_F(EventBus, HandlersRunInSubscriptionOrderAndOncePerSubscription) {
    std::vector<std::string> trace;
    auto a = [&] { trace.push_back("a"); };
    EventManager::BeamCrash.Subscribe(a);
    EventManager::BeamCrash.Subscribe([&] { trace.push_back("b"); });
    EventManager::BeamCrash.Subscribe(a);
    EventManager::BeamCrashEvent();
    EXPECT_EQ(trace, (std::vector<std::string>{"a", "b", "a"}));

    std::vector<double> money;
    EventManager::GiveMeMoney.Subscribe([&](double m) { money.push_back(m); });
    EventManager::GiveMeMoneyEvent(2.5);
    EXPECT_EQ(money, std::vector<double>{2.5});
}

// The outer raise logs outer 0 and km, then depth becomes 1 and the nested raise runs the whole
// list: outer 1, km and, with depth now 2, second 2. Back in the outer raise, its second handler
// logs second 2 again.
TEST_F(EventBus, ANestedRaiseEndsBeforeTheOuterRaiseGoesOn) {
    std::vector<std::string> trace;
    int depth = 0;
    EventManager::BeamCrash.Subscribe([&] {
        trace.push_back("outer " + std::to_string(depth));
        EventManager::NewKmDeepEvent();
        // The test uses the value before the increment, so the nested raise happens once; without
        // this guard the handler would recurse without end.
        if (depth++ == 0) EventManager::BeamCrashEvent();  // the same list, once more
    });
    EventManager::BeamCrash.Subscribe([&] { trace.push_back("second " + std::to_string(depth)); });
    EventManager::NewKmDeep.Subscribe([&] { trace.push_back("km"); });
    EventManager::BeamCrashEvent();
    EXPECT_EQ(trace, (std::vector<std::string>{"outer 0", "km", "outer 1", "km", "second 2", "second 2"}));
}

// Each raise adds one more late handler. The first raise runs none of them; the second runs the
// one added by the first and leaves its own addition waiting, hence early 2 and late 1.
TEST_F(EventBus, AHandlerAddedDuringARaiseWaitsForTheNextRaise) {
    int late = 0;
    int early = 0;
    EventManager::CPSChanged.Subscribe([&] {
        ++early;
        EventManager::CPSChanged.Subscribe([&] { ++late; });
    });
    EventManager::CPSChangedEvent();
    EXPECT_EQ(early, 1);
    EXPECT_EQ(late, 0);
    EventManager::CPSChangedEvent();
    EXPECT_EQ(early, 2);
    EXPECT_EQ(late, 1);
}

// The tokens are declared before the handlers, which capture them by reference and use them during
// the raise. In the first raise self runs, later is skipped and last runs; in the second last runs
// alone.
TEST_F(EventBus, UnsubscribingRemovesThatSubscriptionAlsoDuringARaise) {
    std::vector<std::string> trace;
    Korvel::Delvmar::Managers::Subscription self;
    Korvel::Delvmar::Managers::Subscription later;
    self = EventManager::ColdStart.Subscribe([&] {
        trace.push_back("self");
        self.Unsubscribe();   // the running handler
        later.Unsubscribe();  // one still to come in this raise
    });
    later = EventManager::ColdStart.Subscribe([&] { trace.push_back("later"); });
    EventManager::ColdStart.Subscribe([&] { trace.push_back("last"); });
    EventManager::ColdStartEvent();
    EventManager::ColdStartEvent();
    EXPECT_EQ(trace, (std::vector<std::string>{"self", "last", "last"}));
    EXPECT_EQ(EventManager::ColdStart.Count(), 1u);
    self.Unsubscribe();  // twice: nothing
    EXPECT_EQ(EventManager::ColdStart.Count(), 1u);
}

// The exception reaches the caller, and the handler behind the throwing one is not run. The list
// must also leave its raising state as the exception passes, or the Unsubscribe below would still
// count as one inside a raise.
TEST_F(EventBus, AThrowingHandlerEndsTheRaiseAndTheListStaysUsable) {
    int after = 0;
    bool fail = true;
    auto token = EventManager::TapOnBeam.Subscribe([&] {
        if (fail) throw std::runtime_error("handler failed");
    });
    EventManager::TapOnBeam.Subscribe([&] { ++after; });
    EXPECT_THROW(EventManager::TapOnBeamEvent(), std::runtime_error);
    EXPECT_EQ(after, 0);
    token.Unsubscribe();  // not inside a raise any more: removed at once
    fail = false;
    EventManager::TapOnBeamEvent();
    EXPECT_EQ(after, 1);
    EXPECT_EQ(EventManager::TapOnBeam.Count(), 1u);
}

// Type 1 raises PickUpRoulette, types 2 to 4 raise PickUpChest with the same Loot pointer, and 0
// and 5 to 11 raise neither. The case columns hold the expected number of calls for each list.
TEST_F(EventBus, PickUpChestsEventDispatchesByTheChestType) {
    struct Case {
        int type;
        int roulette;
        int chest;
    };
    const Case cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1},  {3, 0, 1},  {4, 0, 1},  {5, 0, 0},
                          {6, 0, 0}, {7, 0, 0}, {8, 0, 0},  {9, 0, 0},  {10, 0, 0}, {11, 0, 0}};
    int roulette = 0;
    std::vector<Loot*> chests;
    EventManager::PickUpRoulette.Subscribe([&] { ++roulette; });
    EventManager::PickUpChest.Subscribe([&](Loot* chest) { chests.push_back(chest); });
    for (const auto& c : cases) {
        auto* object = engine::GameObject::Create("chest");
        auto* loot = object->AddComponent<Loot>();
        object->AddComponent<Chest>()->type = static_cast<ChestType>(c.type);
        roulette = 0;
        chests.clear();
        EventManager::PickUpChestsEvent(loot);
        EXPECT_EQ(roulette, c.roulette) << "type " << c.type;
        EXPECT_EQ(chests, c.chest == 1 ? std::vector<Loot*>{loot} : std::vector<Loot*>{}) << "type " << c.type;
    }
    // A tapped object without a chest part, or none at all, raises nothing.
    auto* plain = engine::GameObject::Create("plain")->AddComponent<Loot>();
    roulette = 0;
    chests.clear();
    EventManager::PickUpChestsEvent(plain);
    EventManager::PickUpChestsEvent(nullptr);
    EXPECT_EQ(roulette, 0);
    EXPECT_TRUE(chests.empty());
}

// In the first raise the first handler hears 1.5 and sets 9, yet the second still hears 1.5. The
// test then sets 3, and both hear 3 in the next raise.
TEST_F(EventBus, PickUpResourcesEventPassesTheLadleMultiplierAsItIsAtTheRaise) {
    auto* loot = engine::GameObject::Create("res")->AddComponent<Loot>();
    std::vector<float> heard;
    EventManager::PickUpResources.Subscribe([&](Loot* res, float ladle) {
        EXPECT_EQ(res, loot);
        heard.push_back(ladle);
        GameData::LadleMultiplier = 9.0f;  // changed by a handler: the raise keeps its value
    });
    EventManager::PickUpResources.Subscribe([&](Loot*, float ladle) { heard.push_back(ladle); });
    GameData::LadleMultiplier = 1.5f;
    EventManager::PickUpResourcesEvent(loot);
    GameData::LadleMultiplier = 3.0f;
    EventManager::PickUpResourcesEvent(loot);
    EXPECT_EQ(heard, (std::vector<float>{1.5f, 1.5f, 3.0f, 3.0f}));
}

TEST_F(EventBus, TheTableHoldsSeventySevenListsAndTheSevenSlotsAreHarmless) {
    const auto& lists = EventManager::AllLists();
    ASSERT_EQ(lists.size(), 77u);
    std::set<std::string> names;
    std::vector<std::pair<size_t, std::string>> slots;
    // Slots are recorded with i + 1, so the expected positions are one-based: 30 means lists[29].
    // Names go into a set, whose size of 77 shows that no two lists share one.
    for (size_t i = 0; i < lists.size(); ++i) {
        names.emplace(lists[i]->Name());
        if (lists[i]->IsSlot()) slots.emplace_back(i + 1, std::string(lists[i]->Name()));
    }
    EXPECT_EQ(names.size(), 77u);
    EXPECT_EQ(slots, (std::vector<std::pair<size_t, std::string>>{{30, "MagnetBoostUsed"},
                                                                    {31, "LadleBoostUsed"},
                                                                    {53, "ReloadGame"},
                                                                    {57, "RouletteIsCrash"},
                                                                    {62, "AdsWatchingEnd"},
                                                                    {72, "BeamDistance"},
                                                                    {76, "SetTimer"}}));
    EXPECT_EQ(lists.front()->Name(), "OpenClans");
    EXPECT_EQ(lists[3]->Name(), "SendAppEvent");
    EXPECT_EQ(lists.back()->Name(), "DeepResourceChange");

    EventManager::MagnetBoostUsedEvent(2.0f, 10.0f);
    EventManager::LadleBoostUsedEvent(2.0, 10.0);
    EventManager::ReloadGameEvent(OfflineCalcData{});
    EventManager::RouletteIsCrashEvent();
    EventManager::AdsWatchingEndEvent();
    EventManager::BeamDistanceEvent(1.0);
    EventManager::SetTimerEvent(Korvel::Delvmar::GameBoosterType::LadleBooster, nullptr);
    auto* controller = engine::GameObject::Create("ui")->AddComponent<Korvel::Delvmar::Managers::EventController>();
    // Called directly, then by its name as text through SendMessage, whose true result shows that
    // the name was matched.
    controller->EndAdvWatching();
    EXPECT_TRUE(controller->GetGameObject()->SendMessage("EndAdvWatching"));
    for (const auto* list : lists) EXPECT_EQ(list->Count(), 0u) << list->Name();
}

TEST_F(EventBus, SaveSubscribersAreCountedFromZero) {
    EXPECT_EQ(EventManager::GetSaveSubscribersCount(), 0);
    EventManager::SaveGame.Subscribe([] {});
    EventManager::SaveGame.Subscribe([] {});
    EXPECT_EQ(EventManager::GetSaveSubscribersCount(), 2);
    EventManager::ResetForTests();
    EXPECT_EQ(EventManager::GetSaveSubscribersCount(), 0);
}

TEST_F(EventBus, ADestroyedReceiverIsNeitherCalledNorCounted) {
    std::vector<std::string> trace;
    engine::GameObject::Create("kept")->AddComponent<Saver>(&trace, "kept");
    auto* booster = engine::GameObject::Create("booster");
    booster->AddComponent<Saver>(&trace, "gone");
    EXPECT_EQ(EventManager::GetSaveSubscribersCount(), 2);
    EventManager::SaveGameEvent();
    EXPECT_EQ(trace, (std::vector<std::string>{"kept save", "gone save"}));
    trace.clear();

    engine::Destroy(booster);
    Frames(1, 0.1);  // the destroy takes effect at the end of the frame
    // Checked before the next raise: a dead receiver is left out of the count itself and does not
    // need a raise to clear it first.
    EXPECT_EQ(EventManager::GetSaveSubscribersCount(), 1);
    EventManager::SaveGameEvent();
    EventManager::ReloadTickEvent(30.0);
    EXPECT_EQ(trace, (std::vector<std::string>{"kept save", "kept tick 30"}));

    // A plain class bound through its lifetime.
    int plainCalls = 0;
    {
        // Its destructor at the closing brace ends the subscription, so the count falls from 2 to
        // 1 and the later save leaves plainCalls at 1. plainCalls is declared outside the block
        // because it is read after the lifetime has ended.
        engine::Lifetime lifetime;
        EventManager::SaveGame.Subscribe(lifetime, [&] { ++plainCalls; });
        EXPECT_EQ(EventManager::GetSaveSubscribersCount(), 2);
        EventManager::SaveGameEvent();
    }
    EXPECT_EQ(EventManager::GetSaveSubscribersCount(), 1);
    EventManager::SaveGameEvent();
    EXPECT_EQ(plainCalls, 1);
}

}  // namespace
