/*
 * Checks small pieces of the game's interface one at a time, each built by hand from bare objects
 * with only the links its test needs. Some are driven by global events, others by direct calls, by
 * messages sent to their object or by switching the object on. The results are read from texts,
 * active flags and animator triggers, so no frames have to run. Flags in GameData are shared state
 * that the pieces write and that outlasts a single call.
 */
#include "game/world/hud/GameUiPieces.h"

#include <gtest/gtest.h>

#include "game/core/state/GameData.h"
#include "platform/engine/GameObject.h"
#include "tests/game/world/WorldTestSupport.h"

namespace {

using namespace Korvel::Delvmar;
using Managers::EventManager;

using GameUiPiecesTest = gametest::GameTest;

// The active flag is set before any component is added, so a component added to an inactive object
// is not enabled until the test switches the object on.
engine::GameObject* Object(const char* name, bool active = true) {
    auto* o = engine::GameObject::Create(name);
    o->SetActive(active);
    return o;
}

TEST_F(GameUiPiecesTest, FullStorageAlertOnlyAtExactly100AndOncePerFill) {
    auto* storage = Object("Storage")->AddComponent<UI::StorageProgressManager>();
    storage->storageText = Object("Text")->AddComponent<ui::Text>();
    storage->redProgress = Object("Red");
    storage->storageAlertAnimator = Object("Alert")->AddComponent<render2d::Animator>();
    auto* animator = storage->storageAlertAnimator.Get();
    struct Case {
        int perc;
        bool full, show, hide;
    };
    // The cases run in this order on one object, as each depends on the last. 99 is not full, the
    // first 100 shows the alert, the second 100 keeps the flag but does not show it again, and 40
    // hides it.
    for (const Case c : {Case{99, false, false, false}, Case{100, true, true, false}, Case{100, true, false, false},
                         Case{40, false, false, true}}) {
        EventManager::FullStorageEvent(c.perc);
        EXPECT_EQ(GameData::storageIsFull, c.full) << c.perc;
        EXPECT_EQ(storage->redProgress->ActiveSelf(), c.full);
        EXPECT_EQ(storage->storageText->GetText(), std::to_string(c.perc) + "%");
        EXPECT_EQ(animator->IsTriggerSet("ShowFullStorageAlert"), c.show) << c.perc;
        EXPECT_EQ(animator->IsTriggerSet("HideFullStorageAlert"), c.hide) << c.perc;
        // A trigger stays set until something uses it, and no animator runs here. Left alone, the
        // one from the first 100 would still be seen in the next case.
        animator->ResetTrigger("ShowFullStorageAlert");
        animator->ResetTrigger("HideFullStorageAlert");
    }
}

TEST_F(GameUiPiecesTest, UpgradeCounterHidesAtZeroAndShowsTheCount) {
    auto* storage = Object("Storage")->AddComponent<UI::StorageProgressManager>();
    storage->upgradeText = Object("Up")->AddComponent<ui::Text>();
    storage->fullUpCounter = Object("Full");
    // Both objects were created active, so finding them off proves that the zero was handled.
    EventManager::RedyUpdatesCountEvent(0);
    EXPECT_FALSE(storage->upgradeText->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(storage->fullUpCounter->ActiveSelf());
    EventManager::RedyUpdatesCountEvent(3);
    EXPECT_TRUE(storage->upgradeText->GetGameObject()->ActiveSelf());
    EXPECT_EQ(storage->upgradeText->GetText(), "3");
    EXPECT_TRUE(storage->fullUpCounter->ActiveSelf());
}

TEST_F(GameUiPiecesTest, GuideLinePrefersGrayThenYellowThenGreen) {
    auto* lines = Object("Lines")->AddComponent<UI::LinesToDetailManager>();
    // Part 0 has both its inactive and its ads field on, part 1 only the ads field, and part 2
    // neither. Pressing them in turn therefore gives gray, yellow and green.
    for (size_t i = 0; i < 4; ++i) {
        lines->greenLinesToDetails[i] = Object("Green", false);
        lines->yellowLinesToDetails[i] = Object("Yellow", false);
        lines->grayLinesToDetails[i] = Object("Gray", false);
        lines->inactiveFields[i] = Object("Inactive", i == 0);
        lines->adsFields[i] = Object("Ads", i <= 1);
    }
    for (int i = 0; i < 3; ++i) lines->ButtonDownEvent(i);
    // The arrays hold four parts, so index 9 must be ignored and not read past their end.
    lines->ButtonDownEvent(9);  // no such part
    EXPECT_TRUE(lines->grayLinesToDetails[0]->ActiveSelf());
    EXPECT_FALSE(lines->yellowLinesToDetails[0]->ActiveSelf());
    EXPECT_TRUE(lines->yellowLinesToDetails[1]->ActiveSelf());
    EXPECT_TRUE(lines->greenLinesToDetails[2]->ActiveSelf());
    lines->ButtonUpEvent(0);
    EXPECT_FALSE(lines->grayLinesToDetails[0]->ActiveSelf());
}

TEST_F(GameUiPiecesTest, LevelLabelShowsTheOldLevelThenTheNewOne) {
    auto* canvas = Object("Labels")->AddComponent<UI::UpgradeLabelCanvas>();
    for (auto& label : canvas->labels) {
        auto* object = Object("Label");
        label = object->AddComponent<UI::UpgradeLabel>();
        label->lvlText = object->AddComponent<ui::Text>();
        label->animator = object->AddComponent<render2d::Animator>();
    }
    int ends = 0;
    EventManager::UpgradeAnimationEnd.Subscribe([&] { ++ends; });
    // The arguments are the part, the new level and the old one: part 2 goes from 6 to 7, and the
    // label begins with the 6.
    canvas->StartUpdate(2, 7, 6);
    auto* ladles = canvas->labels[2].Get();
    EXPECT_EQ(ladles->lvlText->GetText(), "6 BEAM_PRE_LVL");
    EXPECT_TRUE(ladles->animator->IsTriggerSet("ShowLabel"));
    // These messages take the place of the ones the label's animation would send. The first swaps
    // in the new level, the second reports the end, which listeners must hear once.
    ladles->GetGameObject()->SendMessage("LvlUp");
    EXPECT_EQ(ladles->lvlText->GetText(), "7");
    ladles->GetGameObject()->SendMessage("EndAnimations");
    EXPECT_EQ(ends, 1);
    canvas->StartUpdate(4, 1, 0);  // no such part: nothing
}

TEST_F(GameUiPiecesTest, GaragePopupOnTheFirstGarageVisitOnly) {
    // The screen starts switched off, so that the script is not enabled before its screen kind and
    // popup have been set.
    auto* screen = Object("Garage", false);
    auto* script = screen->AddComponent<UI::OnEnabledScreenEventScript>();
    script->screen = Screens::garage;
    script->garageInfoAlert = Object("Popup", false);
    screen->SetActive(true);
    // Showing the popup also clears the shared flag, and that is what keeps it away on the second
    // visit.
    EXPECT_TRUE(script->garageInfoAlert->ActiveSelf());
    EXPECT_FALSE(GameData::firstGarageAlertShow);
    // Leaving the screen closes the popup too, so the last check cannot be met by one still open
    // from the first visit.
    screen->SetActive(false);
    EXPECT_FALSE(script->garageInfoAlert->ActiveSelf());
    screen->SetActive(true);
    EXPECT_FALSE(script->garageInfoAlert->ActiveSelf());
}

}  // namespace
