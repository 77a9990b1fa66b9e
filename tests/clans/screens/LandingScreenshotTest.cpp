#include <gtest/gtest.h>

#include "clans/screens/LandingClanPanel.h"
#include "foundation/assets/UICache.h"
#include "platform/window/Presenter.h"
#include "tests/clans/ClansScreensHarness.h"
#include "tests/clans/screens/ScreenshotSupport.h"

// Draws the landing panel offscreen when DELVMAR_LANDING_SHOT names the PNG to write and
// DELVMAR_LANDING_ART the folder holding the packed clans sheet ("clans.png" at scale 2, as the
// bundler writes it); skipped otherwise. No offline run of the game reaches this panel.
namespace {

using Json = nlohmann::ordered_json;
using clansscreenstest::Env;
using clansscreenstest::PackedCoreAtlas;

class LandingScreenshot : public clansscreenstest::ClansScreensHarness {
protected:
    LandingScreenshot() {
        withLanding = false;
        if (Env("DELVMAR_LANDING_ART") != nullptr) {
            atlas = PackedCoreAtlas(Env("DELVMAR_LANDING_ART"));
            Korvel::GameCore::Graphic::UICache::Instance().RegisterAtlas("core", atlas);
        }
    }
    ~LandingScreenshot() override { Korvel::GameCore::Graphic::UICache::Instance().UnregisterAtlas("core"); }

    Clans::ClanFullSettings Settings() override {
        Clans::ClanFullSettings settings = ClansScreensHarness::Settings();
        if (!atlas) return settings;
        auto pack = [this](const std::string& name) { return SpritePack{(*atlas)[name + "_big"], (*atlas)[name + "_small"]}; };
        settings.configuration->clanIcons.icons = std::vector<SpritePack>{pack("clan_emblem_01"), pack("clan_emblem_02")};
        settings.configuration->profileIcons.icons = std::vector<SpritePack>{pack("player_avatar_01"), pack("player_avatar_02")};
        return settings;
    }

    std::shared_ptr<Korvel::Dodevirur::EditableAtlas> atlas;
};

TEST_F(LandingScreenshot, AModeratorWithJoinRequestsAndAnOpenMenu) {
    const char* shot = Env("DELVMAR_LANDING_SHOT");
    if (shot == nullptr || !atlas) GTEST_SKIP() << "set DELVMAR_LANDING_SHOT and DELVMAR_LANDING_ART to draw it";
    std::string error;
    window::PresenterOptions options;
    auto presenter = window::Presenter::Create(options, error);
    ASSERT_NE(presenter, nullptr) << error;

    fake.Respond("clan-user/view", {{"state", 0}, {"clan_user", {{"player_id", "p1"}, {"clan_id", "c1"}, {"role", 2}}}});
    fake.Respond("clan/view", {{"clan",
                                {{"id", "c1"}, {"title", "Deep Diggers"}, {"score", 15230}, {"place", 12}, {"old_place", 15},
                                 {"amount_users", 4}, {"icon", {{"t", 0}, {"id", 1}}},
                                 {"clan_members", Json::array({{{"player_id", "p2"}, {"role", 3}, {"score", 20}},
                                                               {{"player_id", "p1"}, {"role", 2}, {"score", 10}},
                                                               {{"player_id", "p3"}, {"role", 0}, {"score", 5}},
                                                               {{"player_id", "p4"}, {"role", 0}, {"score", 4}}})}}}});
    fake.Respond("clan-user/main-info", {{"last_entry", 5}, {"unread", 0}});
    fake.Respond("clan-user/update-score", {{"score_updated", true}, {"clan_score", 15230}});
    gameServer.nicks = {{"p2", "Gravel King"}};
    Connect(true);
    ASSERT_TRUE(RunUntil([&] { return core->State().Initialized(); }));
    core->Show(canvas->Clans());
    auto* panel = dynamic_cast<Clans::UI::LandingClanPanel*>(Controller().CurrentPanel());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(RunUntil([&] { return log.Contains("Clans: landing shows Feed"); }));
    bool loaded = false;
    core->State().ProfileCache()->GetPlayerAsync("p2", [&](Clans::IPlayerProfile*) { loaded = true; }, nullptr);
    ASSERT_TRUE(RunUntil([&] { return loaded; }));
    Seconds(1);
    Clans::UI::Menu::Builder builder(panel->contextController->Preferences());
    builder.AddPlayerMenuItem("p2", nullptr, true).AddAnswerItem(nullptr).AddDemoteItem(nullptr).AddKickItem(nullptr);
    panel->contextController->ShowContextMenu(builder.Build(), {420, 300});
    Seconds(0.5);
    presenter->Draw();
    ASSERT_TRUE(presenter->SaveScreenshot(shot, error)) << error;
}

}  // namespace
