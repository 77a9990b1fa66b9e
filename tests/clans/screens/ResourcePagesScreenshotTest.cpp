#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "clans/fragments/resources/ResourceRequestFragment.h"
#include "clans/fragments/resources/ResourceTakeFragment.h"
#include "clans/screens/LandingClanPanel.h"
#include "foundation/assets/UICache.h"
#include "platform/net/HttpClient.h"
#include "platform/window/Presenter.h"
#include "tests/clans/ClansScreensHarness.h"
#include "tests/clans/PackedCoreAtlas.h"

// Draws the resource pages and the photo viewer offscreen over the landing panel when
// DELVMAR_RESOURCES_SHOT names the pictures' path prefix ("-take.png", "-taking.png",
// "-request.png", "-photo.png" are added) and DELVMAR_LANDING_ART the packed clans sheet's folder.
namespace {

using clansscreenstest::Env;
using Json = nlohmann::ordered_json;

class ResourcePagesScreenshot : public clansscreenstest::ClansScreensHarness {
protected:
    ResourcePagesScreenshot() {
        withLanding = false;
        if (Env("DELVMAR_LANDING_ART") != nullptr) {
            atlas = clansscreenstest::PackedCoreAtlas(Env("DELVMAR_LANDING_ART"));
            Korvel::GameCore::Graphic::UICache::Instance().RegisterAtlas("core", atlas);
        }
    }
    ~ResourcePagesScreenshot() override { Korvel::GameCore::Graphic::UICache::Instance().UnregisterAtlas("core"); }
    Clans::ClanFullSettings Settings() override {
        Clans::ClanFullSettings settings = ClansScreensHarness::Settings();
        const Json params = {{"income_donation_old_time", 600}, {"income_donation_forget_time", 86400}};
        settings.parameters.warehouse = Clans::WarehouseConfig(&params);
        if (atlas) {
            auto pack = [this](const std::string& name) { return SpritePack{(*atlas)[name + "_big"], (*atlas)[name + "_small"]}; };
            settings.configuration->profileIcons.icons = std::vector<SpritePack>{pack("player_avatar_01"), pack("player_avatar_02")};
        }
        return settings;
    }
    void Save(window::Presenter& presenter, const std::string& suffix,
              const std::vector<clansscreenstest::PixelProbe>& probes = {}) {
        std::string error;
        presenter.Draw();
        EXPECT_TRUE(presenter.SaveScreenshot(std::string(Env("DELVMAR_RESOURCES_SHOT")) + suffix, error)) << error;
        clansscreenstest::ExpectPixels(presenter, probes);
    }
    // Answers come over a real socket in real time while a scripted frame takes none, so a picture
    // taken a fixed number of frames after an event shows whichever answers happened to be in by
    // then (in an optimised build often none: the chat's loader still covers the page). Frames of
    // no length run until nothing is on its way or waited for (a request goes out a frame after
    // it is asked for); the scripted time after it is then the same on every run.
    void Settle() { SettleAnswers(landing); }
    Clans::UI::LandingClanPanel* landing = nullptr;
    std::shared_ptr<Korvel::Dodevirur::EditableAtlas> atlas;
    // Amounts as the game writes them: whole numbers here.
    class Game : public clanstest::ResourceGameAdapter {
    public:
        std::string AmountToPrettyString(double amount) override { return std::to_string(static_cast<int64_t>(amount)); }
    };
    Game rich;
};

TEST_F(ResourcePagesScreenshot, TakeRequestAndPhoto) {
    if (Env("DELVMAR_RESOURCES_SHOT") == nullptr || !atlas) GTEST_SKIP() << "set DELVMAR_RESOURCES_SHOT and DELVMAR_LANDING_ART to draw them";
    std::string error;
    auto presenter = window::Presenter::Create(window::PresenterOptions{}, error);
    ASSERT_NE(presenter, nullptr) << error;
    rich.resources = {{1, 7, "clan_icon_public", "RES_OAK"}, {2, 1, "clan_subscription", "RES_STONE"}};
    rich.stocks = {{{1, 7}, 100}, {{2, 1}, 100}};
    gameServer.nicks = {{"p2", "Gravel King"}, {"p3", "Ore Queen"}};
    fake.Respond("clan-user/view", {{"state", 0}, {"clan_user", {{"player_id", "p1"}, {"clan_id", "c1"}, {"role", 1}}}});
    fake.Respond("clan/view", {{"clan", {{"id", "c1"}, {"title", "Deep Diggers"}, {"score", 15230}, {"place", 12}}}});
    fake.Respond("clan-user/main-info", {{"last_entry", 5}, {"unread", 0}});
    fake.Respond("clan-user/update-score", {{"score_updated", true}, {"clan_score", 15230}});
    fake.Respond("clan-user/check-resource", {{"requests", Json::object()}});
    // The chat under the pages answers late, as a real server may: each picture waits for it.
    fake.Always("clan/get-timeline",
                fixtures::Answer::Envelope({{"timeline", Json::array()}}).Delayed(std::chrono::milliseconds(150)));
    Json donations = Json::array();
    for (int i = 0; i < 6; ++i)
        donations.push_back({{"donation_id", "d" + std::to_string(i)}, {"player_id", i % 2 == 0 ? "p2" : "p3"},
                             {"value", 150 * (i + 1)}, {"resource_type", i % 2 == 0 ? 1 : 2}, {"resource_id", i % 2 == 0 ? 7 : 1},
                             {"grab_time", now - (i < 3 ? 4000 - i * 100 : 300 - i * 10)}});
    core->InitState({{"rgstrd", true}, {"wrhs", {{"rqst_blck_tm", 0}, {"out_dnts", Json::array()}, {"in_dnts", donations}}}});
    core->ConnectWithGame(&rich, &analytics);
    ASSERT_TRUE(RunUntil([&] { return core->State().Initialized(); }));
    core->Show(canvas->Clans());
    auto* panel = dynamic_cast<Clans::UI::LandingClanPanel*>(Controller().CurrentPanel());
    ASSERT_NE(panel, nullptr);
    landing = panel;
    Seconds(1);

    panel->fragmentsController->ShowResourceTake();
    auto* take = dynamic_cast<Clans::UI::ResourceTakeFragment*>(panel->fragmentsController->CurrentFragment());
    ASSERT_NE(take, nullptr);
    ASSERT_TRUE(RunUntil([&] { return take->infiniteController->Initiated(); }));
    Settle();
    Seconds(0.6);
    using clansscreenstest::At540;
    Save(*presenter, "-take.png",
         {At540("the page's background", 300, 700, 0xF6F1EB), At540("the first row", 60, 128, 0xF8F1E8),
          At540("the first row's resource", 358, 120, 0x3E94E3), At540("the second row's resource", 360, 200, 0xFFC53D),
          At540("the divider before the recent ones", 120, 354, 0xC54343), At540("the take-all button", 200, 895, 0x8D2109)});
    take->takeActiveButton->onClick.Invoke();
    Frames(1);
    Settle();
    Seconds(1.2);
    // Mid-take: the older rows are gone, the rest moved up, the divider faded, the button greyed.
    Save(*presenter, "-taking.png",
         {At540("the third row's resource, now first", 358, 150, 0x3A8FDF),
          At540("the divider, faded out over a row", 120, 354, 0xF8F1E8),
          At540("the fourth row's resource, now second", 356, 258, 0xFFC53D),
          At540("the greyed take-all button", 200, 895, 0xC1BAB2)});
    Seconds(6);

    panel->fragmentsController->ShowResourceRequests();
    Frames(1);
    Settle();
    Seconds(0.6);
    Save(*presenter, "-request.png",
         {At540("the first resource's picture", 60, 190, 0x368ADA), At540("the second resource's picture", 52, 262, 0xFFC53D),
          At540("the second row's lower edge", 300, 304, 0xC9B49C),
          At540("the back button", 22, 42, 0x8D2109)});
    panel->fragmentsController->CloseAll();
    Seconds(0.5);

    std::ifstream png(std::string(Env("DELVMAR_LANDING_ART")) + "/flags.png", std::ios::binary);
    std::ostringstream bytes;
    bytes << png.rdbuf();
    panel->photoController->image->SetTexture(ui::Texture::FromBytes("photo", bytes.str()));
    panel->photoController->Show();
    Settle();
    Seconds(0.5);
    Save(*presenter, "-photo.png");
}

}  // namespace
