/*
 * Checks the alert controller alone, with plain game objects in its fields instead of the built
 * scene. Make() wires those fields and a fake clan core into the controller, then each test raises
 * a bus event, or calls the listener the controller registered, and looks at which objects are
 * active and what the texts say. The fields have to be set before the object is activated, because
 * activation is what starts the controller.
 */
#include "game/world/alerts/AlertController.h"

#include <gtest/gtest.h>

#include "framework/core/ClansServices.h"
#include "game/core/state/GameData.h"
#include "game/world/locations/Location.h"
#include "platform/engine/GameObject.h"
#include "tests/game/world/WorldTestSupport.h"

namespace {

using namespace Korvel::Delvmar;
using Managers::EventManager;

// Keeps the listener it is given so a test can play the clans window opening and closing, and
// remembers which token was handed back. The other calls do nothing.
class FakeClanCore : public IClanCore {
public:
    void InitState(const nlohmann::ordered_json&) override {}
    nlohmann::ordered_json ToJson() override { return {}; }
    void ConnectWithGame(IGameAdapter*, IAnalyticsAdapter*) override {}
    void Show(const ScreenRoot&) override {}
    void ShowFragment(const ScreenRoot&, FragmentKind) override {}
    void ShowFragment(const ScreenRoot&, const std::string&, const nlohmann::ordered_json&, bool) override {}
    uint64_t AddOnClansShowStateChanged(Block<bool> listener) override {
        listener_ = std::move(listener);
        // An arbitrary nonzero token: removed_ starts at 0, so finding 7 there proves that the
        // controller returned the token it got.
        return 7;
    }
    void RemoveOnClansShowStateChanged(uint64_t token) override { removed_ = token; }
    Block<bool> listener_;
    uint64_t removed_ = 0;
};

class AlertControllerTest : public gametest::GameTest {
protected:
    Controllers::AlertController* Make() {
        auto* object = engine::GameObject::Create("Alerts");
        object->SetActive(false);  // fields first, then Awake
        auto* alerts = object->AddComponent<Controllers::AlertController>();
        alerts->clanCore = &core_;
        // The UI root stays active, while the money screen and the blocker start inactive, so a
        // later check of ActiveSelf() shows a real change.
        alerts->uiElements = engine::GameObject::Create("UI");
        alerts->notEnoughtMoneyScreen = engine::GameObject::Create("Money");
        alerts->notEnoughtMoneyScreen->SetActive(false);
        for (auto& marker : alerts->soSmallPackStateElement) marker = engine::GameObject::Create("Pack");
        alerts->nextLocationScreen = engine::GameObject::Create("Next");
        alerts->lvlText = engine::GameObject::Create("Lvl")->AddComponent<ui::Text>();
        alerts->slowPercentText = engine::GameObject::Create("Slow")->AddComponent<ui::Text>();
        alerts->untouchebleArea = engine::GameObject::Create("Blocker");
        alerts->untouchebleArea->SetActive(false);
        object->SetActive(true);
        return alerts;
    }
    // The controller holds a plain pointer to this, so it lives in the fixture and not in Make().
    FakeClanCore core_;
};

// With 1500 missing, the 1000 pack is too small and its marker shows; the packs of 5000 and 20000
// would cover it, so theirs are switched off, although Make() left all three active.
TEST_F(AlertControllerTest, MissingMoneyShowsOnlyThePacksItExceeds) {
    auto* alerts = Make();
    GameData::smallGoldPackGoldCount = 1000;
    GameData::mediumGoldPackGoldCount = 5000;
    GameData::bigGoldPackGoldCount = 20000;
    int closes = 0;
    EventManager::CloseWinAdvBlock.Subscribe([&] { ++closes; });
    EventManager::NotEnoughtMoneyEvent(1500, nullptr, nullptr);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(alerts->notEnoughtMoneyScreen->ActiveSelf());
    EXPECT_TRUE(alerts->soSmallPackStateElement[0]->ActiveSelf());
    EXPECT_FALSE(alerts->soSmallPackStateElement[1]->ActiveSelf());
    EXPECT_FALSE(alerts->soSmallPackStateElement[2]->ActiveSelf());
}

// The level shown is locationNumber + 1, so 1 gives "2 MAIN_LVL". The percent is cut, not rounded:
// in float arithmetic 0.53f * 100 lands just under 53 and becomes 52, while 0.35f * 100 comes out
// as exactly 35.
TEST_F(AlertControllerTest, NextLocationWindowShowsTheLevelAndTheRigidityCutToWholePercent) {
    auto* alerts = Make();
    auto* location = engine::GameObject::Create("Location")->AddComponent<Location>();
    location->EarthRigidity = 0.35f;
    GameData::locationNumber = 1;
    EventManager::NextLocationEvent(*location);
    EXPECT_EQ(alerts->lvlText->GetText(), "2 MAIN_LVL");
    EXPECT_EQ(alerts->slowPercentText->GetText(), "+35%");
    struct Case {
        float rigidity;
        const char* text;
    };
    for (const Case c : {Case{0.53f, "+52%"}, Case{0.0f, "+0%"}, Case{0.55f, "+55%"}})
        EXPECT_EQ(Controllers::AlertController::RigidityText(c.rigidity), c.text) << c.rigidity;
}

// HideStorageAlert goes out on hiding alone, so the count stays at 1 when the UI returns. The
// blocker follows the flag passed to the clans listener.
TEST_F(AlertControllerTest, UiElementsAndTheClansBlocker) {
    auto* alerts = Make();
    int hides = 0;
    EventManager::HideStorageAlert.Subscribe([&] { ++hides; });
    EventManager::HideUIElementsEvent(false);
    EXPECT_EQ(hides, 1);
    EXPECT_FALSE(alerts->uiElements->ActiveSelf());
    EventManager::HideUIElementsEvent(true);
    EXPECT_EQ(hides, 1);
    EXPECT_TRUE(alerts->uiElements->ActiveSelf());
    ASSERT_TRUE(core_.listener_);
    core_.listener_(true);
    EXPECT_TRUE(alerts->untouchebleArea->ActiveSelf());
    core_.listener_(false);
    EXPECT_FALSE(alerts->untouchebleArea->ActiveSelf());
    // Destroying the controller must unregister its listener, or the clan core would be left
    // calling into a dead object.
    engine::DestroyImmediate(alerts->GetGameObject());
    EXPECT_EQ(core_.removed_, 7u);
}

}  // namespace
