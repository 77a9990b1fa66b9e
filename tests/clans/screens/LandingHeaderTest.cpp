/*
 * Checks the landing panel's parts one at a time on a live copy of the template, calling their
 * methods directly where the panel would. Each test class takes the shared panel from LandingParts
 * and picks its own part. Time moves only through Run, which takes a number of frames, so delays
 * and fades are written as frame counts: 8 frames are 0.4 s.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clans/screens/LandingHeader.h"
#include "clans/screens/LandingParts.h"
#include "clans/screens/LandingTemplates.h"
#include "tests/clans/widgets/WidgetsTestSupport.h"

namespace {

using namespace Clans::UI;
using Json = nlohmann::ordered_json;
using widgetstest::WidgetsTest;

// A live copy of the landing template's parts, frames of 0.05 s, no clans core.
class LandingParts : public WidgetsTest {
protected:
    LandingParts() {
        // The template is copied under the test's root and switched on, and one frame runs so that
        // the parts are live before a test touches them.
        panel = engine::Instantiate(LandingTemplates::BuildLandingPanel(), root->GetGameObject());
        panel->GetGameObject()->SetActive(true);
        Run(1);
    }
    LandingClanPanel* panel = nullptr;
};

class LoaderController : public LandingParts {};

// The loader remembers who asked for it, and an address serves as the identity. It stays up until
// the last holder lets go.
TEST_F(LoaderController, ShowsWhileAnyRequesterHoldsIt) {
    auto* loader = panel->loader.Get();
    int panelRequester = 0, feedRequester = 0, stranger = 0;
    // A null requester is not a holder, so the loader stays down.
    loader->Show(nullptr);
    EXPECT_FALSE(loader->Showed());
    loader->Show(&panelRequester);
    loader->Show(&feedRequester);
    // Asking twice still counts as one hold: the single Hide for this requester further down is
    // enough to release it.
    loader->Show(&feedRequester);
    EXPECT_TRUE(loader->Showed());
    loader->Hide(&panelRequester);
    // Someone who never asked cannot release another's hold, so the feed still keeps the loader
    // up.
    loader->Hide(&stranger);
    Run(8);
    EXPECT_TRUE(loader->GetGameObject()->ActiveSelf());
    loader->Hide(&feedRequester);
    // Showed changes at once, while the object stays active until its fade has ended, hence the
    // frames before the next check.
    EXPECT_FALSE(loader->Showed());
    Run(8);
    EXPECT_FALSE(loader->GetGameObject()->ActiveSelf());
}

class ErrorController : public LandingParts {};

// Without a callback the plate has no repeat button. With one, the first press runs it and locks
// both buttons, so a second press cannot start the work twice.
TEST_F(ErrorController, ARepeatShowsItsButtonAndDisablesBothWhenPressed) {
    auto* plate = panel->error.Get();
    plate->Show("no repeat", nullptr);
    Run(8);
    EXPECT_EQ(plate->errorDescription->GetText(), "no repeat");
    EXPECT_FALSE(plate->repeatButton->GetGameObject()->ActiveSelf());
    EXPECT_NEAR(plate->GetComponent<ui::CanvasGroup>()->alpha, 1, 1e-4);
    plate->Hide();
    Run(8);
    EXPECT_FALSE(plate->GetGameObject()->ActiveSelf());

    int repeats = 0;
    plate->Show("with repeat", [&] { ++repeats; });
    Run(8);
    ASSERT_TRUE(plate->repeatButton->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(plate->repeatButton->IsInteractable());
    EXPECT_TRUE(driver.Click(plate->repeatButton->GetGameObject()));
    EXPECT_EQ(repeats, 1);
    EXPECT_FALSE(plate->repeatButton->IsInteractable());
    EXPECT_FALSE(plate->closeButton->IsInteractable());
    plate->Hide();
    // Hiding drops the stored callback, so an old repeat cannot be run from a later error.
    EXPECT_FALSE(plate->HasRepeat());
}

class ClanInfoPlate : public LandingParts {};

TEST_F(ClanInfoPlate, ShowsPlacesAndTheRiseMark) {
    struct Case {
        int64_t place, oldPlace;
        const char* userId;
        std::string placeText;
        bool rise;
    };
    // The rise mark needs two known places and a smaller new one: 12 after 15 rises, 15 after 12
    // does not. A place of 0 means unknown, shown as "#?" and never as a rise. The last user is
    // not in the member list, which must not affect the clan's own place.
    const std::vector<Case> cases = {
        {12, 15, "p1", "#12", true},
        {0, 15, "p1", "#?", false},
        {12, 0, "p1", "#12", false},
        {15, 12, "p1", "#15", false},
        {12, 15, "nobody", "#12", true},
    };
    auto* plate = panel->clanPlate.Get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placeText + c.userId);
        Clans::Clan clan(Json{{"id", "c1"},
                              {"title", "Deep"},
                              {"score", 0.1},
                              {"place", c.place},
                              {"old_place", c.oldPlace},
                              {"amount_users", 2},
                              {"clan_members", Json::array({{{"player_id", "p2"}, {"role", 3}, {"score", 9}},
                                                            {{"player_id", "p1"}, {"role", 1}, {"score", 5}}})}});
        Clans::ClanUser user(Json{{"player_id", c.userId}, {"clan_id", "c1"}, {"role", 1}});
        plate->UpdateViews(clan, user);
        EXPECT_EQ(plate->nameText->GetText(), "Deep");
        EXPECT_EQ(plate->scoreText->GetText(), "0.1");
        EXPECT_EQ(plate->placeText->GetText(), c.placeText);
        EXPECT_EQ(plate->placeChangeIcon->GetGameObject()->ActiveSelf(), c.rise);
    }
}

class ClanRequestController : public LandingParts {};

// The badge reacts only after a delay, so each step runs enough frames to pass it, except the one
// that checks that nothing has moved yet.
TEST_F(ClanRequestController, TheBadgeShiftsForModeratorsAfterTheDelayAndKeepsItsCountCurrent) {
    auto* badge = panel->clanRequests.Get();
    auto* info = badge->clanInfoRect.Get();
    const float restX = info->AnchoredPosition().x;
    const float shift = static_cast<float>(badge->buttonHorizontalShift);

    badge->SetRequests(-3, true);  // counts as 0: nothing to show
    Run(10);
    EXPECT_FALSE(badge->Moved());
    EXPECT_EQ(badge->RequestsCount(), 0);

    badge->SetRequests(2, false);  // a member never sees it
    Run(15);
    EXPECT_FALSE(badge->Moved());
    EXPECT_FALSE(badge->CanShowRequests());

    badge->SetRequests(2, true);
    Run(7);  // 0.35 s: not yet
    EXPECT_FALSE(badge->Moved());
    // Together with the 7 frames before, this makes 0.75 s, enough for both the delay and the
    // slide.
    Run(8);
    EXPECT_TRUE(badge->Moved());
    EXPECT_TRUE(badge->CanShowRequests());
    EXPECT_NEAR(info->AnchoredPosition().x, restX - shift, 0.01f);
    EXPECT_EQ(badge->backgroundImage->GetColor(), badge->hasRequestsColor);
    EXPECT_EQ(badge->requestCountText->GetText(), "2");
    EXPECT_TRUE(badge->requestCountText->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(badge->animationImage->GetGameObject()->ActiveSelf());

    badge->SetRequests(2, true);  // the same values: nothing
    // The badge has already moved, so only the number changes; the position check below makes sure
    // it does not shift a second time.
    badge->SetRequests(5, true);  // written while shifted
    Run(15);
    EXPECT_EQ(badge->requestCountText->GetText(), "5");
    EXPECT_NEAR(info->AnchoredPosition().x, restX - shift, 0.01f);

    badge->SetRequests(0, true);
    Run(15);
    EXPECT_FALSE(badge->Moved());
    EXPECT_NEAR(info->AnchoredPosition().x, restX, 0.01f);
    EXPECT_EQ(badge->backgroundImage->GetColor(), badge->noRequestsColor);
    EXPECT_FALSE(badge->requestCountText->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(badge->animationImage->GetGameObject()->ActiveSelf());
}

// The count stays at 3 throughout and only the moderator flag changes, so a badge that compared
// counts alone would miss both the demotion and the promotion.
TEST_F(ClanRequestController, ADemotedModeratorsBadgeGoesBackToRest) {
    auto* badge = panel->clanRequests.Get();
    auto* info = badge->clanInfoRect.Get();
    const float restX = info->AnchoredPosition().x;
    badge->SetRequests(3, true);
    Run(15);
    ASSERT_TRUE(badge->Moved());
    // Same count, the role is now a member's.
    badge->SetRequests(3, false);
    Run(15);
    EXPECT_FALSE(badge->Moved());
    EXPECT_FALSE(badge->CanShowRequests());
    EXPECT_NEAR(info->AnchoredPosition().x, restX, 0.01f);
    EXPECT_EQ(badge->backgroundImage->GetColor(), badge->noRequestsColor);
    EXPECT_FALSE(badge->requestCountText->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(badge->animationImage->GetGameObject()->ActiveSelf());
    // Promoted again, it shifts once more.
    badge->SetRequests(3, true);
    Run(15);
    EXPECT_TRUE(badge->Moved());
    EXPECT_NEAR(info->AnchoredPosition().x, restX - static_cast<float>(badge->buttonHorizontalShift), 0.01f);
}

class HeaderController : public LandingParts {};

TEST_F(HeaderController, FoldsWithTheFeedAndComesBackWhenTheFeedHides) {
    auto* header = panel->header.Get();
    auto* rect = header->GetComponent<ui::RectTransform>();
    // Fixes the menu height at 100, on which the distances in the table below rest.
    header->headerMenu->SetSizeDelta({0, 100});
    // The template's fold edge.
    auto* fold = header->foldRect.Get();
    ASSERT_NE(fold, nullptr);
    ASSERT_NEAR(fold->AnchoredPosition().y, 0, 1e-3);
    auto* data = header->foldController.Get();
    auto* dataRect = data->GetComponent<ui::RectTransform>();
    const engine::Vector2 start = data->StartPos();
    Run(1);

    header->OnFeedScrolled(-25);  // the feed is not shown yet: nothing
    EXPECT_EQ(rect->AnchoredPosition().y, 0);
    // Scroll values count only from here on; the same -25 was ignored just before.
    header->OnFeedStateChanged(true);
    struct Case {
        float value;
        float headerY, foldY, dataX, shadowAlpha;
    };
    const float width = dataRect->Width();
    // The header moves by twice the scroll value and stops at 110: -44 gives 88, -400 still 110.
    // Past 100 the fold edge makes up the difference, so 105.6 gives -5.6. The data slides out
    // over the second half, from 55 to 110: at 88 it has gone (88 - 55) / 55 = 0.6 of its width.
    const std::vector<Case> cases = {
        {-25, 50, 0, start.x, 1},
        // The shadow fades over the last fifth of the fold: from 0.8 a = 88 to a = 110.
        {-44, 88, 0, start.x + 0.6f * width, 1},
        {-49.5f, 99, 0, start.x + 0.8f * width, 0.5f},
        {-52.8f, 105.6f, -5.6f, start.x + 0.92f * width, 0.2f},
        {-55, 110, -10, start.x + width, 0},
        {-400, 110, -10, start.x + width, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        header->OnFeedScrolled(c.value);
        EXPECT_NEAR(rect->AnchoredPosition().y, c.headerY, 1e-3);
        EXPECT_NEAR(fold->AnchoredPosition().y, c.foldY, 1e-3);
        EXPECT_NEAR(dataRect->AnchoredPosition().x, c.dataX, 1e-3);
        EXPECT_NEAR(header->shadow->Alpha(), c.shadowAlpha, 1e-3);
    }
    EXPECT_FALSE(header->IsShowed());
    // Hiding the feed while fully folded is the hardest start for the way back: header, data,
    // shadow and fold edge all have to return.
    header->OnFeedStateChanged(false);
    Run(6);
    EXPECT_TRUE(header->IsShowed());
    EXPECT_NEAR(rect->AnchoredPosition().y, 0, 1e-3);
    EXPECT_NEAR(dataRect->AnchoredPosition().x, start.x, 1e-3);
    // Back with its shadow and its fold edge, not a bare header.
    EXPECT_NEAR(header->shadow->Alpha(), 1, 1e-3);
    EXPECT_NEAR(fold->AnchoredPosition().y, 0, 1e-3);
}

class JoinRequestsGlareController : public LandingParts {};

// The glare waits 2 s and then runs from -55 to 55 in 0.3 s. The frames are counted so that one
// check falls just before the start, one early in the sweep and one after its end.
TEST_F(JoinRequestsGlareController, SweepsEveryPeriod) {
    panel->clanPlate->GetGameObject()->SetActive(true);  // hidden until a clan is validated
    auto* glare = panel->clanRequests->animationImage->GetGameObject();
    glare->SetActive(true);
    auto* rect = glare->GetComponent<ui::RectTransform>();
    // Starting from 0, which is neither end of the sweep, makes a glare that has not started yet
    // easy to tell from one that has.
    rect->SetAnchoredPosition({0, 0});
    Run(1);
    Run(38);  // 1.95 s: still waiting
    EXPECT_EQ(rect->AnchoredPosition().y, 0);
    Run(2);
    // Frame 41 is at 2.05 s, 0.05 s into the sweep, so about -36.7 is expected. One frame moves
    // the glare by some 18, and the tolerance of 25 allows for one frame either way.
    EXPECT_NEAR(rect->AnchoredPosition().y, -55 + 110 * (0.05f / 0.3f), 25);
    // Seven more frames reach 2.4 s, past the end of the sweep at 2.3 s, so the glare rests
    // exactly at 55.
    Run(7);
    EXPECT_NEAR(rect->AnchoredPosition().y, 55, 1e-3);
}

}  // namespace
