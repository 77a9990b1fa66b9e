/*
 * Builds the strip of cards on the clans root inside a running engine and checks its badges, its
 * clicks, the game cards made from banner data and the side arrows. The fixture feeds banners in
 * through a text asset, and Strip() builds, configures and injects the strip before any frame
 * runs, because the game cards are made during those frames. Tests then pick a card by type and
 * read its badge as one string, where an empty string means hidden. The arrow tests move the
 * content by hand and work with widths measured on the strip itself.
 */
#include "clans/screens/cards/CardTemplates.h"
#include "framework/crosspromo/DUZivarOzazeve.h"
#include "framework/services/OVRAFilesFeature.h"
#include "platform/engine/Prefs.h"
#include "tests/clans/fragments/PlayerPagesTestSupport.h"

namespace {

using Clans::UI::BaseCard;
using Clans::UI::CardActivityMark;
using Clans::UI::CardsListController;
using Clans::UI::GameCard;
using playerpagestest::Json;

// A list of n banners, named "Game 0".. with links "com.korvel.g0"...
std::string Banners(int n) {
    // Starting from an explicit array keeps "banners" a list even when n is 0.
    Json banners = Json::array();
    for (int i = 0; i < n; ++i) {
        banners.push_back({{"banner_id", i}, {"img", ""}, {"link", "com.korvel.g" + std::to_string(i)},
                           {"name", "Game " + std::to_string(i)}, {"url_shema", "g" + std::to_string(i)}});
    }
    return Json{{"response", {{"banners", banners}}}}.dump();
}

TEST(CardActivityMark, TheBadgeShowsTheCountUpTo9ThenAnExclamationAndHidesAtZero) {
    engine::Engine engine;
    auto* rect = ui::CreateRect("Card", static_cast<engine::GameObject*>(nullptr), {200, 200});
    auto* mark = rect->GetGameObject()->AddComponent<CardActivityMark>();
    auto* badge = ui::CreateRect("Badge", rect, {60, 60});
    mark->mark = badge->GetGameObject();
    mark->counter = ui::CreateRect("Count", badge, {60, 60})->GetGameObject()->AddComponent<ui::Text>();
    int changes = 0;
    mark->OnActivityChange().AddListener([&] { ++changes; });
    mark->SetEventsCount(3);  // before the start only the value is kept
    EXPECT_EQ(changes, 0);
    // The first tick starts the component, and only now does the kept 3 reach the badge.
    engine.Tick(0.05);
    EXPECT_TRUE(badge->GetGameObject()->ActiveSelf());
    EXPECT_EQ(mark->counter->GetText(), "3");
    struct Case {
        int count;
        bool shown;
        std::string text;
    };
    // The order matters: 10 and 12 both give "!", 9 is the last count shown as a digit, and 0 only
    // hides the badge, so the text still holds the "9" of the step before.
    for (const Case& c : {Case{12, true, "!"}, Case{10, true, "!"}, Case{9, true, "9"}, Case{0, false, "9"}}) {
        mark->SetEventsCount(c.count);
        EXPECT_EQ(badge->GetGameObject()->ActiveSelf(), c.shown) << c.count;
        EXPECT_EQ(mark->counter->GetText(), c.text) << c.count;
        EXPECT_EQ(mark->MarkActive(), c.count > 0);
    }
    // The loop left the count at 0, so the next call repeats the present value and must not reach
    // the listener.
    const int before = changes;
    mark->SetEventsCount(0);  // the same value: nothing
    EXPECT_EQ(changes, before);
}

// The banner text is built while the base set-up runs, so a derived fixture that wants another
// bannerCount has to set it in its constructor.
class CardsStripTest : public playerpagestest::PlayerPagesTest {
protected:
    void MoreFeatures(std::vector<std::unique_ptr<Feature>>& list) override {
        PlayerPagesTest::MoreFeatures(list);
        OVRAFilesFeatureConfig files;
        files.defaultAssets.push_back(DefaultTextAsset{"korvel_banners", "defaults/korvel_banners.json"});
        // The path ties this text to the default asset named above; both must change together.
        assets->texts["defaults/korvel_banners.json"] = Banners(bannerCount);
        auto filesFeature = std::make_unique<OVRAFilesFeature>(files, nullptr, assets);
        auto promoFeature = std::make_unique<DUZivarOzazeve>("", 5);
        // The list takes ownership below, so the plain pointers are taken before the moves, which
        // leave the unique_ptrs empty.
        filesPtr = filesFeature.get();
        promo = promoFeature.get();
        list.push_back(std::move(filesFeature));
        list.push_back(std::move(promoFeature));
    }
    void SetUp() override {
        // Both pointers are null until the base set-up has collected the features through
        // MoreFeatures, so they can be initialized only after it.
        PlayerPagesTest::SetUp();
        filesPtr->Initialize({}, nullptr, nullptr);
        promo->Initialize({}, nullptr, nullptr);
    }

