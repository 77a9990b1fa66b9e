/*
 * Renders the landing screen in three states, with a menu open, as a chat and under the photo
 * viewer, and compares sample pixels with expected colours. The fixture puts one loaded sheet both
 * into the UI cache and into the settings. Each test then takes the same course: create a
 * presenter, set the server's answers, connect, wait until the core is initialised, show the
 * panel, let answers and animations come to rest, draw, save and probe. Answers are settled before
 * the last scripted wait, because they arrive in real time while scripted frames take none.
 */
#include <gtest/gtest.h>

#include "clans/screens/LandingClanPanel.h"
#include "foundation/assets/UICache.h"
#include "platform/pictures/Png.h"
#include "platform/window/Presenter.h"
#include "tests/clans/ClansScreensHarness.h"
#include "tests/clans/PackedCoreAtlas.h"

// Draws the landing panel offscreen when DELVMAR_LANDING_SHOT names the PNG to write and
// DELVMAR_LANDING_ART the folder holding the packed clans sheet ("clans.png" at scale 2, as the
// bundler writes it); skipped otherwise. No offline run of the game reaches this panel.
namespace {

using Json = nlohmann::ordered_json;
using clansscreenstest::At540;
using clansscreenstest::Env;
using clansscreenstest::PackedCoreAtlas;

// Loads the sheet for one test and gives it up afterwards. withLanding is cleared because the
// tests cast the current panel to the real LandingClanPanel and fail if they get another kind.
class LandingScreenshot : public clansscreenstest::ClansScreensHarness {
protected:
    LandingScreenshot() {
        withLanding = false;
        // Without the art folder the atlas stays null and nothing is registered; each test takes
        // the null atlas as its sign to skip.
        if (Env("DELVMAR_LANDING_ART") != nullptr) {
            atlas = clansscreenstest::PackedCoreAtlas(Env("DELVMAR_LANDING_ART"));
            Korvel::GameCore::Graphic::UICache::Instance().RegisterAtlas("core", atlas);
        }
    }
    // The cache is a shared instance that outlives the test, so a sheet left in it would still
    // answer to "core" in later tests. This also runs after a skipped test that registered
    // nothing.
    ~LandingScreenshot() override { Korvel::GameCore::Graphic::UICache::Instance().UnregisterAtlas("core"); }

    // Keeps the harness's settings and replaces only the two icon lists, so the emblems and
    // avatars drawn come from the packed sheet.
    Clans::ClanFullSettings Settings() override {
        Clans::ClanFullSettings settings = ClansScreensHarness::Settings();
        if (!atlas) return settings;
        // Each icon is a pair of sprites found by suffix: "clan_emblem_01" takes
        // "clan_emblem_01_big" and "clan_emblem_01_small". The lambda dereferences the atlas, so
        // it has to stay below the null check.
        auto pack = [this](const std::string& name) { return SpritePack{(*atlas)[name + "_big"], (*atlas)[name + "_small"]}; };
        settings.configuration->clanIcons.icons = std::vector<SpritePack>{pack("clan_emblem_01"), pack("clan_emblem_02")};
        settings.configuration->profileIcons.icons = std::vector<SpritePack>{pack("player_avatar_01"), pack("player_avatar_02")};
        return settings;
    }

