/*
 * Checks the page showing a player's profile, for other players and for the local one. Its data
 * comes from two sources: the profile, fetched through a cache, and an optional clan whose member
 * record supplies score, weekly score and last online time. Cases set the clock, the server's
 * nicknames and the clan before opening the page, because it loads on becoming the top page.
 * Failures and reloads are then followed by stepping time and changing what the server answers.
 */
#include "tests/clans/fragments/PlayerPagesTestSupport.h"

namespace {

using Clans::UI::ClanInfo;
using Clans::UI::ProfileFragment;
using playerpagestest::Json;

class ProfileFragmentTest : public playerpagestest::PlayerPagesTest {
protected:
    // The values are chosen for their display: place 0 gives "#?", and the user text "4/30" comes
    // from the two counts, since the member list holds just p2.
    static std::shared_ptr<Clans::Clan> MakeClan(bool isPublic = true) {
        const Json node{{"id", "c1"}, {"title", "Deep Diggers"}, {"score", 15230.5}, {"place", 0}, {"amount_users", 4},
                        {"max_users", 30}, {"is_public", isPublic}, {"tag", "DD7"},
                        {"clan_members", Json::array({{{"player_id", "p2"}, {"role", 1}, {"score", 20.5}, {"last_online_date", 0}}})}};
        return std::make_shared<Clans::Clan>(&node);
    }
    // Without a clan the page shows its not-in-clan plate. A clan that does not contain the player
    // leaves User null, which hides the lines drawn from a member record.
    ProfileFragment* Open(const std::string& id, std::shared_ptr<Clans::ClanUser> user = nullptr,
                          std::shared_ptr<Clans::Clan> clan = nullptr) {
        stack->ShowPlayerInfo(id, std::move(user), std::move(clan));
        auto* page = Top<ProfileFragment>();
        Seconds(0.6);
        return page;
    }
};

TEST_F(ProfileFragmentTest, AMemberOfTheGivenClanShowsHisScoresOnlineLineAndTheClanPlate) {
    gameServer.nicks = {{"p2", "Gravel King"}};
    Connect(true);
    auto clan = MakeClan(false);
    // Written into the clan's own record before the page opens. Thirty seconds ago still counts as
    // online, so no duration appears in the text.
    clan->GetUser("p2")->OnlineDate = now - 30;
    ProfileFragment* page = Open("p2", nullptr, clan);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(log.Contains("Clans: page Player opened (1)"));
    EXPECT_EQ(TextOf(page->nicknameText), "Gravel King");
    // The record holds 20.5, so a half rounds up here, while the clan plate prints its 15230.5
    // unrounded.
    EXPECT_EQ(TextOf(page->scoreText), "21");  // the member's score, not the profile's
    EXPECT_TRUE(Shown(page->weeklyScoreText));
    EXPECT_EQ(TextOf(page->weeklyScoreText), "+1");
    EXPECT_TRUE(Shown(page->onlineContainer));
    EXPECT_EQ(TextOf(page->onlineText), "Online");
    EXPECT_TRUE(Shown(page->countryContainer));
    EXPECT_EQ(TextOf(page->countryText), "France");
    ClanInfo* plate = page->clanInfo.Get();
    EXPECT_TRUE(Shown(plate->inClanContainer));
    EXPECT_FALSE(Shown(plate->notInClanContainer));
    EXPECT_EQ(TextOf(plate->clanNameText), "Deep Diggers");
    EXPECT_EQ(TextOf(plate->placeText), "#?");
    EXPECT_EQ(TextOf(plate->scoreText), "15230.5");
    EXPECT_EQ(TextOf(plate->userAmountText), "4/30");
    EXPECT_TRUE(Shown(plate->privacyMarker));
    EXPECT_FALSE(page->submitControl->Showed());  // not the local player
}

TEST_F(ProfileFragmentTest, AWeekOffOrAZeroWeeklyScoreHidesItAndTheOfflineLineNamesTheTime) {
    gameServer.nicks = {{"p2", "Gravel King"}};
    Connect(true);
    auto clan = MakeClan();
    // Eight days is past the week for which a weekly score is shown, and 8 * 86400 seconds read
    // back as "Offline for 8 days".
    clan->GetUser("p2")->OnlineDate = now - 8 * 86400;
    ProfileFragment* page = Open("p2", nullptr, clan);
    EXPECT_FALSE(Shown(page->weeklyScoreText));
    EXPECT_EQ(TextOf(page->onlineText), "Offline for 8 days");
    EXPECT_FALSE(Shown(page->clanInfo->privacyMarker));
}

TEST_F(ProfileFragmentTest, WithoutAMemberRecordOrClanTheWeeklyScoreOnlineLineAndClanAreHidden) {
    gameServer.nicks = {{"p9", ""}};
    Connect(true);
    ProfileFragment* page = Open("p9", nullptr, MakeClan());  // not a member of that clan
    EXPECT_EQ(page->User(), nullptr);
    EXPECT_EQ(TextOf(page->nicknameText), "Player#p9");  // no nickname: the temporary one
    EXPECT_FALSE(Shown(page->weeklyScoreText));
    EXPECT_FALSE(Shown(page->onlineContainer));

    // The first page is closed so that the second Open starts from an empty stack, this time with
    // no clan at all.
    stack->CloseAll();
    Seconds(0.5);
    page = Open("p9");
    EXPECT_TRUE(Shown(page->clanInfo->notInClanContainer));
    EXPECT_FALSE(Shown(page->clanInfo->inClanContainer));
}

TEST_F(ProfileFragmentTest, TheLocalPlayerWithoutCountryRegisteredSecondsAgoGetsTheEditBarWhileRegistered) {
    now = 1700000005;  // five seconds after the game started
    game.country = "";
    Connect(true);
    ProfileFragment* page = Open("p1");
    EXPECT_EQ(TextOf(page->nicknameText), "Digger");
    EXPECT_EQ(TextOf(page->scoreText), "1234");
    EXPECT_FALSE(Shown(page->countryContainer));
    // Time in the game does not start at zero: five seconds already read as one minute.
    EXPECT_EQ(TextOf(page->inGameText), "1 minute");
    EXPECT_TRUE(page->submitControl->Showed());

    page->submitControl->SubmitButton()->onClick.Invoke();
    Seconds(0.5);
    // Depth 2 in the log means that the editor was pushed on top and the profile stays below it.
    EXPECT_TRUE(log.Contains("Clans: page PlayerEdit opened (2)"));
}

TEST_F(ProfileFragmentTest, TheLocalPlayerNotRegisteredGetsNoEditBar) {
    // The same local player as before, but not registered, which alone takes the edit bar away.
    Connect(false);
    ProfileFragment* page = Open("p1");
    EXPECT_FALSE(page->submitControl->Showed());
}

TEST_F(ProfileFragmentTest, AFailedLoadLogsToastsAndShowsTheOverlayWhoseRepeatLoadsAgain) {
    gameServer.fails = {{5, "down"}};
    Connect(true);
    // Open is not used because it would run 0.6 s, past the moment between the failure and its
    // overlay.
    stack->ShowPlayerInfo("p2");
    auto* page = Top<ProfileFragment>();
    // The failure is logged by 0.1 s, but the overlay waits for 0.25 s. The next look is at 0.5 s
    // in total, when it must be up.
    Seconds(0.1);
    EXPECT_TRUE(log.Contains("OnPlayerGetFailed: 5; down"));
    EXPECT_EQ(page->Error(), nullptr);  // 0.25 s later
    Seconds(0.4);
    ASSERT_NE(page->Error(), nullptr);
    EXPECT_TRUE(page->Error()->GetGameObject()->ActiveInHierarchy());
    ASSERT_EQ(notifications->Queue().size(), 1u);
    EXPECT_EQ(notifications->Queue().front(),
              Notification(NotificationType::Warning, "No connection. Please check your network, then try again."));

    // The server has to recover before the repeat is pressed, or the new load would fail too.
    gameServer.fails.reset();
    gameServer.nicks = {{"p2", "Gravel King"}};
    page->Error()->repeatButton->onClick.Invoke();
    Seconds(0.6);
    EXPECT_EQ(TextOf(page->nicknameText), "Gravel King");
}

TEST_F(ProfileFragmentTest, ThePageReloadsEachTimeItIsOnTopAgain) {
    gameServer.nicks = {{"p2", "Gravel King"}};
    Connect(true);
    Open("p2");
    // The number of server requests so far; a reload answered from the cache leaves it unchanged.
    const size_t asked = gameServer.asked.size();
    // Covering the profile with another page and closing that one puts the profile on top again,
    // which triggers its reload.
    stack->ShowSupport();
    Seconds(0.5);
    stack->CloseCurrent();
    Seconds(0.5);
    // A cached profile younger than 600 s answers at once; the page asked the cache again.
    EXPECT_EQ(gameServer.asked.size(), asked);
    EXPECT_EQ(TextOf(Top<ProfileFragment>()->nicknameText), "Gravel King");
    gameServer.nicks = {{"p2", "Slate Queen"}};
    // The new nickname stays hidden while the cached profile is fresh. Moving the clock by 601 s
    // takes it past the 600 s limit, so the next reload has to ask the server.
    now += 601;
    stack->ShowSupport();
    Seconds(0.5);
    stack->CloseCurrent();
    Seconds(0.6);
    EXPECT_EQ(TextOf(Top<ProfileFragment>()->nicknameText), "Slate Queen");
}

}  // namespace