    // A strip on the clans root, started with the core and the page stack.
    CardsListController* Strip(int startIndex = 0, int count = -1) {
        auto* parent = ui::CreateRect("Body", canvas->Clans().object.Get(), {1080, 600});
        CardsListController* strip = Clans::UI::CardTemplates::BuildCardsStrip(parent, 0);
        auto* setup = strip->GetGameObject()->GetComponentInChildren<Clans::UI::GamesCardsSetup>(true);
        // Both fields must be set before the frames below, since by then the setup component has
        // given way to the game cards. A count of -1 takes every banner from startIndex on: with
        // five banners, start 3 yields games 3 and 4.
        setup->startIndex = startIndex;
        setup->count = count;
        strip->Inject(core, core->Settings().configuration.get(), stack);
        Frames(3);
        return strip;
    }
    // Returns the first card of type T in the order of Cards(), or null if the strip has none.
    // Inactive cards are found too, as the list is not filtered.
    template <class T>
    T* Card(CardsListController* strip) const {
        for (const auto& card : strip->Cards())
            if (auto* typed = dynamic_cast<T*>(card.Get())) return typed;
        return nullptr;
    }
    // Walks the children of the content instead of Cards(), so the names come in hierarchy order;
    // children without a GameCard are skipped.
    std::vector<std::string> GameNames(CardsListController* strip) const {
        std::vector<std::string> names;
        for (auto* child : strip->scroll->content->GetGameObject()->Children())
            if (auto* game = child->GetComponent<GameCard>()) names.push_back(game->Banner()->name);
        return names;
    }
    // A missing mark and a hidden badge both give "". The active check comes first because a
    // hidden badge keeps its old text.
    static std::string Badge(BaseCard* card) {
        CardActivityMark* mark = card->Mark();
        if (mark == nullptr || !mark->mark->ActiveSelf()) return "";
        return mark->counter->GetText();
    }