    std::shared_ptr<Korvel::Dodevirur::EditableAtlas> atlas;
};

TEST_F(LandingScreenshot, AModeratorWithJoinRequestsAndAnOpenMenu) {
    const char* shot = Env("DELVMAR_LANDING_SHOT");
    // Skipping comes before the presenter is created, so a run without the two variables needs no
    // drawing surface.
    if (shot == nullptr || !atlas) GTEST_SKIP() << "set DELVMAR_LANDING_SHOT and DELVMAR_LANDING_ART to draw it";
    std::string error;
    window::PresenterOptions options;
    auto presenter = window::Presenter::Create(options, error);
    ASSERT_NE(presenter, nullptr) << error;

    // The answers are in place before Connect, because the core starts asking once it is
    // connected. The player is p1 with role 2, below p2 with 3 and above p3 and p4 with 0.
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
    // The log line tells that the panel has got as far as its feed; the menu must open over that
    // state and not over an earlier one.
    ASSERT_TRUE(RunUntil([&] { return log.Contains("Clans: landing shows Feed"); }));
    // The menu below is about p2, so p2's profile is fetched first. Otherwise the nickname could
    // arrive before or after the picture, depending on the run.
    bool loaded = false;
    core->State().ProfileCache()->GetPlayerAsync("p2", [&](Clans::IPlayerProfile*) { loaded = true; }, nullptr);
    ASSERT_TRUE(RunUntil([&] { return loaded; }));
    Seconds(1);
    // The menu is built by hand instead of by a tap on a message. Its callbacks are null because
    // no row is pressed here. The kick row is added last and is probed 143 units below the profile
    // row.
    Clans::UI::Menu::Builder builder(panel->contextController->Preferences());
    builder.AddPlayerMenuItem("p2", nullptr, true).AddAnswerItem(nullptr).AddDemoteItem(nullptr).AddKickItem(nullptr);
    panel->contextController->ShowContextMenu(builder.Build(), {420, 300});
    // A fatal assertion inside a helper only returns from that helper. The wrapper stops the test
    // too, so that an unsettled panel is not drawn.
    ASSERT_NO_FATAL_FAILURE(SettleAnswers(panel));
    Seconds(0.5);
    presenter->Draw();
    // Saved before the probes, so that a wrong colour still leaves a picture to look at.
    ASSERT_TRUE(presenter->SaveScreenshot(shot, error)) << error;
    clansscreenstest::ExpectPixels(*presenter, {
        At540("the panel's background", 20, 500, 0xCECAC8),
        At540("the close button", 490, 70, 0x76200F),
        At540("the clan plate's emblem rim", 30, 215, 0xC69046),
        At540("the join-request badge", 455, 212, 0xA33B3D),
        At540("the menu's card", 280, 620, 0xFFFFFF),
        At540("the profile row's icon", 175, 440, 0x1C1C3B),
        At540("the kick row's icon", 175, 583, 0xC54343),
        At540("the write button", 250, 937, 0x76200F),
    });
}

// The chat of a member: text messages in author blocks, notices, a resource request, the divider.
// DELVMAR_CHAT_SHOT names its PNG (with DELVMAR_LANDING_ART as above).
TEST_F(LandingScreenshot, AMemberReadsTheChat) {
    const char* shot = Env("DELVMAR_CHAT_SHOT");
    if (shot == nullptr || !atlas) GTEST_SKIP() << "set DELVMAR_CHAT_SHOT and DELVMAR_LANDING_ART to draw it";
    std::string error;
    window::PresenterOptions options;
    auto presenter = window::Presenter::Create(options, error);
    ASSERT_NE(presenter, nullptr) << error;

    fake.Respond("clan-user/view", {{"state", 0}, {"clan_user", {{"player_id", "p1"}, {"clan_id", "c1"}, {"role", 1}}}});
    fake.Respond("clan/view", {{"clan",
                                {{"id", "c1"}, {"title", "Deep Diggers"}, {"tag", "DIG42"}, {"score", 15230}, {"place", 12},
                                 {"amount_users", 3}, {"icon", {{"t", 0}, {"id", 1}}},
                                 {"clan_members", Json::array({{{"player_id", "p2"}, {"role", 3}, {"score", 20}},
                                                               {{"player_id", "p1"}, {"role", 1}, {"score", 10}},
                                                               {{"player_id", "p3"}, {"role", 1}, {"score", 5}}})}}}});
    // last_entry is 14, so entries 15 to 20 are newer and 14 down to 8 are not. The timeline needs
    // both sides for the divider to have a place.
    fake.Respond("clan-user/main-info", {{"last_entry", 14}, {"unread", 0}});
    fake.Respond("clan-user/update-score", {{"score_updated", true}, {"clan_score", 15230}});
    auto item = [](int64_t id, int type, const char* player, int64_t date, Json info) {
        return Json{{"id", id}, {"player_id", player}, {"date", date}, {"type", type}, {"info", std::move(info)}};
    };
    // Dates are given as ages counted back from one moment, so the gaps between entries are the
    // same on each run.
    const int64_t t = now;
    // Newest first, with ids falling from 20. Entries 19 and 18 are both by p2, which gives a
    // block of two messages. The request in 17 stands at 30 of 90, a bar one third full: the
    // probes at x 150 and x 300 on the same height expect the filled and the empty colour.
    Json timeline = Json::array({
        item(20, 311, "p1", t - 30, {{"message", "On my way down!"}}),
        item(19, 311, "p2", t - 60, {{"message", "Who needs iron?"}}),
        item(18, 311, "p2", t - 90, {{"message", "Great dig today, team"}}),
        item(17, 305, "p3", t - 400, {{"request_id", "r1"}, {"resource_type", 1}, {"resource_id", 7}, {"value", 90}, {"cur_value", 30}}),
        item(16, 313, "p3", t - 900, {{"admin_id", "p2"}}),
        item(15, 311, "p3", t - 1000, {{"message", "Hello everyone"}}),
        item(14, 304, "p3", t - 1100, Json::object()),
    });
    // Adds ids 13 down to 8, each 10 older than the one before. With the seven above that makes 13
    // entries, enough for the wait for 10 rows below.
    for (int i = 0; i < 6; ++i) timeline.push_back(item(13 - i, 311, "p2", t - 5000 - i * 10, {{"message", "older news"}}));
    fake.Respond("clan/get-timeline", {{"timeline", timeline}});
    gameServer.nicks = {{"p2", "Gravel King"}, {"p3", "Ore Queen"}};
    Connect(true);
    ASSERT_TRUE(RunUntil([&] { return core->State().Initialized(); }));
    core->Show(canvas->Clans());
    auto* panel = dynamic_cast<Clans::UI::LandingClanPanel*>(Controller().CurrentPanel());
    ASSERT_NE(panel, nullptr);
    // The feed is tested for null first, as the panel may not have made it yet when the wait
    // begins.
    ASSERT_TRUE(RunUntil([&] { return panel->feed && panel->feed->MessageRows() >= 10; }));
    ASSERT_NO_FATAL_FAILURE(SettleAnswers(panel));
    Seconds(1.5);
    presenter->Draw();
    ASSERT_TRUE(presenter->SaveScreenshot(shot, error)) << error;
    clansscreenstest::ExpectPixels(*presenter, {
        At540("the chat's background", 30, 500, 0xFBF6F0),
        At540("the clan emblem", 90, 215, 0xF0AD4E),
        At540("the friends card's icon", 188, 335, 0x2F7D6B),
        At540("the request's filled bar", 150, 567, 0x2E8B57),
        At540("the request's empty bar", 300, 567, 0xD3D0CC),
        At540("the give button", 420, 597, 0x8A8078),
        At540("the scroll-down button", 488, 872, 0x8D2109),
    });
}

// The photo viewer over the landing panel, opened on a picture of known colours, fitted to the
// screen's width. DELVMAR_PHOTO_SHOT names the PNG prefix ("-fit.png" is added).
TEST_F(LandingScreenshot, ThePhotoViewerFitsAPicture) {
    const char* shot = Env("DELVMAR_PHOTO_SHOT");
    if (shot == nullptr || !atlas) GTEST_SKIP() << "set DELVMAR_PHOTO_SHOT and DELVMAR_LANDING_ART to draw it";
    std::string error;
    auto presenter = window::Presenter::Create(window::PresenterOptions{}, error);
    ASSERT_NE(presenter, nullptr) << error;
    fake.Respond("clan-user/view", {{"state", 0}, {"clan_user", {{"player_id", "p1"}, {"clan_id", "c1"}, {"role", 1}}}});
    fake.Respond("clan/view", {{"clan", {{"id", "c1"}, {"title", "Deep Diggers"}, {"score", 15230}, {"place", 12}}}});
    fake.Respond("clan-user/main-info", {{"last_entry", 5}, {"unread", 0}});
    fake.Respond("clan-user/update-score", {{"score_updated", true}, {"clan_score", 15230}});
    fake.Respond("clan/get-timeline", {{"timeline", Json::array()}});
    Connect(true);
    ASSERT_TRUE(RunUntil([&] { return core->State().Initialized(); }));
    core->Show(canvas->Clans());
    auto* panel = dynamic_cast<Clans::UI::LandingClanPanel*>(Controller().CurrentPanel());
    ASSERT_NE(panel, nullptr);
    Seconds(1);

    // 1600 x 800: wider than the screen, so the viewer fits it to the width, a band across the
    // middle; red on the left half, blue on the right, a white square in the middle.
    pictures::Picture picture;
    picture.width = 1600;
    picture.height = 800;
    // Four bytes for each pixel, 5,120,000 in all. The cast makes the whole product run in size_t.
    picture.rgba.resize(static_cast<size_t>(picture.width) * picture.height * 4);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            // Both comparisons are strict, so the square covers x 701 to 899 and y 301 to 499, 199
            // pixels each way.
            const bool middle = std::abs(x - 800) < 100 && std::abs(y - 400) < 100;
            const uint32_t rgb = middle ? 0xFFFFFF : x < 800 ? 0xC0392B : 0x2980B9;
            // Rows lie one after another without padding: the pixel at x 1, y 1 starts at byte
            // (1600 + 1) * 4 = 6404.
            uint8_t* px = &picture.rgba[(static_cast<size_t>(y) * picture.width + x) * 4];
            // Shifts bind tighter than &, so 0xC0392B is stored as C0, 39, 2B, followed by a full
            // alpha.
            px[0] = rgb >> 16 & 0xFF, px[1] = rgb >> 8 & 0xFF, px[2] = rgb & 0xFF, px[3] = 0xFF;
        }
    std::string png;
    // The texture is made from encoded image bytes, not raw pixels, so the picture goes through
    // PNG first.
    ASSERT_TRUE(pictures::EncodePng(picture, png, error)) << error;
    panel->photoController->image->SetTexture(ui::Texture::FromBytes("photo", png));
    panel->photoController->Show();
    ASSERT_NO_FATAL_FAILURE(SettleAnswers(panel));
    Seconds(0.5);
    presenter->Draw();
    ASSERT_TRUE(presenter->SaveScreenshot(std::string(shot) + "-fit.png", error)) << error;
    // On a screen 540 wide the picture shrinks to 540 x 270. Centred on y 480 it covers y 345 to
    // 615, so the probes at 200 and 800 fall on the black around it. The white square becomes
    // about 67 wide, x 236 to 304, which leaves x 60 red and x 480 blue.
    clansscreenstest::ExpectPixels(*presenter, {
        At540("the background above the picture", 270, 200, 0x000000),
        At540("the background below the picture", 270, 800, 0x000000),
        At540("the picture's left half", 60, 420, 0xC0392B),
        At540("the picture's right half", 480, 540, 0x2980B9),
        At540("the picture's middle", 270, 480, 0xFFFFFF),
    });
}

}  // namespace
