/*
 * Renders three pages to PNG files and compares chosen pixels with expected colours. The
 * constructor loads the packed sheet and registers it, so that Settings can take icons from it and
 * the pages find their sprites. The test then walks one game through three views, the player's own
 * clan, a clan seen from outside and the join requests, validating the player between them because
 * the role decides what is drawn. Without both environment variables the test is skipped.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "foundation/assets/UICache.h"
#include "platform/window/Presenter.h"
#include "tests/clans/PackedCoreAtlas.h"
#include "tests/clans/fragments/claninfo/ClanPageHarness.h"

// Draws the clan page (own clan, another clan) and the join requests page offscreen when
// DELVMAR_CLAN_PAGE_SHOT names the PNG prefix and DELVMAR_LANDING_ART the folder of the packed
// clans sheet; skipped otherwise. No offline run of the game reaches these pages.
namespace {

using namespace clanpagetest;

// A variable set to nothing is treated like one that is not set, so callers compare with null
// alone.
const char* Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

class ClanPageScreenshot : public ClanPageHarness {
protected:
    // Done in the constructor because it runs before SetUp, by which time the atlas has to be
    // registered. Without the folder the atlas stays null, and both Settings and the test look at
    // that.
    ClanPageScreenshot() {
        if (Env("DELVMAR_LANDING_ART") != nullptr) {
            atlas = clansscreenstest::PackedCoreAtlas(Env("DELVMAR_LANDING_ART"));
            Korvel::GameCore::Graphic::UICache::Instance().RegisterAtlas("core", atlas);
        }
    }
    ~ClanPageScreenshot() override { Korvel::GameCore::Graphic::UICache::Instance().UnregisterAtlas("core"); }

    Clans::ClanFullSettings Settings() override {
        Clans::ClanFullSettings settings = ClanPageHarness::Settings();
        // Without the sheet the plain settings are kept, as the icons below would read through a
        // null atlas.
        if (!atlas) return settings;
        // Each icon lies in the sheet twice: "player_avatar_01" is read as "player_avatar_01_big"
        // and "player_avatar_01_small".
        auto pack = [this](const std::string& name) { return SpritePack{(*atlas)[name + "_big"], (*atlas)[name + "_small"]}; };
        settings.configuration->clanIcons.icons = std::vector<SpritePack>{pack("clan_emblem_01"), pack("clan_emblem_02")};
        std::vector<SpritePack> avatars;
        for (const char* name : {"player_avatar_01", "player_avatar_02", "player_avatar_03", "player_avatar_04"})
            avatars.push_back(pack(name));
        settings.configuration->profileIcons.icons = avatars;
        // As the shipped settings: a player without an icon shows the default avatar.
        settings.configuration->profileIcons.defaultIcon = pack("player_avatar_default");
        settings.configuration->countries.countries = Clans::CountriesContainer::Flags{};
        settings.scoreIconPack = SpritePack{(*atlas)["clan_icon_public"], (*atlas)["clan_icon_public"]};
        return settings;
    }

    // The prefix is read again here and must be set, which the test has checked before the first
    // call. A prefix "out/clan" and the name "own" give "out/clan_own.png".
    void Shoot(window::Presenter& presenter, const std::string& name,
               const std::vector<clansscreenstest::PixelProbe>& probes = {}) {
        // Lets running animations end, so the single frame drawn next is steady and the probes hit
        // settled colours.
        Seconds(1.5);
        std::string error;
        presenter.Draw();
        ASSERT_TRUE(presenter.SaveScreenshot(std::string(Env("DELVMAR_CLAN_PAGE_SHOT")) + "_" + name + ".png", error)) << error;
        clansscreenstest::ExpectPixels(presenter, probes);
    }

    std::shared_ptr<Korvel::Dodevirur::EditableAtlas> atlas;
};

TEST_F(ClanPageScreenshot, OwnClanOtherClanAndTheJoinRequests) {
    if (Env("DELVMAR_CLAN_PAGE_SHOT") == nullptr || !atlas) GTEST_SKIP() << "set DELVMAR_CLAN_PAGE_SHOT and DELVMAR_LANDING_ART";
    std::string error;
    window::PresenterOptions options;
    auto presenter = window::Presenter::Create(options, error);
    ASSERT_NE(presenter, nullptr) << error;
    // The harness clock, so the dates below are ages: now - 7200 is a last visit two hours ago.
    constexpr int64_t now = 1000000;
    ClanSpec own{"c1"};
    own.joinRequests = 2;
    own.members = Json::array({Member("p2", 3, 15230, now - 7200, now - 40 * 86400), Member("p1", 2, 9120, now, now - 5 * 86400),
                               Member("p3", 1, 4410, now - 9 * 86400, now - 20 * 86400), Member("p5", 1, 7700, now - 30, now - 86400),
                               Member("p6", 0, 300)});
    // Four of the five listed count as members; p6 has role 0 and is an applicant.
    own.amount = 4;
    SetClan(own);
    ClanSpec other{"c2"};
    other.isPublic = false;
    // Below the player's score of 1234, so the page offers the apply button and not the score
    // refusal.
    other.requirement = 1000;
    other.members = Json::array({Member("p4", 3, 880, now - 600, now - 3 * 86400)});
    SetClan(other);
    Player(2, "c1");
    ClanInfoFragment& page = OpenClan("c1");
    Header(page).Rolldown();
    using clansscreenstest::At540;
    Shoot(*presenter, "own",
          {At540("the page's background", 60, 200, 0xF6F1EB), At540("the clan's emblem", 50, 120, 0xD9534F),
           At540("the invite button", 60, 245, 0x2E8B57), At540("the edit button", 230, 245, 0x382E28),
           At540("the leave button", 480, 245, 0x8D2109), At540("the join-request count", 480, 600, 0xC54343),
           At540("the code's invite button", 440, 532, 0x2E8B57)});
    Player(-1);
    // Until this validation the core still holds the moderator's record, and the other clan would
    // be drawn for a player who is in a clan.
    Revalidate();
    OpenClan("c2");
    Shoot(*presenter, "other",
          {At540("the page's background", 270, 700, 0xF6F1EB), At540("the clan's emblem", 60, 120, 0xD9534F),
           At540("the apply button", 380, 230, 0x2E8B57), At540("the apply button's lock", 145, 235, 0x8F6FDE),
           At540("the private clan's mark", 445, 100, 0x9575E3), At540("the leader's avatar", 80, 600, 0x5CB85C),
           At540("the leader's crown", 382, 569, 0xFFC53D)});
    // The requests page belongs to the player's own clan, so he becomes its moderator again before
    // it is opened.
    Player(2, "c1");
    Revalidate();
    fake.Respond("clan/incoming-players",
                 {{"incoming", Json::array({Member("p6", 0, 300, now - 20), Member("p4", 0, 880, now - 3 * 3600)})}});
    Stack().ShowClanJoinRequests();
    Settle();
    auto* requests = dynamic_cast<ClanJoinRequestsFragment*>(Stack().CurrentFragment());
    ASSERT_NE(requests, nullptr);
    // Accepting an applicant goes through the same request as a promotion, so its answer has to be
    // ready before the row is accepted.
    fake.Respond("clan-user/promote-user", {{"successful", true}});
    // Just the first row is accepted. The second keeps its two buttons, and one picture shows both
    // states.
    auto* accepted = requests->Rows().front();
    accepted->Accept();
    // The answer comes from the fake server in real time: wait until the row shows its result
    // (a fast build runs the frames before the answer is there).
    ASSERT_TRUE(RunUntil([&] { return accepted->completeGroup && accepted->completeGroup->alpha >= 1; }));
    Shoot(*presenter, "requests",
          {At540("the page's background", 270, 600, 0xF6F1EB), At540("the accepted row's mark", 420, 110, 0x2E8B57),
           At540("the default avatar of a player without an icon", 45, 115, 0x9E9E9E),
           At540("the second row's avatar", 50, 245, 0x37474F), At540("the second row's accept button", 385, 245, 0x2E8B57),
           At540("the second row's refuse button", 472, 245, 0xC54343)});
}

}  // namespace