    int bannerCount = 5;
    std::shared_ptr<fakes::FakeTextAssets> assets = std::make_shared<fakes::FakeTextAssets>();
    // Not owned: the feature list that MoreFeatures fills holds both features.
    OVRAFilesFeature* filesPtr = nullptr;
    DUZivarOzazeve* promo = nullptr;
};

using ClansCardTest = CardsStripTest;
using FriendsCardTest = CardsStripTest;
using UnsupportedCardTest = CardsStripTest;
using GamesCardsSetupTest = CardsStripTest;
using GameCardTest = CardsStripTest;

TEST_F(ClansCardTest, TheClansCardIsMarkedWhileThePlayerHasNoClanAndFollowsTheClan) {
    Connect(true);
    CardsListController* strip = Strip();
    auto* clans = Card<Clans::UI::ClansCard>(strip);
    ASSERT_NE(clans, nullptr);
    EXPECT_EQ(Badge(clans), "1");
    // The core hands out its state as const, so the test casts to the concrete class to change the
    // clan directly. No frame runs between SetClan and the badge checks, so the card has to react
    // within the call.
    auto& state = const_cast<Clans::State&>(dynamic_cast<const Clans::State&>(core->State()));
    state.SetClan(std::make_shared<Clans::Clan>("c1"));
    EXPECT_EQ(Badge(clans), "");
    state.SetClan(nullptr);
    EXPECT_EQ(Badge(clans), "1");

    // The support page goes on the stack first, so that the count of 2 below proves the rankings
    // were added over it and did not replace it.
    Card<Clans::UI::SupportCard>(strip)->button->onClick.Invoke();
    EXPECT_TRUE(log.Contains("Clans: page Support opened (1)"));
    clans->button->onClick.Invoke();  // the rankings open over it
    EXPECT_EQ(stack->FragmentsCount(), 2);
}

TEST_F(FriendsCardTest, TheFriendsCardCountsTheRewardsNotTakenAndFallsToZeroOnAFailure) {
    Connect(true);
    // Two entries carry false and make up the "2"; the third, with true, is left out of the count.
    referals.SetInformation({{"i1", "p7", false}, {"i2", "p8", false}, {"i3", "p9", true}}, {});
    CardsListController* strip = Strip();
    auto* friends = Card<Clans::UI::FriendsCard>(strip);
    EXPECT_EQ(Badge(friends), "2");
    // The next update meets a failing information call. The badge must then vanish, not keep the 2
    // of the last good answer.
    referals.infoFails = {{-1, "down"}};
    strip->UpdateCards();
    EXPECT_EQ(Badge(friends), "");
    friends->button->onClick.Invoke();
    Seconds(0.5);
    EXPECT_TRUE(log.Contains("Clans: page Invites opened (1)"));
}

TEST_F(UnsupportedCardTest, OnlyTheEnabledCardsShowAndTheHiddenOnesOnlyLog) {
    Connect(true);
    CardsListController* strip = Strip();
    // The casts give the braced list one element type, without which the loop could not deduce it.
    // These cards are built and listed but switched off.
    for (BaseCard* card : {static_cast<BaseCard*>(Card<Clans::UI::AppStoreCard>(strip)),
                           static_cast<BaseCard*>(Card<Clans::UI::GPlayAchievementsCard>(strip)),
                           static_cast<BaseCard*>(Card<Clans::UI::GameCenterCard>(strip)),
                           static_cast<BaseCard*>(Card<Clans::UI::VantorCard>(strip))}) {
        ASSERT_NE(card, nullptr);
        EXPECT_FALSE(card->GetGameObject()->ActiveSelf()) << card->GetGameObject()->Name();
    }
    // The card is hidden, so its handler is called directly; it must only write to the log.
    Card<Clans::UI::VantorCard>(strip)->OnClick();
    EXPECT_TRUE(log.Contains("Not supported yet :("));
    EXPECT_TRUE(Card<Clans::UI::ClansCard>(strip)->GetGameObject()->ActiveSelf());
}

TEST_F(GamesCardsSetupTest, TheGameCardsAreTheBannersFromTheStartLastFirstAndThePlaceholderGoes) {
    struct Case {
        int start, count;
        std::vector<std::string> names;
    };
    // With banners 0 to 4, start 1 and count 2 take games 1 and 2 and show them as 2, 1. Start 5
    // is just past the last banner and 7 is further out; both give no cards and no failure.
    for (const Case& c : {Case{1, 2, {"Game 2", "Game 1"}}, Case{3, -1, {"Game 4", "Game 3"}}, Case{5, 2, {}}, Case{7, -1, {}}}) {
        CardsListController* strip = Strip(c.start, c.count);
        EXPECT_EQ(GameNames(strip), c.names) << c.start << " " << c.count;
        // The setup component must be gone even in the cases that produce no card.
        EXPECT_EQ(strip->GetGameObject()->GetComponentInChildren<Clans::UI::GamesCardsSetup>(true), nullptr);
        // Removes the strip along with its parent and lets a frame pass, so that the next case
        // starts without it.
        engine::Destroy(strip->GetGameObject()->Parent());
        Frames(1);
    }
}

TEST_F(GameCardTest, AnOpenedGameCardStaysUnbadgedAfterARestart) {
    // One banner only, so the card found here and the one found after the rebuild belong to the
    // same game.
    CardsListController* strip = Strip(0, 1);
    auto* game = Card<GameCard>(strip);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(Badge(game), "1");
    game->button->onClick.Invoke();
    EXPECT_EQ(Badge(game), "");
    EXPECT_EQ(engine::PlayerPrefs::GetInt(game->Banner()->SeenKey(), 0), 1);
    // The stored flag is what a restarted list reads back into its banner.
    BannerData reloaded = *game->Banner();
    reloaded.Validate();
    EXPECT_TRUE(reloaded.IsOld());
    // The first card is destroyed and a new strip built, so the hidden badge cannot come from
    // state kept in the old card.
    engine::Destroy(strip->GetGameObject()->Parent());
    Frames(1);
    EXPECT_EQ(Badge(Card<GameCard>(Strip(0, 1))), "");
}

}  // namespace

