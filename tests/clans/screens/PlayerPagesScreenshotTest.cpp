/*
 * Takes one fragment stack through four pages in a single test, a player's profile, the invites,
 * the support contacts and the player's own editor, with a picture and pixel checks for each. The
 * fixture adds the packed sheet to PlayerPagesTest, whose stack, game and referral objects the
 * test fills directly. Between pages the stack is emptied and given half a scripted second, so
 * that the next picture shows one page alone. Each page then gets a full second before it is
 * drawn.
 */
#include <gtest/gtest.h>

#include "clans/screens/LandingClanPanel.h"
#include "foundation/assets/UICache.h"
#include "platform/window/Presenter.h"
#include "tests/clans/fragments/PlayerPagesTestSupport.h"
#include "tests/clans/PackedCoreAtlas.h"

// Draws the profile, invite and support pages offscreen into the folder DELVMAR_PAGES_SHOT, with
// the packed clans sheet of DELVMAR_LANDING_ART (see LandingScreenshot); skipped otherwise.
namespace {

using clansscreenstest::Env;
using playerpagestest::Json;

// The atlas is null when no art folder is named; Settings then keeps the base lists and the test
// skips.
class PlayerPagesScreenshot : public playerpagestest::PlayerPagesTest {
protected:
    PlayerPagesScreenshot() {
        if (Env("DELVMAR_LANDING_ART") != nullptr) {
            atlas = clansscreenstest::PackedCoreAtlas(Env("DELVMAR_LANDING_ART"));
            Korvel::GameCore::Graphic::UICache::Instance().RegisterAtlas("core", atlas);
        }
    }
    // Takes the sheet out of the shared cache, so that tests run later in the same process do not
    // find it under "core".
    ~PlayerPagesScreenshot() override { Korvel::GameCore::Graphic::UICache::Instance().UnregisterAtlas("core"); }

    Clans::ClanFullSettings Settings() override {
        Clans::ClanFullSettings settings = PlayerPagesTest::Settings();
        if (!atlas) return settings;
        auto pack = [this](const std::string& name) { return SpritePack{(*atlas)[name + "_big"], (*atlas)[name + "_small"]}; };
        settings.configuration->clanIcons.icons = std::vector<SpritePack>{pack("clan_emblem_01"), pack("clan_emblem_02")};
        // Four avatars, so that the editor has a real choice to show; the icon id 1 set in the
        // test picks the second of them.
        settings.configuration->profileIcons.icons =
            std::vector<SpritePack>{pack("player_avatar_01"), pack("player_avatar_02"), pack("player_avatar_03"), pack("player_avatar_04")};
        return settings;
    }
    // Draws the current page and writes it under its name: "profile" becomes "/profile.png" in the
    // folder. The folder variable must be set, which the test checks before its first call. If
    // saving fails, the assertion leaves only this method: the page's probes are passed over and
    // the test goes on to the next page.
    void Shoot(window::Presenter& presenter, const std::string& name,
               const std::vector<clansscreenstest::PixelProbe>& probes = {}) {
        std::string error;
        presenter.Draw();
        ASSERT_TRUE(presenter.SaveScreenshot(std::string(Env("DELVMAR_PAGES_SHOT")) + "/" + name + ".png", error)) << error;
        clansscreenstest::ExpectPixels(presenter, probes);
    }

