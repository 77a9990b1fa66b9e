/*
 * Takes the drill through its ways of changing parts: the animated swap with its timed steps, the
 * silent swap, the load that fits every part at once, and the first launch that changes values
 * without replacing parts. The fixture collects the drill's events, and the tests compare them
 * with the current parts, the loop's pause state and the rows of the detail configuration. Part
 * templates other than hulls are indexed from 0 while levels start at 1, so template 4 carries
 * level 5. Replaced parts are watched through engine::Ref, which turns false once its object is
 * destroyed.
 */
#include "tests/game/core/drill/DrillFixture.h"

#include <algorithm>
#include <functional>
#include <string>

#include "game/core/drill/Detail.h"

namespace {

using namespace drilltest;

class DrillSwaps : public DrillTest {
protected:
    void SetUp() override {
        DrillTest::SetUp();
        EventManager::BoerSwap.Subscribe([this](int32_t lvl) { boerSwaps.push_back(lvl); });
        EventManager::LadlesSwap.Subscribe([this](float m) { ladlesSwaps.push_back(m); });
        EventManager::UpStorage.Subscribe([this](int32_t lvl) { upStorage.push_back(lvl); });
        EventManager::UpgradeState.Subscribe([this](bool up) { upgradeStates.push_back(up); });
        // The garage pauses the loop before it asks for a swap.
        game->GameUnpause();
    }
    void ResetState() {
        boerSwaps.clear();
        upStorage.clear();
        ladlesSwaps.clear();
        upgradeStates.clear();
        labels->calls.clear();
        rate->calls = 0;
    }
    std::vector<int32_t> boerSwaps, upStorage;
    std::vector<float> ladlesSwaps;
    std::vector<bool> upgradeStates;
};

// One animated member: what it swaps, its label kind, and how to read the current part.
struct Member {
    const char* name;
    // Expected as the label's element index, and used below to pick the checks and the row of
    // effects: 0 engine group, 1 bit, 2 ladles, 3 storage.
    int kind;
    std::function<void(TheDrill&, const DrillTemplates&)> swap;
    // Reads the parts afresh from the drill, so the same call gives the old parts before the swap
    // and the new ones after it.
    std::function<std::vector<engine::Component*>(const TheDrill&)> current;
};

TEST_F(DrillSwaps, AnAnimatedSwapLabelsTakesOutSetsInAndEndsOnTheScriptedClips) {
    const Member members[] = {
        {"drill bit", 1, [](TheDrill& d, const DrillTemplates& tp) { d.SwapBoer(tp.boer[4], 5, 4, true); },
         [](const TheDrill& d) { return std::vector<engine::Component*>{d.boer.Get()}; }},
        {"ladles", 2, [](TheDrill& d, const DrillTemplates& tp) { d.SwapLadle(tp.ladles[4], 5, 4, true); },
         [](const TheDrill& d) { return std::vector<engine::Component*>{d.ladles.Get()}; }},
        {"storage", 3, [](TheDrill& d, const DrillTemplates& tp) { d.SwapStorage(tp.storage[4], 5, 4, true); },
         [](const TheDrill& d) { return std::vector<engine::Component*>{d.storage.Get()}; }},
        {"engine", 0,
         [](TheDrill& d, const DrillTemplates& tp) {
             d.SwapBatteryAndEngine(tp.battery[4], tp.engine[4], tp.hull[0], 5, 4, true);
         },
         [](const TheDrill& d) { return std::vector<engine::Component*>{d.hull.Get(), d.battery.Get(), d.engine.Get()}; }},
    };
    for (const auto& m : members) {
        SCOPED_TRACE(m.name);
        ResetState();
        const auto old = m.current(*drill);
        // Refs are needed because the raw pointers in old dangle once the old parts are destroyed.
        std::vector<engine::Ref<engine::GameObject>> oldObjects;
        for (auto* c : old) oldObjects.emplace_back(c->GetGameObject());
        const double capacity = storage->storageStock;
        std::vector<int> plays;
        for (const auto& p : drill->setParticles) plays.push_back(p->PlayCount());

        game->GamePause();
        m.swap(*drill, scene.templates);
        EXPECT_TRUE(drill->isUpState);
        EXPECT_TRUE(drill->setDetailState);
        EXPECT_FLOAT_EQ(drill->actualAnimationScale, 0.0f);
        EXPECT_EQ(upgradeStates, std::vector<bool>{true});
        // The animator may already have consumed the trigger and moved on, so either the set
        // trigger or the DrillUp state counts.
        EXPECT_EQ(drill->drillAnimator->IsTriggerSet("SetUpDownDrillLocation") || drill->drillAnimator->IsInState("DrillUp"), true);
        // The checks follow the swap's clock in steps of an eighth of a second and stop at 0.875,
        // 1.125, 1.375, 5.375 and 6 s after the call. The label is due at 1 s, so it must be
        // absent at the first stop and present at the second.
        Seconds(0.875);
        EXPECT_TRUE(labels->calls.empty());
        Seconds(0.25);  // past 1 s
        ASSERT_EQ(labels->calls.size(), 1u);
        EXPECT_EQ(labels->calls[0], std::make_tuple(m.kind, 5, 4));
        Seconds(0.25);  // past 1.2 s: the new parts made, inactive; the old ones taking out
        const auto* spot = drill->detail2DSpot.Get();
        // New parts are counted under both the spot and the animation container. The sum has to
        // equal the number of parts going out: 3 for the engine swap with its hull and battery, 1
        // for the others.
        int inactiveNew = 0;
        for (auto* child : spot->Children())
            if (!child->ActiveSelf()) ++inactiveNew;
        for (auto* child : drill->animationContainer->Children())
            if (!child->ActiveSelf()) ++inactiveNew;
        EXPECT_EQ(inactiveNew, static_cast<int>(old.size()));
        // The clip name is shared, so the bit, ladles and storage are in HullMakeOut as well as
        // the hull.
        for (auto* c : old) EXPECT_TRUE(c->GetComponent<render2d::Animator>()->IsInState("HullMakeOut"));
        EXPECT_EQ(m.current(*drill), old);
        // The storage keeps its old capacity until the end step.
        EXPECT_EQ(storage->storageStock, capacity);
        Seconds(4.0);  // 5.2 s: the take-out (0.8 s) and set-in (1.2 s) are over, the end step not yet
        EXPECT_TRUE(drill->isUpState);
        for (const auto& o : oldObjects) EXPECT_FALSE(o) << "the old part object is gone";
        const auto now = m.current(*drill);
        for (auto* c : now) {
            ASSERT_NE(c, nullptr);
            EXPECT_TRUE(c->GetGameObject()->ActiveSelf());
            // Hull templates stand for their band of engine levels.
            if (dynamic_cast<Hull*>(c) == nullptr) {
                EXPECT_EQ(c->GetComponent<Detail>()->lvl, 5);
            }
        }
        Seconds(0.625);  // past 5.7 s
        EXPECT_FALSE(drill->isUpState);
        EXPECT_FALSE(drill->setDetailState);
        EXPECT_EQ(upgradeStates, (std::vector<bool>{true, false}));
        EXPECT_FLOAT_EQ(drill->actualAnimationScale, 2.0f);
        switch (m.kind) {
            case 1:
                EXPECT_EQ(boerSwaps, std::vector<int32_t>{5});  // at the start
                EXPECT_DOUBLE_EQ(drill->drillSpeed, details.boer[4].drillSpeed / 60.0);
                EXPECT_FLOAT_EQ(drill->boer->animator->speed, 2.0f);
                break;
            case 2:
                EXPECT_EQ(ladlesSwaps, std::vector<float>{details.ladle[4].multiplier});
                EXPECT_FLOAT_EQ(GameData::actualClickMultiplier, details.ladle[4].clickMultiplier);
                EXPECT_FLOAT_EQ(drill->ladles->leftLadle->timeScale, 2.0f);
                break;
            case 3:
                EXPECT_EQ(upStorage, std::vector<int32_t>{5});
                EXPECT_DOUBLE_EQ(storage->storageStock, details.storage[4].capacity);
                break;
            case 0:
                EXPECT_EQ(rate->calls, 1);
                EXPECT_FLOAT_EQ(drill->engine->engine->timeScale, 2.0f);
                EXPECT_FLOAT_EQ(drill->hull->hull->timeScale, 2.0f);
                break;
        }
        // The set-in played the member's effects (the hull has none).
        const std::vector<std::vector<size_t>> effects = {{4, 5}, {0}, {1, 2}, {3}};
        // The row is picked by kind. Counts are compared as differences because plays add up over
        // the members. A member's own effects must have played once and the others not at all.
        for (size_t k = 0; k < 6; ++k) {
            const bool used = std::find(effects[static_cast<size_t>(m.kind)].begin(), effects[static_cast<size_t>(m.kind)].end(), k) !=
                              effects[static_cast<size_t>(m.kind)].end();
            EXPECT_EQ(drill->setParticles[k]->PlayCount() - plays[k], used ? 1 : 0) << "effect " << k;
        }
        // The loop stays paused until the label's end sends the drill down.
        EXPECT_TRUE(game->paused);
        // This event sends the drill down and lets the loop run again, which the next member needs
        // as its starting state.
        EventManager::UpgradeAnimationEndEvent();
        Seconds(1.25);
        EXPECT_FALSE(game->paused);
        EXPECT_TRUE(drill->drillAnimator->IsInState("Working"));
    }
}

TEST_F(DrillSwaps, ASilentSwapPausesAdoptsTheCopyAndLetsTheLoopRunAgain) {
    std::vector<std::string> pauses;
    EventManager::GamePaused.Subscribe([&] { pauses.push_back("pause"); });
    EventManager::GameUnpaused.Subscribe([&] { pauses.push_back("run"); });
    const engine::Ref<engine::GameObject> oldBit(drill->boer->GetGameObject());
    drill->SwapBoer(scene.templates.boer[2], 3, 2, false);
    // Both events come inside the call, with no frame between: the loop pauses, then runs again.
    EXPECT_EQ(pauses, (std::vector<std::string>{"pause", "run"}));
    EXPECT_EQ(boerSwaps, std::vector<int32_t>{3});
    EXPECT_EQ(drill->boer->GetComponent<Detail>()->lvl, 3);
    EXPECT_EQ(drill->boer->GetGameObject()->Parent(), drill->container.Get());
    EXPECT_FLOAT_EQ(game->boerSpeed, static_cast<float>(details.boer[2].drillSpeed / 60.0));
    Frame();
    EXPECT_FALSE(oldBit);

    drill->SwapLadle(scene.templates.ladles[2], 3, 2, false);
    EXPECT_EQ(ladlesSwaps, std::vector<float>{details.ladle[2].multiplier});
    drill->SwapStorage(scene.templates.storage[2], 3, 2, false);
    EXPECT_EQ(upStorage, std::vector<int32_t>{3});
    // Level 6 lies in the band 1 to 7 of hull 0, so the first hull template still fits.
    drill->SwapBatteryAndEngine(scene.templates.battery[5], scene.templates.engine[5], scene.templates.hull[0], 6, 5, false);
    EXPECT_EQ(rate->calls, 1);
    EXPECT_EQ(drill->engine->GetComponent<Detail>()->lvl, 6);
    EXPECT_FALSE(game->paused);
    Frame();
    // Had a swap left its old part behind, the count would be above 5.
    EXPECT_EQ(drill->detail2DSpot->ChildCount(), 5u);

    // With a beam holding the drill the loop stays paused after the swap.
    EventManager::BeamSpawnEvent(false, false);
    // The swap must not release a pause that the beam holds.
    drill->SwapBoer(scene.templates.boer[3], 4, 3, false);
    EXPECT_TRUE(game->paused);
}

TEST_F(DrillSwaps, TheLoadSwapPutsEveryPartOnOnceWithoutStorageOrRatingEvents) {
    const auto& t = scene.templates;
    game->GamePause();
    // Indexes are one below the levels: boer[8] gives level 9, storage[6] level 7 and engine[11]
    // level 12, which falls in the band of hull[1].
    drill->SwapDetailOnLoad(t.boer[8], t.ladles[7], t.storage[6], t.battery[11], t.engine[11], t.hull[1]);
    EXPECT_EQ(boerSwaps, std::vector<int32_t>{9});
    EXPECT_EQ(ladlesSwaps, std::vector<float>{details.ladle[7].multiplier});
    EXPECT_TRUE(upStorage.empty());
    EXPECT_EQ(rate->calls, 0);
    EXPECT_FALSE(game->paused);
    EXPECT_EQ(drill->storage->GetComponent<Detail>()->lvl, 7);
    EXPECT_EQ(drill->engine->GetComponent<Detail>()->lvl, 12);
    // Placed, the loop runs again and so do the new parts.
    EXPECT_FLOAT_EQ(drill->ladles->leftLadle->timeScale, 2.0f);
    EXPECT_FLOAT_EQ(drill->engine->engine->timeScale, 2.0f);
    Frame();
    EXPECT_EQ(drill->detail2DSpot->ChildCount(), 5u);
    // A second bit here would mean that the starting one was not removed.
    EXPECT_EQ(drill->container->GetComponentsInChildren<Boer>().size(), 1u);
}

TEST_F(DrillSwaps, FirstLaunchValuesChangeOnlyValuesAndStartWithoutLoadRunsTheLoop) {
    // Held to show that the drill keeps the same part objects; the swaps, by contrast, put new
    // ones in.
    const engine::Ref<Boer> ownBit(drill->boer.Get());
    const engine::Ref<Ladles> ownLadles(drill->ladles.Get());
    game->GamePause();
    drill->SetFirstLvlConfigData(scene.templates.boer[0], scene.templates.ladles[0], scene.templates.battery[0]);
    EXPECT_EQ(boerSwaps, std::vector<int32_t>{1});
    EXPECT_EQ(drill->boer.Get(), ownBit.Get());
    EXPECT_EQ(drill->ladles.Get(), ownLadles.Get());
    // The bit takes the row's speed as it is, while the loop's boerSpeed, checked below, is that
    // value divided by 60.
    EXPECT_DOUBLE_EQ(drill->boer->drillSpeed, details.boer[0].drillSpeed);
    EXPECT_DOUBLE_EQ(drill->boer->offlineDrillSpeed, details.boer[0].offlineDrillSpeed);
    EXPECT_FLOAT_EQ(drill->ladles->clickResMultiplier, details.ladle[0].clickMultiplier);
    EXPECT_FLOAT_EQ(GameData::actualClickMultiplier, details.ladle[0].clickMultiplier);
    EXPECT_FLOAT_EQ(game->boerSpeed, static_cast<float>(details.boer[0].drillSpeed / 60.0));
    EXPECT_TRUE(game->paused);
    // The loop waits for the start animation: at 0.875 s it is still paused, at 1.125 s it runs.
    Seconds(0.875);
    EXPECT_TRUE(drill->drillAnimator->IsInState("StartWithoutLoad"));
    EXPECT_TRUE(game->paused);
    Seconds(0.25);
    EXPECT_FALSE(game->paused);
    // The templates are all still under their root, so setting the values moved none of them onto
    // the drill.
    EXPECT_EQ(scene.templates.root->ChildCount(), scene.templates.boer.size() + scene.templates.ladles.size() +
                                                      scene.templates.engine.size() + scene.templates.battery.size() +
                                                      scene.templates.storage.size() + scene.templates.hull.size());
}

TEST_F(DrillSwaps, TemplatesCarryTheDetailRowsAndTheHullBandsOfTheEngineLevels) {
    const auto& t = scene.templates;
    ASSERT_EQ(t.boer.size(), details.boer.size());
    ASSERT_EQ(t.hull.size(), 10u);
    EXPECT_DOUBLE_EQ(t.boer[10]->visualDrillSpeed, details.boer[10].visualDrillSpeed);
    EXPECT_EQ(t.engine[3]->maxOtherDetailUpgradeLvl, details.engine[3].otherDetailLvl);
    EXPECT_EQ(t.battery[3]->GetComponent<Detail>()->lvl, 4);
    // The middle bands are 9 levels wide: hull i covers 9i - 1 to 9i + 7, so hull 2 covers 17 to
    // 25. The first band is cut to start at 1, and the last runs on to 90 where the rule would
    // give 88.
    const std::pair<float, float> bands[] = {{1, 7}, {8, 16}, {17, 25}, {71, 79}, {80, 90}};
    const size_t at[] = {0, 1, 2, 8, 9};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(t.hull[at[i]]->otherDetailMinLvl, bands[i].first) << at[i];
        EXPECT_FLOAT_EQ(t.hull[at[i]]->otherDetailMaxLvl, bands[i].second) << at[i];
    }
}

}  // namespace