namespace {

using Clans::UI::CardsListController;

class CardsListControllerTest : public CardsStripTest {
protected:
    // Moving the content left takes a negative x: 0 is the start of the strip and viewport minus
    // content its far end. Two frames pass before the arrows are read.
    void ScrollTo(CardsListController* strip, float x) {
        strip->scroll->content->SetAnchoredPosition({x, strip->scroll->content->AnchoredPosition().y});
        Frames(2);
    }
    bool PrevShown(CardsListController* strip) const { return strip->movePrevButton->GetGameObject()->ActiveSelf(); }
    bool NextShown(CardsListController* strip) const { return strip->moveNextButton->GetGameObject()->ActiveSelf(); }
};

TEST_F(CardsListControllerTest, AMarkedCardWhollyOutOfViewShowsItsSideArrowAndPartlyOutCountsAsSeen) {
    Connect(true);  // no clan: the clans card (first) is marked; so are the five game cards (last)
    CardsListController* strip = Strip();
    const float viewport = strip->scroll->GetComponent<ui::RectTransform>()->Width();
    const float content = strip->scroll->content->Width();
    // Guards the steps below, which need a content clearly wider than the viewport to scroll at
    // all.
    ASSERT_GT(content, viewport + 400);
    EXPECT_FALSE(PrevShown(strip));
    EXPECT_TRUE(NextShown(strip));  // the game cards lie right of the viewport

    auto* clans = Card<Clans::UI::ClansCard>(strip)->GetComponent<ui::RectTransform>();
    // The pivot share of the width is taken off to get the right edge. With x 100, width 200 and
    // pivot 0.5 it is 100 + 0.5 * 200 = 200, so scrolling to -199 leaves one unit in view and -201
    // none.
    const float rightEdge = clans->AnchoredPosition().x + (1 - clans->Pivot().x) * clans->Width();
    ScrollTo(strip, -(rightEdge - 1));  // one unit still in view
    EXPECT_FALSE(PrevShown(strip));
    ScrollTo(strip, -(rightEdge + 1));  // wholly left of the viewport
    EXPECT_TRUE(PrevShown(strip));

    ScrollTo(strip, viewport - content);  // the far end: every game card in view
    EXPECT_TRUE(PrevShown(strip));
    EXPECT_FALSE(NextShown(strip));

    // The marked card on the left is the first in the strip, so the move ends at 0; half a second
    // lets it finish.
    strip->MovePreviousItem();
    Seconds(0.5);
    EXPECT_FLOAT_EQ(strip->scroll->content->AnchoredPosition().x, 0);  // clamped at the start
    EXPECT_FALSE(PrevShown(strip));
    EXPECT_TRUE(NextShown(strip));
    // The exact stop is left open. Only the range is checked, with 0.01 of slack for float
    // rounding at the far end.
    strip->MoveNextItem();
    Seconds(0.5);
    const float x = strip->scroll->content->AnchoredPosition().x;
    EXPECT_GE(x, viewport - content - 0.01f);  // never past the end
    EXPECT_LT(x, 0);
}

TEST_F(CardsListControllerTest, JoiningAClanWorksTheArrowsOutAgainAndAStaleArrowHidesItself) {
    Connect(true);
    CardsListController* strip = Strip(0, 0);  // no game cards
    ScrollTo(strip, strip->scroll->GetComponent<ui::RectTransform>()->Width() - strip->scroll->content->Width());
    auto& state = const_cast<Clans::State&>(dynamic_cast<const Clans::State&>(core->State()));
    // Joining takes the mark off the clans card, so no marked card remains on the left and
    // PrevIndex() gives -1 at once, without a frame.
    state.SetClan(std::make_shared<Clans::Clan>("c1"));
    EXPECT_EQ(strip->PrevIndex(), -1);
    // Forces the arrow on although nothing is left to go to. Pressing it must hide it again.
    strip->movePrevButton->GetGameObject()->SetActive(true);
    strip->MovePreviousItem();
    EXPECT_FALSE(PrevShown(strip));
}

class CardsListControllerNarrowTest : public CardsListControllerTest {
protected:
    // Set in the constructor because the banner text is already built during SetUp.
    CardsListControllerNarrowTest() { bannerCount = 0; }
};

TEST_F(CardsListControllerNarrowTest, AContentNarrowerThanTheViewportScrollsToZero) {
    Connect(true);
    CardsListController* strip = Strip();
    ASSERT_LT(strip->scroll->content->Width(), strip->scroll->GetComponent<ui::RectTransform>()->Width());
    // Here viewport minus content is positive, for example 1000 - 800 = 200, so the far-end limit
    // lies on the wrong side of 0. The target must still be 0 for each mark.
    for (int i = 0; i < static_cast<int>(strip->Marks().size()); ++i) EXPECT_FLOAT_EQ(strip->TargetX(i), 0) << i;
}

}  // namespace
