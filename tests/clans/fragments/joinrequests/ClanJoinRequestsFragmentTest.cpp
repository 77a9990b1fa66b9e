/*
 * Checks the page listing players who asked to join a clan, and the rows on which a moderator
 * accepts or declines them. The harness scripts the server's answers, sets the player's role and
 * opens the page; cases then press buttons and follow a row from request to answer to its delayed
 * result. Network answers arrive in real time while delays and fades run on stepped time. Cases
 * therefore wait with RunUntil for a request or a tween first, and step seconds only from that
 * point.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clans/fragments/FragmentOverlays.h"
#include "platform/tween/Tween.h"
#include "tests/clans/fragments/claninfo/ClanPageHarness.h"

namespace {

using namespace clanpagetest;
using Clans::UI::JoinRequestCell;

// Last-online times are offsets back from this second. Texts such as "Online 3 hours ago" hold
// only while the harness clock stands at it.
constexpr int64_t kNow = 1000000;

// Open can be called more than once in a case with another role or answer, and each call puts a
// new page on top.
class JoinRequestsHarness : public ClanPageHarness {
protected:
    // The player p1 with that role in c1; the applicants' answer; the page opened and loaded.
    ClanJoinRequestsFragment& Open(int role, const Json& incoming) {
        ClanSpec own{"c1"};
        own.members = Json::array({Member("p1", role, 10)});
        own.joinRequests = 2;
        SetClan(own);
        Player(role, "c1");
        // The answer has to be scripted before the page is shown, because showing it starts the
        // request.
        fake.Respond("clan/incoming-players", {{"incoming", incoming}});
        // The landing page is opened once per case. Later calls revalidate instead, so that the
        // core picks up the changed role and clan.
        if (landing == nullptr) landing = &OpenLanding();
        else Revalidate();
        // A second Open finds the first one's line already in the log, so the count must grow by
        // one rather than just be nonzero.
        const size_t before = log.Count("Clans: page ClanJoinRequests opened");
        Stack().ShowClanJoinRequests();
        EXPECT_EQ(log.Count("Clans: page ClanJoinRequests opened"), before + 1);
        auto* page = dynamic_cast<ClanJoinRequestsFragment*>(Stack().CurrentFragment());
        EXPECT_NE(page, nullptr);
        Frames(1);
        Settle();
        return *page;
    }

    static Json Applicants() {
        // p4 stands before p3 so that a list sorted by id would differ from one kept in answer
        // order.
        return Json::array({Member("p4", 0, 30, kNow - 10), Member("p3", 0, 12.5, kNow - 3 * 3600)});
    }

    static bool ErrorShown(ClanJoinRequestsFragment& page) {
        // The overlay is created on demand, so a null one counts as not shown; an existing one
        // must be both active and pending.
        return page.Error() != nullptr && page.Error()->GetGameObject()->ActiveSelf() && page.Error()->Pending();
    }
    static bool LoaderShown(ClanJoinRequestsFragment& page) {
        return page.Loader() != nullptr && page.Loader()->Requested();
    }
};

// Both suites use the harness unchanged and differ in name, which groups page cases and row cases
// in the results.
class ClanJoinRequestsFragmentTest : public JoinRequestsHarness {};
class JoinRequestCellTest : public JoinRequestsHarness {};

TEST_F(ClanJoinRequestsFragmentTest, ApplicantsShowInAnswerOrderWithTheirTexts) {
    ClanJoinRequestsFragment& page = Open(2, Applicants());
    const auto rows = page.Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->User()->Id, "p4");
    EXPECT_EQ(rows[1]->User()->Id, "p3");
    // No nickname: the temporary name. Online a moment ago: "Online" and the just-now text.
    EXPECT_EQ(rows[0]->nameText->GetText(), "Player#p4");
    EXPECT_EQ(rows[0]->onlineDateText->GetText(), "Online just now");
    EXPECT_EQ(rows[0]->scoreText->GetText(), "30");
    EXPECT_EQ(rows[0]->weeklyScoreText->GetText(), "+1");
    EXPECT_EQ(rows[1]->nameText->GetText(), "Mole");
    EXPECT_EQ(rows[1]->onlineDateText->GetText(), "Online 3 hours ago");
    EXPECT_EQ(rows[1]->scoreText->GetText(), "12.5");
    EXPECT_FALSE(LoaderShown(page));
    EXPECT_FALSE(ErrorShown(page));
    // The loader took the page's title.
    EXPECT_EQ(page.Loader()->titleText->GetText(), "Join requests");
}

TEST_F(ClanJoinRequestsFragmentTest, ANonModeratorGetsTheRepeatAndNoApplicantsLeaveTheListEmpty) {
    ClanJoinRequestsFragment& page = Open(1, Applicants());
    // Role 1 is refused before any traffic: the code is -1 and no request for applicants is
    // counted.
    EXPECT_EQ(log.Count("OnClanUsersLoadingFailed: -1; "), 1u);
    EXPECT_EQ(PathCount("clan/incoming-players"), 0u);
    EXPECT_TRUE(ErrorShown(page));
    EXPECT_TRUE(page.Rows().empty());

    // An empty answer is a success, so neither the loader nor the repeat may remain. This tells it
    // apart from the refusal above, which also has no rows.
    ClanJoinRequestsFragment& empty = Open(3, Json::array());
    EXPECT_TRUE(empty.Rows().empty());
    EXPECT_FALSE(LoaderShown(empty));
    EXPECT_FALSE(ErrorShown(empty));
}

TEST_F(ClanJoinRequestsFragmentTest, AProfileFailureShowsTheRepeatInsteadOfAnEmptyList) {
    // The applicants' list itself still loads; the failure hits the later step that fetches their
    // profiles.
    gameServer.fails = std::make_pair(int64_t{7}, std::string("down"));
    ClanJoinRequestsFragment& page = Open(2, Applicants());
    EXPECT_EQ(log.Count("OnProfilesLoadFailed: 7; down"), 1u);
    EXPECT_TRUE(page.Rows().empty());
    // A fatal check, because the overlay is dereferenced just below.
    ASSERT_TRUE(ErrorShown(page));
    gameServer.fails.reset();
    page.Error()->OnRepeatButtonClick();
    Settle();
    EXPECT_EQ(page.Rows().size(), 2u);
    EXPECT_FALSE(ErrorShown(page));
}

TEST_F(JoinRequestCellTest, AnAcceptShowsItsIconASecondAfterTheAnswerOnceTheLoaderStopped) {
    ClanJoinRequestsFragment& page = Open(2, Applicants());
    JoinRequestCell* row = page.Rows().front();
    fake.Respond("clan-user/promote-user", {{"successful", true}});
    row->acceptButton->onClick.Invoke();
    // These hold right after the press, before the request is answered, so the row cannot be given
    // a second, opposite answer.
    EXPECT_FALSE(row->declineButton->Interactable());
    EXPECT_FALSE(row->buttonsGroup->blocksRaycasts);
    EXPECT_TRUE(row->acceptLoader->LoadingStarted());
    ASSERT_TRUE(RunUntil([&] { return PathCount("clan-user/promote-user") == 1; }));
    EXPECT_EQ(fake.Last().Field("player_id"), "p4");
    // The answer is in once the row has its delayed completion (the network runs in real time).
    ASSERT_TRUE(RunUntil([&] { return tween::IsTweening(row->GetGameObject()); }));
    // The completion is due 1 s after the answer, so at 0.9 s the result group must still be
    // invisible.
    Seconds(0.9);
    EXPECT_EQ(row->completeGroup->alpha, 0.0f);
    // Covers the rest of the delay, the loader's stop and the cross-fade between the two groups.
    Seconds(4);
    EXPECT_TRUE(Shown(row->acceptedIcon));
    EXPECT_FALSE(Shown(row->declinedIcon));
    EXPECT_EQ(row->completeGroup->alpha, 1.0f);
    EXPECT_EQ(row->buttonsGroup->alpha, 0.0f);
    EXPECT_TRUE(row->completeGroup->blocksRaycasts);
    // An answered row stays in the list and shows its result instead of being removed.
    EXPECT_EQ(page.Rows().size(), 2u);
}

TEST_F(JoinRequestCellTest, AnAnswerCompletesItsRowOneSecondAfterItArrives) {
    const struct {
        bool accept;
        const char* path;
    } cases[] = {{true, "clan-user/promote-user"}, {false, "clan-user/kick-user"}};
    ClanJoinRequestsFragment& page = Open(2, Applicants());
    ASSERT_EQ(page.Rows().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.path);
        // Each case takes its own row, the first accepted and the second declined, because a
        // completed row has no buttons left to press.
        JoinRequestCell* row = page.Rows()[i];
        fake.Respond(c.path, {{"successful", true}});
        // Both icons wait under the faded result group; the completion keeps only its own.
        (c.accept ? row->acceptButton : row->declineButton)->onClick.Invoke();
        ASSERT_TRUE(RunUntil([&] { return PathCount(c.path) == 1; }));
        // The row's delayed completion is bound to it: its start marks the answer's arrival.
        ASSERT_TRUE(RunUntil([&] { return tween::IsTweening(row->GetGameObject()); }));
        // Looks at 0.9 s and 1.1 s enclose the one-second delay: both icons are still active at
        // the first, one remains at the second.
        Seconds(0.9);
        EXPECT_TRUE(Shown(row->acceptedIcon));
        EXPECT_TRUE(Shown(row->declinedIcon));
        Seconds(0.2);
        EXPECT_EQ(Shown(row->acceptedIcon), c.accept);
        EXPECT_EQ(Shown(row->declinedIcon), !c.accept);
    }
}

TEST_F(JoinRequestCellTest, AFailedAnswerToastsItsTextAndResetsTheRow) {
    const struct {
        bool accept;
        const char* path;
        const char* toast;
    } cases[] = {
        {true, "clan-user/promote-user", "Could not accept the player. Please try again."},
        {false, "clan-user/kick-user", "Could not remove the player. Please try again."},
    };
    ClanJoinRequestsFragment& page = Open(2, Applicants());
    // One row serves both cases, which works only because a failed answer resets it completely.
    JoinRequestCell* row = page.Rows().back();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The refusal is set for every request on this path, so a repeated request would not get a
        // different answer.
        fake.Always(c.path, Answer::Refusal(9, "no"));
        (c.accept ? row->acceptButton : row->declineButton)->onClick.Invoke();
        EXPECT_FALSE((c.accept ? row->declineButton : row->acceptButton)->Interactable());
        // Both cases log the same line. The accept case waits for the first occurrence and the
        // decline case for the second, or it would pass on the old one.
        ASSERT_TRUE(RunUntil([&] { return log.Count("OnRequestFailed: 9; no") > (c.accept ? 0u : 1u); }));
        EXPECT_EQ(Toasts().back(), c.toast);
        // The toast comes with the failure, while the loader needs time to stop before the buttons
        // return.
        Seconds(3);
        EXPECT_TRUE(row->acceptButton->Interactable());
        EXPECT_TRUE(row->declineButton->Interactable());
        EXPECT_TRUE(row->buttonsGroup->blocksRaycasts);
        EXPECT_EQ(row->completeGroup->alpha, 0.0f);
    }
}

}  // namespace