    std::shared_ptr<Korvel::Dodevirur::EditableAtlas> atlas;
};

TEST_F(PlayerPagesScreenshot, ProfileInvitesAndSupport) {
    if (Env("DELVMAR_PAGES_SHOT") == nullptr || !atlas) GTEST_SKIP() << "set DELVMAR_PAGES_SHOT and DELVMAR_LANDING_ART to draw them";
    std::string error;
    window::PresenterOptions options;
    auto presenter = window::Presenter::Create(options, error);
    ASSERT_NE(presenter, nullptr) << error;

    // Names for the profile's player and for the two invited friends, set before the connection
    // like the icon below.
    gameServer.nicks = {{"p2", "Gravel King"}, {"p7", "Pebble"}, {"p8", "Quartz"}};
    game.icon = R"({"t":0,"id":1})";  // the editor shows the second avatar, not the default
    Connect(true);
    // The clan is built straight from this node, without a server answer. It is passed by pointer,
    // and the node lives until the end of the test. is_public is false so that the private mark is
    // there to probe.
    const Json node{{"id", "c1"}, {"title", "Deep Diggers"}, {"score", 15230}, {"place", 12}, {"amount_users", 4},
                    {"max_users", 30}, {"is_public", false}, {"icon", {{"t", 0}, {"id", 1}}},
                    {"clan_members", Json::array({{{"player_id", "p2"}, {"role", 1}, {"score", 20}, {"last_online_date", now - 7200}}})}};
    stack->ShowPlayerInfo("p2", nullptr, std::make_shared<Clans::Clan>(&node));
    Seconds(1);
    using clansscreenstest::At540;
    Shoot(*presenter, "profile",
          {At540("the page's background", 270, 700, 0xEFE5DA), At540("the back button", 40, 40, 0x8D2109),
           At540("the player's avatar", 232, 118, 0x5CB85C), At540("the clan plate's emblem", 75, 535, 0xF0AD4E),
           At540("the private clan's mark", 470, 506, 0x8868D8)});

    stack->CloseAll();
    Seconds(0.5);
    // Filled before the page opens. The first friend has the flag false and is the one whose
    // reward button is probed; the second has it true. Their avatars are probed 72 units apart,
    // one row.
    referals.SetInformation({{"i1", "p7", false}, {"i2", "p8", true}}, {now - 3600, now - 60});
    stack->ShowInvites();
    Seconds(1);
    Shoot(*presenter, "invites",
          {At540("the page's background", 270, 600, 0xEFE5DA), At540("the share button", 170, 220, 0x8D2109),
           At540("the first friend's avatar", 62, 355, 0x5CB85C), At540("the first friend's reward button", 470, 385, 0x8D2109),
           At540("the second friend's avatar", 62, 427, 0x5CB85C)});

    stack->CloseAll();
    Seconds(0.5);
    auto* page = dynamic_cast<Clans::UI::SupportFragment*>(stack->CreatePage(core->Settings().configuration->fragments.Support()));
    // The contacts are set between creating the page and adding it to the stack, so they are there
    // when the page is first shown.
    page->contacts = Clans::UI::SupportFragment::Contacts{"123", "support@delvmar.example", "Delvmar support",
                                                          "https://delvmar.example/community"};
    stack->AddFragment(page);
    Seconds(1);
    Shoot(*presenter, "support",
          {At540("the page's background", 270, 700, 0xEFE5DA), At540("the community button", 160, 480, 0x8D2109),
           At540("the write button", 130, 560, 0x8D2109), At540("the write button's right end", 400, 610, 0x8D2109)});

    stack->CloseAll();
    Seconds(0.5);
    stack->ShowPlayerEdit();
    Seconds(1);
    // Nothing has been edited yet, so the save button is expected in grey, 0xBFB7AE, and not in
    // the 0x8D2109 of the random button.
    Shoot(*presenter, "edit",
          {At540("the page's background", 270, 700, 0xEFE5DA), At540("the nickname field", 150, 150, 0xFFFFFF),
           At540("the chosen avatar", 225, 300, 0x5BC0DE), At540("the chosen avatar's body", 270, 360, 0x37474F),
           At540("the random button", 250, 410, 0x8D2109), At540("the save button, not yet allowed", 260, 875, 0xBFB7AE),
           // The price end of the button lies below the stack's scroll-to-top button, not under it.
           At540("the save button's price end", 484, 915, 0xBFB7AE)});
}

}  // namespace
