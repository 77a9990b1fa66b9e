/*
 * Checks the page where a player takes donated resources: row order, countdowns, the take
 * animation and the closing. A test gives the stored donations to Start, opens the page and
 * presses the take button; the list scrolls to its top, rows travel to one take position, accepted
 * ones slide out and refused ones stack up locked. The clock `now`, the `fake` server and the
 * `rich` game that accepts or refuses values are shared with the base fixture. Several waits end
 * just before or after a computed animation end, so a changed speed or duration needs new waits as
 * well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "clans/widgets/CommonViews.h"
#include "tests/clans/fragments/resources/ResourcePagesSupport.h"

namespace {

using Clans::UI::ResourceTakeFragment;
using Clans::UI::ResourceTakeInfiniteAdapter;
using Clans::UI::ResourceTakeItem;
using fixtures::Answer;
using resourcepagestest::Json;
using resourcepagestest::kForget;
using resourcepagestest::kOld;
using resourcepagestest::ResourcePagesTest;

// A game server whose single-player answers wait until the test releases them.
class DeferredGameServer : public IGameServerConnection {
public:
    // Pairs of the requested id and its success callback. A released entry stays in the list with
    // an empty callback.
    std::vector<std::pair<std::string, Block<std::shared_ptr<IPlayer>>>> waiting;
    void Inject(PlayersManager*) override {}
    // The failure callback is dropped, so a request stays open until Release. A request without an
    // id is kept under the empty string.
    void GetPlayerById(const std::optional<std::string>& playerId, Block<std::shared_ptr<IPlayer>> onSuccess, FailBlock,
                       const std::optional<std::string>&) override {
        waiting.emplace_back(playerId.value_or(""), std::move(onSuccess));
    }
    // Fails at once, so with this server a nickname can reach a row only through GetPlayerById and
    // Release.
    void GetPlayersByIds(const std::vector<std::string>&, Block<PlayerList>, FailBlock onFail,
                         const std::optional<std::string>&) override {
        DelegateUtils::SafeInvoke(onFail, int64_t{3}, std::string("later"));
    }
    // Answers the waiting requests for that id. The exchange empties the stored callback before
    // calling it, so releasing the same id again does not answer an old request twice.
    void Release(const std::string& id, const std::string& nick) {
        for (auto& [who, callback] : waiting)
            if (who == id && callback) std::exchange(callback, nullptr)(std::make_shared<clanstest::FakePlayer>(id, nick));
    }
};

class ResourceTakeFragmentTest : public ResourcePagesTest {
protected:
    // The base set-up runs first and these answers are laid over it. A test that wants another
    // check-resource answer sets its own before Start.
    void SetUp() override {
        ResourcePagesTest::SetUp();
        fake.Respond("clan-user/check-resource", {{"requests", Json::object()}});
        gameServer.nicks = {{"p2", "Ann"}, {"p3", "Bob"}};  // "p1" is the local player
    }
    // Showing the page does not fill the list yet. The wait lasts until the list reports itself
    // initiated, and one more frame runs before a test reads rows or positions.
    ResourceTakeFragment* Open() {
        stack->ShowResourceTake();
        auto* page = Top<ResourceTakeFragment>();
        EXPECT_NE(page, nullptr);
        EXPECT_TRUE(RunUntil([&] { return page->infiniteController->Initiated(); }));
        Frames(1);
        return page;
    }
    // Items without a ResourceTakeItem, such as the divider, are left out, so these indexes can
    // differ from the adapter's.
    static std::vector<ResourceTakeItem*> Rows(ResourceTakeFragment* page) {
        std::vector<ResourceTakeItem*> rows;
        for (auto* rect : page->infiniteController->Items())
            if (auto* row = rect->GetComponent<ResourceTakeItem>()) rows.push_back(row);
        return rows;
    }
    // Anchored y grows upwards: a row lower in the list has the smaller value, and a row
    // travelling to the top gains y.
    static float Y(ResourceTakeItem* row) { return row->RectTransform()->AnchoredPosition().y; }
    static float X(ResourceTakeItem* row) { return row->RectTransform()->AnchoredPosition().x; }
    // Donors alternate and values count up from 10: three donations are d0 from p2 worth 10, d1
    // from p3 worth 11 and d2 from p2 worth 12, all with the same grab time.
    Json Donations(int count, int64_t grabTime) {
        Json list = Json::array();
        for (int i = 0; i < count; ++i)
            list.push_back(Donation("d" + std::to_string(i), i % 2 == 0 ? "p2" : "p3", 10 + i, grabTime));
        return list;
    }
};

TEST_F(ResourceTakeFragmentTest, ADividerSetsOffNewerDonationsOnlyWhenOlderOnesComeFirst) {
    struct Case {
        const char* name;
        std::vector<int64_t> ages;  // seconds since each grab, in stored order
        int divider;
        std::vector<std::string> shown;  // donation ids of the rows, "|" for the divider
    };
    // Rows come out oldest first whatever the stored order, so ages 10, 20 and 30 show as d2, d1,
    // d0. With ages kOld + 50, kOld + 1, 100 and 5 the first two are old, which puts the divider
    // at index 2. An age of exactly kOld still counts as new, and -1 means there is no divider.
    const std::vector<Case> cases = {
        {"all new", {10, 20, 30}, -1, {"d2", "d1", "d0"}},
        {"all old", {kOld + 10, kOld + 20}, -1, {"d1", "d0"}},
        {"old then new", {kOld + 50, kOld + 1, 100, 5}, 2, {"d0", "d1", "|", "d2", "d3"}},
        {"exactly the old time is new", {kOld + 1, kOld}, 1, {"d0", "|", "d1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json list = Json::array();
        for (size_t i = 0; i < c.ages.size(); ++i)
            list.push_back(Donation("d" + std::to_string(i), "p1", 1, now - c.ages[i]));
        Start(list);
        ResourceTakeFragment* page = Open();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->Adapter()->NewMessageIndex(), c.divider);
        std::vector<std::string> shown;
        for (auto* rect : page->infiniteController->Items()) {
            auto* row = rect->GetComponent<ResourceTakeItem>();
            shown.push_back(row != nullptr ? row->Donation()->id : "|");
        }
        EXPECT_EQ(shown, c.shown);
        // The divider takes an index of its own, so the first invalid index is the number of rows
        // plus the divider.
        EXPECT_FALSE(page->Adapter()->IsValidIndex(static_cast<int>(c.shown.size())));
        // The next case calls Start again in the same test, so this case's pages are closed and
        // its stack object is switched off and destroyed first.
        stack->CloseAll();
        Seconds(0.5);
        stack->GetGameObject()->SetActive(false);
        engine::Destroy(stack->GetGameObject());
        Frames(1);
    }
}

TEST_F(ResourceTakeFragmentTest, RowsCountDownToTheForgetTimeAndHidePastIt) {
    // The first donation is exactly kForget old: no time is left, yet its row still shows. The
    // second has kForget - 100 seconds left, and 01:58:20 is 7100 seconds, which makes kForget
    // 7200.
    Start(Json::array({Donation("d0", "p2", 5, now - kForget), Donation("d1", "p3", 6, now - 100)}));
    ResourceTakeFragment* page = Open();
    ASSERT_NE(page, nullptr);
    const auto rows = Rows(page);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->timerText->GetText(), "00:00:00");
    EXPECT_EQ(rows[1]->timerText->GetText(), "01:58:20");
    EXPECT_EQ(rows[1]->amountText->GetText(), "+6");
    // The donors' profiles were loaded before the list: their nicknames, not temporary names.
    EXPECT_EQ(rows[0]->nicknameText->GetText(), "Ann");
    EXPECT_TRUE(rows[0]->resourceImage->Enabled());
    // One second later the first row is past the forget time and hides, while the second has 7099
    // seconds left.
    now += 1;
    Frames(1);
    EXPECT_FALSE(rows[0]->GetGameObject()->ActiveSelf());
    EXPECT_EQ(rows[1]->timerText->GetText(), "01:58:19");
}

TEST_F(ResourceTakeFragmentTest, TheScrollToTheTopTakesTheDistanceAt320UnitsASecondAndAtMostSixTenths) {
    // The time is the distance without its sign divided by 320, cut at 0.6. So 160 gives 0.5 and
    // -96 gives 0.3; 192 just reaches the limit, and 5000 would need over 15 seconds without it.
    for (const auto& [y, seconds] : std::vector<std::pair<float, float>>{{0, 0}, {160, 0.5f}, {-96, 0.3f}, {192, 0.6f}, {5000, 0.6f}})
        EXPECT_FLOAT_EQ(ResourceTakeInfiniteAdapter::ScrollToTopTime(y), seconds) << y;

    Start(Donations(30, now - 10));
    ResourceTakeFragment* page = Open();
    ASSERT_NE(page, nullptr);
    ui::RectTransform* content = page->infiniteController->Scroll()->Content();
    // An offset of 96 makes the scroll last 0.3 s, long enough to look at the page while it is
    // still moving.
    content->SetAnchoredPosition({0, 96});
    Frames(1);
    // Read before the tap, because the take position has to equal the first row's place in the
    // list.
    const float firstY = Y(Rows(page).front());
    page->takeActiveButton->onClick.Invoke();
    EXPECT_FALSE(page->takeActiveButton->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(page->takeInactiveButton->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(page->scrollCanvasGroup->blocksRaycasts);
    // At 0.25 s the 0.3 s scroll is still running and taking must not have begun. The further 0.1
    // s goes past its end.
    Seconds(0.25);
    EXPECT_GT(content->AnchoredPosition().y, 0.0f);
    EXPECT_FALSE(page->Adapter()->OnTaking());
    Seconds(0.1);
    EXPECT_EQ(content->AnchoredPosition().y, 0.0f);
    EXPECT_TRUE(page->Adapter()->OnTaking());
    EXPECT_EQ(page->Adapter()->CurrentTakePosition(), firstY);
}

TEST_F(ResourceTakeFragmentTest, AcceptedRowsTravelAt240AndSlideOutThenThePanelDropsAndThePageCloses) {
    Start(Donations(12, now - 10));
    ResourceTakeFragment* page = Open();
    ASSERT_NE(page, nullptr);
    const auto rows = Rows(page);
    ASSERT_GE(rows.size(), 3u);
    const float top = Y(rows[0]);
    const float second = Y(rows[1]);
    page->takeActiveButton->onClick.Invoke();
    Frames(1);  // the scroll from the top takes no time
    ASSERT_TRUE(page->Adapter()->OnTaking());
    // The first row is at the take position and slides out at once; the second travels up.
    Seconds(0.1);
    EXPECT_LT(X(rows[0]), 0.0f);
    const float travelled = Y(rows[1]) - second;
    // In 0.1 s a row covers 24 units. The tolerance of 14.4 units is 0.06 s of travel and leaves
    // room for whole frames.
    EXPECT_NEAR(travelled, 240 * 0.1f, 240 * 0.06f);
    Seconds(0.15);
    EXPECT_EQ(X(rows[0]), -320.0f);
    // (top - second) / 240 = 0.71 s after the start, before it has slid out itself.
    Seconds(0.5);
    EXPECT_EQ(Y(rows[1]), top);
    // Every donation went to the game; the page closes once no row is left to add.
    ASSERT_TRUE(FramesUntil([&] { return page->Closing(); }, 20));
    EXPECT_EQ(rich.added.size(), 12u);
    EXPECT_EQ(core->Warehouse()->State().IncomingDonations().Count(), 0);
    // The page is still on the stack while its take panel drops. After 0.2 s the panel has moved
    // down by its full height, and by 0.45 s the page is gone.
    EXPECT_EQ(stack->FragmentsCount(), 1);
    Seconds(0.2);
    EXPECT_EQ(page->takeContainer->AnchoredPosition().y, -page->takeContainer->Height());
    EXPECT_EQ(stack->FragmentsCount(), 1);
    Seconds(0.25);
    EXPECT_EQ(stack->FragmentsCount(), 0);
}

TEST_F(ResourceTakeFragmentTest, RefusedRowsStackUnderTheTakePositionTurnLockedAndThePageStillCloses) {
    // Matches the donations' values: 11 and 12 are refused, so d1 and d2 stay and d0, worth 10, is
    // accepted.
    rich.refusedValues = {11, 12};
    Start(Json::array({Donation("d0", "p1", 10, now - 30), Donation("d1", "p2", 11, now - 20),
                       Donation("d2", "p1", 12, now - 10)}));
    ResourceTakeFragment* page = Open();
    ASSERT_NE(page, nullptr);
    const auto rows = Rows(page);
    ASSERT_EQ(rows.size(), 3u);
    const float top = Y(rows[0]);
    const float height = rows[0]->RectTransform()->Height();
    page->takeActiveButton->onClick.Invoke();
    ASSERT_TRUE(FramesUntil([&] { return page->Closing(); }, 5));
    // The accepted one left; the refused ones stopped one under the other and look locked.
    EXPECT_EQ(X(rows[0]), -320.0f);
    // The accepted row no longer holds a place, so the first refused row stops at the take
    // position itself and the next one a row height below.
    EXPECT_EQ(Y(rows[1]), top);
    EXPECT_EQ(Y(rows[2]), top - height);
    for (auto* row : {rows[1], rows[2]}) {
        EXPECT_EQ(row->lockedCanvas->alpha, 1.0f);
        EXPECT_EQ(row->defaultCanvas->alpha, 0.0f);
    }
    // Refused donations stay in the warehouse; the page closes although they are left.
    EXPECT_EQ(core->Warehouse()->State().IncomingDonations().Count(), 2);
    Seconds(0.5);
    EXPECT_EQ(stack->FragmentsCount(), 0);
}

TEST_F(ResourceTakeFragmentTest, WithoutDonationsTheTakeClosesAtOnceAndAFailedValidationGoesOn) {
    fake.Always("clan-user/check-resource", Answer::Refusal(5, "down"));
    Start();
    ResourceTakeFragment* page = Open();
    ASSERT_NE(page, nullptr);
    // The refusal carries code 5, but the page logs a failed validation with -1.
    EXPECT_TRUE(log.Contains("OnValidateFailed: -1; "));
    EXPECT_EQ(page->infiniteController->LiveCount(), 0u);
    page->takeActiveButton->onClick.Invoke();
    // No frame runs between the tap and this check: with no rows to scroll or move, closing starts
    // inside the click.
    EXPECT_TRUE(page->Closing());
    Seconds(0.45);
    EXPECT_EQ(stack->FragmentsCount(), 0);
    EXPECT_TRUE(rich.added.empty());
}

TEST_F(ResourceTakeFragmentTest, ALateProfileForAReusedRowIsIgnored) {
    DeferredGameServer deferred;
    // Set before Start, so that the profile cache asks this server.
    gameServerOverride = &deferred;
    Start();
    Clans::WarehouseConfig config;
    config.incomeDonationForgetTime = kForget;
    // The row is made from the list's own template but outside the page, so the test decides when
    // SetData is called and with which donation.
    engine::GameObject* rowTemplate = core->Settings().configuration->fragments.ResourceTake()
                                          ->GetComponent<ResourceTakeFragment>()->infiniteController->prefabs[0].Get();
    auto* row = engine::Instantiate(rowTemplate, canvas->Clans().object.Get())->GetComponent<ResourceTakeItem>();
    row->GetGameObject()->SetActive(true);
    // The row needs the profile cache and the config before its first SetData, which looks up the
    // donor's name.
    row->Inject(nullptr, core->State().ProfileCache(), &config, &rich);
    auto first = std::make_shared<Clans::IncomingDonation>(Json(Donation("a", "p2", 1, now)));
    auto second = std::make_shared<Clans::IncomingDonation>(Json(Donation("b", "p3", 2, now)));
    row->SetData(0, first, nullptr, now);
    EXPECT_EQ(row->nicknameText->GetText(), "Player#p2");
    EXPECT_FALSE(row->resourceImage->Enabled());  // no such resource in the warehouse
    // The same row now belongs to p3 while the request for p2 is still waiting.
    row->SetData(1, second, nullptr, now);
    // The answers arrive in reverse order. The late one for p2 must not overwrite the name of the
    // donor the row shows now.
    deferred.Release("p3", "Bob");
    deferred.Release("p2", "Ann");
    EXPECT_EQ(row->nicknameText->GetText(), "Bob");
    // Without a donation the row hides.
    row->SetData(2, nullptr, nullptr, now);
    EXPECT_FALSE(row->GetGameObject()->ActiveSelf());
}

TEST_F(ResourceTakeFragmentTest, AZeroForgetTimeForgetsNothingAndShowsNoTimeLeft) {
    Start(Json::array({Donation("d0", "p1", 5, now - 100)}));
    Clans::WarehouseConfig config;  // no forget time
    ResourceTakeFragment* page = Open();
    ASSERT_NE(page, nullptr);
    auto* row = Rows(page).front();
    // Replaces the config the page gave this row with one that has no forget time. The timer call
    // below then treats the donation as 1000100 seconds old, and the row still has to stay
    // visible.
    row->Inject(nullptr, nullptr, &config, &rich);
    row->UpdateTimer(now + 1000000);
    EXPECT_TRUE(row->GetGameObject()->ActiveSelf());
    EXPECT_EQ(row->timerText->GetText(), "");
}

}  // namespace
