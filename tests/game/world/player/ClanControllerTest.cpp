/*
 * Checks when the clan button opens. ClanController compares GameData::deep with the configured
 * clan_unlock_km over a few frames, and until the depth is reached a cover button answers taps
 * with a notice. The fixture builds the controller and collects those notices.
 */
#include "game/world/player/ClanController.h"

#include <gtest/gtest.h>

#include "game/core/state/GameData.h"
#include "platform/engine/GameObject.h"
#include "tests/game/world/WorldTestSupport.h"

namespace {

using namespace Korvel::Delvmar;

class ClanControllerTest : public gametest::GameTest {
protected:
    ClanController* Make(const nlohmann::ordered_json& config) {
        // The controller gets only a raw pointer, so the fixture owns the configuration. Calling
        // Make again frees the former one, which is why the first test destroys each controller
        // before the next round.
        config_ = std::make_unique<GameConfigurationManager>(config);
        auto* controller = engine::GameObject::Create("ClanController")->AddComponent<ClanController>();
        controller->gameConfigurationManager = config_.get();
        controller->cantUseClanButton = engine::GameObject::Create("Cover")->AddComponent<ui::Button>();
        controller->clanButton = engine::GameObject::Create("Clans")->AddComponent<ui::Button>();
        controller->showWarning = [this](const std::string& text) { notices_.push_back(text); };
        return controller;
    }
    std::unique_ptr<GameConfigurationManager> config_;
    std::vector<std::string> notices_;
};

TEST_F(ClanControllerTest, UnlocksAtTheConfiguredDepthAndTheNoticeSaysWholeKilometres) {
    struct Case {
        int unlock;
        double deep;
        bool unlocked;
        std::string km;
    };
    // The unlock value is in metres and the depth has to reach it: 4999.5 stays locked and 5000
    // opens. In the notice 2500 / 1000 = 2.5 becomes "2".
    for (const Case& c : {Case{5000, 4999.5, false, "5"}, Case{5000, 5000, true, "5"}, Case{2500, 100, false, "2"}}) {
        auto* controller = Make({{"Clan", {{"clan_unlock_km", c.unlock}}}});
        GameData::deep = c.deep;
        Frames(3, 0.01);
        EXPECT_EQ(controller->allRight, c.unlocked) << c.unlock << " " << c.deep;
        EXPECT_EQ(controller->clanButton->Interactable(), c.unlocked);
        EXPECT_EQ(controller->cantUseClanButton->GetGameObject()->ActiveSelf(), !c.unlocked);
        notices_.clear();
        // Invoke runs the handlers directly, so a notice arrives even in the unlocked case, where
        // the cover is hidden.
        controller->cantUseClanButton->OnClick().Invoke();
        EXPECT_EQ(notices_.size(), 1u);
        EXPECT_EQ(ClanController::FormatLockNotice("Clans at {[0]} km", c.unlock), "Clans at " + c.km + " km");
        engine::DestroyImmediate(controller->GetGameObject());
    }
}

TEST_F(ClanControllerTest, WithoutTheClanSectionTheButtonStaysLockedAndSilent) {
    auto* controller = Make(nlohmann::ordered_json::object());
    GameData::deep = 1e9;
    Frames(3, 0.01);
    EXPECT_FALSE(controller->allRight);
    EXPECT_FALSE(controller->clanButton->Interactable());
    controller->cantUseClanButton->OnClick().Invoke();
    EXPECT_TRUE(notices_.empty());
}

}  // namespace
