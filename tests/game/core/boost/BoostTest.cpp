/*
 * Runs the click boost, the stacking of boost labels and the label countdowns, with frames and
 * time away set by hand. Saved fills the save and Make builds a manager that restores from it, so
 * a test that needs saved data calls Saved first. The fixture listens to the boost events and
 * collects advert requests without running them, which lets a test decide whether an advert
 * completes. GameData::firstStart tells the first load of a run from a later resume, and the tests
 * clear it when they want the resume.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/boost/BoostLableController.h"
#include "game/core/boost/BoostManager.h"
#include "game/core/events/EventManager.h"
#include "game/core/save/GameSave.h"
#include "game/core/state/GameData.h"
#include "platform/engine/GameObject.h"
#include "tests/framework/FrameworkFakes.h"
#include "tests/game/core/GameCoreTestSupport.h"

namespace {

namespace dv = Korvel::Delvmar;
using dv::GameData;
using dv::Managers::EventManager;
using Manager = dv::Drop::Managers::BoostManager;
using Corrector = dv::Drop::Managers::BoostLablePositionCorrector;
using Labels = dv::Drop::BoostLableController;
using Json = nlohmann::ordered_json;

class AwayClock : public fakes::FakeTimeModule {
public:
    int64_t TimeFromLastSave() override { return away; }
    int64_t away = 0;
};

struct Used {
    float boost, time;
};

class BoostFixture : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // The time away comes from this clock, so a test sets it before the manager is built or a
        // load event is sent.
        dv::TrustedTime::SetClockForTests(&clock);
        EventManager::ClickBoostUsed.Subscribe([this](float b, float t) { used.push_back({b, t}); });
        EventManager::ClickBoostStop.Subscribe([this] { ++stops; });
        // Keeps the action without calling it. Calling it later stands for an advert watched to
        // its end, leaving it for one that was skipped.
        EventManager::CallRewardedAdvertWithAction.Subscribe([this](const Block<>& action) { adverts.push_back(action); });
    }
    // The saved game holds "BSK" with this list (null: no list).
    void Saved(const Json& list) {
        Json save = Json::array();
        // With a null list the save array stays empty, so BSK is absent rather than present with a
        // null value.
        if (!list.is_null()) save.push_back(Json{{"BSK", list}});
        dv::Save::SaveCreator::Load(Json{{"save", save}});
    }
    Manager* Make() {
        auto* root = engine::GameObject::Create("BoostManager");
        auto* booster = engine::GameObject::Create("ClickBooster", root)->AddComponent<dv::Drop::Booster>();
        booster->multiplier = 3.0f;
        booster->workTime = 30.0f;
        auto* buttonObject = engine::GameObject::Create("ClickBoostButton", root);
        button = buttonObject->AddComponent<ui::Button>();
        animator = buttonObject->AddComponent<render2d::Animator>();
        slider = engine::GameObject::Create("Progress", root)->AddComponent<ui::Slider>();
        adsLabel = engine::GameObject::Create("AdsLabel", root);
        // The root is inactive while the manager is added, so that its start-up runs at
        // SetActive(true), after the button, booster, label and slider are assigned. On an active
        // root it would start with empty fields.
        root->SetActive(false);
        auto* manager = root->AddComponent<Manager>();
        manager->clickBoostButton = button;
        manager->boosters.emplace_back(booster);
        manager->adsClickBoostLabel = adsLabel;
        manager->clickBoostProgress = slider;
        root->SetActive(true);
        return manager;
    }
    AwayClock clock;
    std::vector<Used> used;
    int stops = 0;
    std::vector<Block<>> adverts;
    ui::Button* button = nullptr;
    render2d::Animator* animator = nullptr;
    ui::Slider* slider = nullptr;
    engine::GameObject* adsLabel = nullptr;
};

class BoostManager : public BoostFixture {};
class BoostLabels : public BoostFixture {};

TEST_F(BoostManager, ASavedBoostRunsOnForWhatIsLeftAfterTheTimeAway) {
    struct Case {
        int64_t away;
        float left;  // 0: nothing runs
    };
    // The save holds 20 s left. After 15 s away 5 s remain, and the boost is announced with that
    // time. At 20 the rest is exactly zero and at 25 below it, and in both cases no boost starts.
    for (const Case c : {Case{15, 5.0f}, Case{25, 0.0f}, Case{20, 0.0f}, Case{0, 20.0f}}) {
        used.clear();
        stops = 0;
        clock.away = c.away;
        // The same order as SaveGameEvent writes: the time left first, then the free-use flag.
        Saved(Json::array({Json{{"cbtdk", 20.0}}, Json{{"fbk", false}}}));
        Manager* m = Make();
        SCOPED_TRACE("away " + std::to_string(c.away));
        EXPECT_FALSE(m->firstBoostCharge);
        EXPECT_TRUE(adsLabel->ActiveSelf());
        if (c.left > 0.0f) {
            ASSERT_EQ(used.size(), 1u);
            EXPECT_FLOAT_EQ(used[0].boost, 3.0f);
            EXPECT_FLOAT_EQ(used[0].time, c.left);
            EXPECT_TRUE(m->clickBoostIsActive);
            EXPECT_FLOAT_EQ(m->clickBoostTimer->GetTime(), c.left);
            EXPECT_FLOAT_EQ(slider->MaxValue(), 30.0f);
        } else {
            EXPECT_TRUE(used.empty());
            EXPECT_FALSE(m->clickBoostIsActive);
        }
        // Removes this manager before the next case builds another. The zero-length frame lets the
        // destruction take place without moving time on.
        engine::Destroy(m->GetGameObject());
        Frames(1, 0.0);
    }
}

TEST_F(BoostManager, AMissingOrDamagedListLeavesTheFreeUse) {
    // No list at all, entries with values of the wrong type, and a number in place of the list.
    // The free use stays unspent in each case.
    for (const Json& list : {Json(nullptr), Json::array({Json{{"cbtdk", "x"}}, Json{{"fbk", 1}}}), Json(7)}) {
        used.clear();
        Saved(list);
        Manager* m = Make();
        EXPECT_TRUE(m->firstBoostCharge) << list.dump();
        EXPECT_FALSE(adsLabel->ActiveSelf());
        EXPECT_TRUE(used.empty());
        engine::Destroy(m->GetGameObject());
        Frames(1, 0.0);
    }
}

TEST_F(BoostManager, AResumeCountsTheTimeAwayWithoutANewUse) {
    Manager* m = Make();
    m->ClickBoost();
    ASSERT_EQ(used.size(), 1u);
    Frames(1, 0.0);
    // With this flag cleared a load counts as a resume, and the time away is taken from the
    // running timer.
    GameData::firstStart = false;

    m->clickBoostTimer->SetTime(30.0);
    clock.away = 10;
    EventManager::LoadGameEvent({});
    EXPECT_FLOAT_EQ(m->clickBoostTimer->GetTime(), 20.0f);
    EXPECT_EQ(used.size(), 1u);
    EXPECT_EQ(stops, 0);

    // 5 s left minus 10 s away is below zero. The load itself sends no stop; the next frame finds
    // the timer run out and ends the boost once.
    m->clickBoostTimer->SetTime(5.0);
    EventManager::LoadGameEvent({});
    EXPECT_EQ(stops, 0);
    Frames(1, 0.016);
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(m->clickBoostIsActive);
    EXPECT_EQ(used.size(), 1u);
}

TEST_F(BoostManager, TheFirstLoadOfARunLeavesTheTimerToTheRestore) {
    Manager* m = Make();
    m->ClickBoost();
    m->clickBoostTimer->SetTime(30.0);
    clock.away = 10;
    EventManager::LoadGameEvent({});  // firstStart still set
    EXPECT_FLOAT_EQ(m->clickBoostTimer->GetTime(), 30.0f);
}

TEST_F(BoostManager, TheFirstPressIsFreeLaterOnesStartOnlyAfterACompletedAdvert) {
    Manager* m = Make();
    EXPECT_FALSE(adsLabel->ActiveSelf());
    button->onClick.Invoke();
    EXPECT_TRUE(adverts.empty());
    ASSERT_EQ(used.size(), 1u);
    EXPECT_FLOAT_EQ(used[0].time, 30.0f);
    EXPECT_FALSE(m->firstBoostCharge);
    EXPECT_TRUE(adsLabel->ActiveSelf());

    // 31 steps of 1 s go past the 30 s of work time.
    Frames(31, 1.0);
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(m->clickBoostIsActive);

    button->onClick.Invoke();
    ASSERT_EQ(adverts.size(), 1u);
    EXPECT_EQ(used.size(), 1u);  // skipped advert: its action never runs
    // The press marks the boost active while the advert is still pending, though no use was
    // announced. Two more frames must not turn that waiting state into a second stop.
    EXPECT_TRUE(m->clickBoostIsActive);
    Frames(2, 1.0);
    EXPECT_EQ(stops, 1);
    adverts[0]();
    ASSERT_EQ(used.size(), 2u);
    EXPECT_FLOAT_EQ(m->clickBoostTimer->GetTime(), 30.0f);
}

TEST_F(BoostManager, WithoutAdvertsOnlyTheFreeUseStaysPossible) {
    Make();
    // The free use needs no advert, so the button stays usable with adverts unavailable. Once it
    // is spent, the same event disables the button and hides the label.
    EventManager::RewardedAdvertiseStatusEvent(false);
    EXPECT_TRUE(button->Interactable());
    EXPECT_FALSE(adsLabel->ActiveSelf());
    button->onClick.Invoke();
    EventManager::RewardedAdvertiseStatusEvent(false);
    EXPECT_FALSE(button->Interactable());
    EXPECT_FALSE(adsLabel->ActiveSelf());
    EventManager::RewardedAdvertiseStatusEvent(true);
    EXPECT_TRUE(button->Interactable());
    EXPECT_TRUE(adsLabel->ActiveSelf());
}

TEST_F(BoostManager, IsActiveMarksAnInteractableButtonWithNoBoostRunning) {
    Manager* m = Make();
    Frames(1, 0.016);
    EXPECT_TRUE(animator->GetBool("isActive"));
    m->ClickBoost();
    Frames(1, 0.016);
    EXPECT_GT(slider->Value(), 0.0f);
    EXPECT_FALSE(animator->GetBool("isActive"));
    Frames(31, 1.0);
    EXPECT_FLOAT_EQ(slider->Value(), 0.0f);
    Frames(1, 0.016);
    EXPECT_TRUE(animator->GetBool("isActive"));
    EventManager::RewardedAdvertiseStatusEvent(false);
    Frames(1, 0.016);
    EXPECT_FALSE(animator->GetBool("isActive"));
}

TEST_F(BoostManager, SavesTheTimeLeftAndTheFreeUseAsTheNextStartReadsThem) {
    Manager* m = Make();
    m->ClickBoost();
    Frames(10, 1.0);
    EventManager::SaveGameEvent();
    const Json list = dv::Save::SaveCreator::GetReloadData("BSK");
    ASSERT_TRUE(list.is_array()) << list.dump();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(list[0].contains("cbtdk"));
    EXPECT_EQ(list[1], (Json{{"fbk", false}}));
    // The starting values -1 and true differ from the expected 20 and false, so a ReadSaved that
    // wrote neither would fail. 30 s of work less 10 s of frames leaves 20.
    float seconds = -1.0f;
    bool first = true;
    Manager::ReadSaved(list, seconds, first);
    EXPECT_NEAR(seconds, 20.0f, 1e-3);
    EXPECT_FALSE(first);
}

TEST_F(BoostManager, LabelsStackInPriorityOrderWithoutGaps) {
    auto* root = engine::GameObject::Create("Labels");
    engine::GameObject* labels[4];
    for (int i = 0; i < 4; ++i) {
        labels[i] = engine::GameObject::Create("Label" + std::to_string(i), root);
        // These heights serve as the slots: 0, -100, -200 and -300. Visible labels fill them from
        // the top in the order of the controller's fields assigned below, so with labels 1 and 3
        // active, label 1 moves up to 0 and label 3 to -100.
        labels[i]->SetPosition({0, -100.0f * static_cast<float>(i), 0});
    }
    root->SetActive(false);
    auto* c = root->AddComponent<Corrector>();
    c->speedLabel = labels[0];
    c->productLabel = labels[1];
    c->speedDonateLable = labels[2];
    c->productDonateLable = labels[3];
    root->SetActive(true);
    struct Case {
        std::array<bool, 4> active;
        std::array<float, 4> y;  // expected y of each active label
    };
    const Case cases[] = {
        {{false, true, false, false}, {0, 0, 0, 0}},
        {{false, true, false, true}, {0, 0, 0, -100}},
        {{true, false, true, true}, {0, 0, -100, -200}},
        {{true, true, true, true}, {0, -100, -200, -300}},
    };
    // The cases share the labels, so each starts from the heights the last one left. Label 3 goes
    // to -100, then -200, and has to come back to -300.
    for (const Case& k : cases) {
        for (int i = 0; i < 4; ++i) labels[i]->SetActive(k.active[static_cast<size_t>(i)]);
        Frames(1, 0.016);
        for (int i = 0; i < 4; ++i)
            if (k.active[static_cast<size_t>(i)]) {
                EXPECT_FLOAT_EQ(labels[i]->Position().y, k.y[static_cast<size_t>(i)]) << i;
            }
    }
}

// Four labels with a text each, under one controller.
Labels* MakeLabels(std::vector<engine::GameObject*>& out) {
    auto* root = engine::GameObject::Create("BoostLabels");
    for (const char* name : {"Click", "Magnet", "Ladle", "WildFarm"}) {
        auto* label = engine::GameObject::Create(name, root);
        // The controller is given the labels but not their texts. It has to find the Text under
        // each label itself.
        engine::GameObject::Create("Text", label)->AddComponent<ui::Text>();
        out.push_back(label);
    }
    root->SetActive(false);
    auto* c = root->AddComponent<Labels>();
    c->clickBoostLabel = out[0];
    c->magnetBoostLabel = out[1];
    c->ladleBoostLabel = out[2];
    c->wildFarmBoostLabel = out[3];
    root->SetActive(true);
    return c;
}

TEST_F(BoostLabels, HiddenAtCreationAndEachRoutineCountsItsOwnLabelDown) {
    std::vector<engine::GameObject*> labels;
    Labels* c = MakeLabels(labels);
    for (auto* l : labels) EXPECT_FALSE(l->ActiveSelf());
    ASSERT_TRUE(c->clickBoostText);
    c->StartRoutine(c->MagnetBoostUsed(3.0f));
    EXPECT_TRUE(labels[1]->ActiveSelf());
    EXPECT_FALSE(labels[0]->ActiveSelf());
    Frames(1, 1.0);
    EXPECT_FALSE(c->magnetBoostText->GetText().empty());
    // A pause of the game does not stop it.
    EventManager::GamePausedEvent();
    // With the second before the pause this makes 4 s for a boost of 3 s, so the label has to be
    // gone.
    Frames(3, 1.0);
    EXPECT_FALSE(labels[1]->ActiveSelf());
}

TEST_F(BoostLabels, TimeZeroShowsForOneCheckThenHides) {
    std::vector<engine::GameObject*> labels;
    Labels* c = MakeLabels(labels);
    c->StartRoutine(c->ClickBoostUsed(0.0f));
    EXPECT_TRUE(labels[0]->ActiveSelf());
    Frames(1, 0.016);
    EXPECT_FALSE(labels[0]->ActiveSelf());
}

TEST_F(BoostLabels, ReloadCountsTheTimeAwayDownToZero) {
    std::vector<engine::GameObject*> labels;
    Labels* c = MakeLabels(labels);
    c->StartRoutine(c->ClickBoostUsed(60.0f));
    c->clickBoostTimer->SetTime(30.0);
    clock.away = 45;
    c->Reload();  // the first load of the run: nothing
    EXPECT_FLOAT_EQ(c->clickBoostTimer->GetTime(), 30.0f);
    GameData::firstStart = false;
    // 30 s left and 45 s away give 0, not -15. Reload leaves the label visible; the routine hides
    // it on the next frame.
    c->Reload();
    EXPECT_FLOAT_EQ(c->clickBoostTimer->GetTime(), 0.0f);
    EXPECT_TRUE(labels[0]->ActiveSelf());
    Frames(1, 0.016);
    EXPECT_FALSE(labels[0]->ActiveSelf());
}

}  // namespace
