/*
 * Checks the member list of the clan page: the order and reuse of its rows, the marks for the
 * player's own place, what a click on a row opens, and the texts in a row. MembersHarness adds the
 * sprites and the profile page that the rows need, and OpenOwn opens the player's clan with a
 * given role and member list. Clicks go through the row and end in a menu or a profile page, while
 * promote, demote and kick are also called on the page directly to follow their failures. The last
 * tests read single rows and the weekly score text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clans/fragments/FragmentOverlays.h"
#include "foundation/assets/Atlas.h"
#include "foundation/assets/UICache.h"
#include "foundation/core/ColorUtils.h"
#include "tests/clans/fragments/claninfo/ClanPageHarness.h"

namespace {

using namespace clanpagetest;
using Clans::UI::MemberTexts;
using Clans::UI::UserCellController;
using Clans::UI::UsersListController;

constexpr int64_t kNow = 1000000;  // the harness clock
constexpr int64_t kDay = 86400;

// Pages with a profile page to open (its own issue builds the real one).
class MembersHarness : public ClanPageHarness {
protected:
    // The role marks' sprites, which each row takes when it is made.
    void SetUp() override {
        // Sprites with a name and no picture are enough here, because the tests look at whether a
        // mark shows and not at how it is drawn.
        auto atlas = std::make_shared<Korvel::Dodevirur::EditableAtlas>();
        for (const char* name : {"clan_role_admin", "clan_role_moderator"}) {
            auto sprite = std::make_shared<ui::Sprite>();
            sprite->name = name;
            atlas->AddSprite(sprite);
        }
        Korvel::GameCore::Graphic::UICache::Instance().RegisterAtlas("core", atlas);
        // The atlas is registered first, so it is there before any page can make a row.
        ClanPageHarness::SetUp();
    }
    void TearDown() override {
        // The reverse of SetUp: the pages go first and the atlas they took sprites from
        // afterwards.
        ClanPageHarness::TearDown();
        Korvel::GameCore::Graphic::UICache::Instance().UnregisterAtlas("core");
    }

    Clans::ClanFullSettings Settings() override {
        Clans::ClanFullSettings settings = ClanPageHarness::Settings();
        // Without a template for this page a click could not open a profile, which the log line
        // for the page Player is used to detect.
        settings.configuration->fragments.profile = PageTemplate(FragmentKind::Player);
        return settings;
    }

    // The player p1 with that role in c1, whose members are listed; the page open.
    ClanInfoFragment& OpenOwn(int role, const Json& members) {
        // The role is given twice, in the member list and in the player's record, and the caller
        // has to keep the two in step.
        ClanSpec own{"c1"};
        own.members = members;
        SetClan(own);
        Player(role, "c1");
        return OpenClan("c1");
    }

    static UsersListController& List(ClanInfoFragment& page) { return *page.usersController.Get(); }

    // Finds a row by player id in the list as it is now. Null means the member has no row, as with
    // applicants.
    static UserCellController* Row(ClanInfoFragment& page, const std::string& id) {
        for (const auto& item : List(page).Items())
            if (item && item->User() && item->User()->Id == id) return item.Get();
        return nullptr;
    }

    void Click(ClanInfoFragment& page, const std::string& id) {
        ui::PointerEventData click;
        click.position = {540, 960};
        // A failed assertion leaves only this helper, so the test goes on; it also keeps the next
        // line from using a null row.
        ASSERT_NE(Row(page, id), nullptr);
        Row(page, id)->OnPointerClick(click);
    }

    // The shown menu's rows: "header" for the player header, else the row's text key.
    std::vector<std::string> MenuRows() {
        // Empty when no menu is up, which the click test uses as the sign that a profile was
        // opened instead. Items of other kinds are left out.
        std::vector<std::string> rows;
        auto* context = landing->contextController.Get();
        if (context == nullptr || !context->IsShown()) return rows;
        for (const auto& item : context->menuController->GetMenu()->Items()) {
            if (dynamic_cast<Clans::UI::ProfileMenuItem*>(item.get()) != nullptr) rows.push_back("header");
            else if (auto* row = dynamic_cast<Clans::UI::IconTextMenuItem*>(item.get())) rows.push_back(row->text);
        }
        return rows;
    }

    void CloseMenu() {
        if (auto* context = landing->contextController.Get()) context->Close();
        // Gives the menu time to close before the next case clicks.
        Seconds(0.3);
    }

    static bool ErrorShown(ClanInfoFragment& page) {
        return page.Error() != nullptr && page.Error()->GetGameObject()->ActiveSelf() && page.Error()->Pending();
    }
};

class UsersListControllerTest : public MembersHarness {};
class UserCellControllerTest : public MembersHarness {};

// p2 leads by role in spite of his score of 5. The moderators p5 and p3 follow with 30 and 5, then
// the members p4 and p1 with 20 and 10. The applicant p6 gets no row although his 900 is the
// highest score.
TEST_F(UsersListControllerTest, MembersGoByRoleThenScoreWithoutApplicants) {
    ClanInfoFragment& page = OpenOwn(1, Json::array({Member("p4", 1, 20), Member("p2", 3, 5), Member("p1", 1, 10),
                                                     Member("p3", 2, 5), Member("p6", 0, 900), Member("p5", 2, 30)}));
    std::vector<std::string> order;
    std::vector<int> places;
    for (const auto& item : List(page).Items()) {
        order.push_back(item->User()->Id);
        places.push_back(item->Place());
        EXPECT_EQ(item->placeText->GetText(), std::to_string(item->Place()));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"p2", "p5", "p3", "p4", "p1"}));
    EXPECT_EQ(places, (std::vector<int>{1, 2, 3, 4, 5}));
    // The own row and the edge marks' contents.
    EXPECT_EQ(List(page).UserItem(), Row(page, "p1"));
    EXPECT_TRUE(Shown(Row(page, "p1")->playerMarkContainer));
    EXPECT_FALSE(Shown(Row(page, "p2")->playerMarkContainer));
    // Both marks describe the player himself: his nickname and his place, the fifth here.
    for (const auto& mark : List(page).markControllers) {
        EXPECT_EQ(mark->nameText->GetText(), "Digger");
        EXPECT_EQ(mark->placeText->GetText(), "#5");
    }
    // A second update of as many members makes no new row.
    const UserCellController* first = List(page).Items().front().Get();
    // The same clan is shown again. The pointer of the first row must not change, which proves
    // that rows are filled anew and not rebuilt.
    page.UpdateViews();
    EXPECT_EQ(List(page).Items().size(), 5u);
    EXPECT_EQ(List(page).Items().front().Get(), first);
}

// Rows are kept by position: a list of the same length reuses each of them, and a shorter one
// gives up those at the end.
TEST_F(UsersListControllerTest, FiftyMembersUpdatedTwiceKeepTheirRowsAndFewerDestroyTheSurplus) {
    Json members = Json::array();
    for (int i = 0; i < 50; ++i) members.push_back(Member("m" + std::to_string(i), 1, i));
    ClanInfoFragment& page = OpenOwn(1, members);
    ASSERT_EQ(List(page).Items().size(), 50u);
    std::vector<const UserCellController*> rows;
    for (const auto& item : List(page).Items()) rows.push_back(item.Get());
    // Counted in the scroll content as well, because a row dropped from the list but left in the
    // scene would not show in Items.
    const size_t children = page.scroll->Content()->GetGameObject()->Children().size();
    // Unlike a plain redraw, this asks the server again and fills the rows from the new answer.
    page.ReloadClan();
    Settle();
    ASSERT_EQ(List(page).Items().size(), 50u);
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(List(page).Items()[i].Get(), rows[i]);
    EXPECT_EQ(page.scroll->Content()->GetGameObject()->Children().size(), children);
    // The first three of the page's own members, copied into a list of their own, so that the call
    // hands over a shorter list without another load.
    std::vector<std::shared_ptr<Clans::ClanUser>> three(page.GetClan()->Users().begin(), page.GetClan()->Users().begin() + 3);
    List(page).SetUsers(&three);
    EXPECT_EQ(List(page).Items().size(), 3u);
}

TEST_F(UsersListControllerTest, AMissingOrNullMemberListGivesNoRowsAndHiddenMarks) {
    for (const bool missing : {true, false}) {
        SCOPED_TRACE(missing ? "missing" : "null");
        // ClanSpec can only give an array, so the answer is edited as JSON and put into the table
        // by hand.
        Json clan = ClanJson(ClanSpec{"c7"});
        if (missing) clan.erase("clan_members");
        else clan["clan_members"] = nullptr;
        clans["c7"] = clan;
        Player(-1);
        ClanInfoFragment& page = OpenClan("c7");
        EXPECT_TRUE(List(page).Items().empty());
        EXPECT_EQ(List(page).UserItem(), nullptr);
        EXPECT_FALSE(List(page).userTopMark->Showed());
        EXPECT_FALSE(List(page).userBottomMark->Showed());
        // A null list is accepted too and leaves the controller just as empty.
        List(page).SetUsers(nullptr);
        EXPECT_TRUE(List(page).Items().empty());
    }
}

// The top mark shows when the player's row has been scrolled out above the view, the bottom mark
// when it lies below it. While any part of the row is in view, neither shows.
TEST_F(UsersListControllerTest, TheEdgeMarksFollowTheOwnRowsPlaceAgainstTheViewport) {
    Json members = Json::array();
    // The twelve others score from 100 to 111 and the player 50, so with equal roles his row is
    // the thirteenth and last, far enough down to be scrolled past.
    for (int i = 0; i < 12; ++i) members.push_back(Member("m" + std::to_string(i), 1, 100 + i));
    members.push_back(Member("p1", 1, 50));
    ClanInfoFragment& page = OpenOwn(1, members);
    UsersListController& list = List(page);
    ASSERT_NE(list.UserItem(), nullptr);
    // Rows hang below the top of the content, so this is negative, and scrolling down raises the
    // content. With a row at -1200 and a view 800 high, the cases put the content at 1201 (row
    // above), 800 (in view), 399 (below) and 1199 (just in view).
    const float rowY = list.UserItem()->RectTransform()->AnchoredPosition().y;
    const float height = page.scroll->Viewport()->GetRect().height;
    auto* content = page.scroll->Content();
    const struct {
        const char* where;
        float contentY;
        bool top, bottom;
    } cases[] = {
        {"above the view", -rowY + 1, true, false},
        {"in view", -rowY - height / 2, false, false},
        {"below the view", -rowY - height - 1, false, true},
        {"in view again", -rowY - 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        // Left-over scroll movement could shift the content away from the position being tested.
        page.scroll->StopMovement();
        content->SetAnchoredPosition({content->AnchoredPosition().x, c.contentY});
        // Called directly, so the result belongs to this position and does not wait for a scroll
        // event.
        list.CheckMarkForShow();
        EXPECT_EQ(list.userTopMark->Showed(), c.top);
        EXPECT_EQ(list.userBottomMark->Showed(), c.bottom);
    }
}

// The menu depends on two roles, the player's and that of the member clicked. Only someone ranked
// above the member may act on him, and promote and demote are for the administrator. Plain
// members, and a click on one's own row, go straight to the profile.
TEST_F(UsersListControllerTest, AClickOpensTheProfileOrTheMenuOfTheRolesTable) {
    const Json members = Json::array({Member("p1", 1, 10), Member("p2", 1, 20), Member("p3", 2, 30), Member("p5", 3, 40)});
    const std::vector<std::string> profile;
    const struct {
        const char* name;
        int role;
        const char* clicked;
        std::vector<std::string> menu;  // empty: the profile page opens
    } cases[] = {
        {"administrator on a member", 3, "p2", {"header", "CLANS_MENU_PROFILE", "CLANS_MENU_PROMOTE", "CLANS_MENU_KICK"}},
        {"administrator on a moderator", 3, "p3", {"header", "CLANS_MENU_PROFILE", "CLANS_MENU_DEMOTE", "CLANS_MENU_KICK"}},
        {"moderator on a member", 2, "p2", {"header", "CLANS_MENU_PROFILE", "CLANS_MENU_KICK"}},
        {"moderator on a moderator", 2, "p3", {"header", "CLANS_MENU_PROFILE"}},
        {"moderator on the administrator", 2, "p5", {"header", "CLANS_MENU_PROFILE"}},
        {"member on anyone", 1, "p3", profile},
        {"own row", 3, "p1", profile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json roles = members;
        // The player is the first member listed, so his entry gets the role of the case, matching
        // the record set below.
        roles[0]["role"] = c.role;
        ClanSpec own{"c1"};
        own.members = roles;
        SetClan(own);
        Player(c.role, "c1");
        // From the second case on the landing is already connected, and the new role has to be
        // validated before the page opens.
        if (landing != nullptr) Revalidate();
        ClanInfoFragment& page = OpenClan("c1");
        const size_t profiles = log.Count("Clans: page Player opened");
        Click(page, c.clicked);
        EXPECT_EQ(MenuRows(), c.menu);
        // The log keeps the openings of earlier cases, so the difference is compared: one opening
        // when no menu is expected, none when there is a menu.
        EXPECT_EQ(log.Count("Clans: page Player opened") - profiles, c.menu.empty() ? 1u : 0u);
        CloseMenu();
    }
    // On a clan that is not his own even the administrator opens profiles.
    ClanSpec other{"c2"};
    other.members = Json::array({Member("p2", 1, 20)});
    SetClan(other);
    // The player is still the administrator of c1 from the last case, so it is the foreign clan
    // that takes the menu away.
    ClanInfoFragment& page = OpenClan("c2");
    const size_t profiles = log.Count("Clans: page Player opened");
    Click(page, "p2");
    EXPECT_TRUE(MenuRows().empty());
    EXPECT_EQ(log.Count("Clans: page Player opened") - profiles, 1u);
}

// Each request is refused once, which must give a log line, a toast and shortly after it the
// overlay, whose repeat sends the same request again.
TEST_F(UsersListControllerTest, FailedPromoteDemoteAndKickToastAndOfferTheirRepeat) {
    ClanInfoFragment& page = OpenOwn(3, Json::array({Member("p1", 3, 10), Member("p2", 1, 20), Member("p3", 2, 30)}));
    const struct {
        const char* path;
        const char* log;
        const char* toast;
        std::function<void(ClanInfoFragment&)> run;
    } cases[] = {
        {"clan-user/promote-user", "PromoteUserRequest: 7; nope", "Could not promote the player. Please try again.",
         [](ClanInfoFragment& p) { p.PromoteUserRequest(p.GetClan()->GetUser("p2")); }},
        {"clan-user/demote-user", "DemoteUserRequest: 7; nope", "Could not demote the player. Please try again.",
         [](ClanInfoFragment& p) { p.DemoteUserRequest(p.GetClan()->GetUser("p3")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The marker is queued first, so the toast found at the back has to be a newer one.
        notifications->ShowNotification(Notification(NotificationType::Information, "marker"));
        fake.Always(c.path, Answer::Refusal(7, "nope"));
        c.run(page);
        ASSERT_TRUE(RunUntil([&] { return log.Count(c.log) > 0; }));
        EXPECT_EQ(Toasts().back(), c.toast);
        // The toast is there before the overlay, which follows 0.25 s later.
        EXPECT_FALSE(ErrorShown(page));
        Seconds(0.3);
        ASSERT_TRUE(ErrorShown(page));
        // The answer is changed before the repeat, so the second request succeeds and the overlay
        // has to go away.
        fake.Respond(c.path, {{"successful", true}});
        page.Error()->OnRepeatButtonClick();
        ASSERT_TRUE(RunUntil([&] { return PathCount(c.path) == 2; }));
        Settle();
        EXPECT_FALSE(ErrorShown(page));
    }
    // The kick asks once with the member's name; its repeat kicks without asking.
    fake.Always("clan-user/kick-user", Answer::Refusal(8, "stuck"));
    page.KickUserRequest(page.GetClan()->GetUser("p2"), core->State().ProfileCache()->GetCachedPlayer("p2"));
    ASSERT_NE(CurrentAlert(), nullptr);
    // The name comes from the cached player: p2 has the nickname "Boss" on the fake game server.
    EXPECT_NE(CurrentAlert()->message.find("Boss"), std::string::npos);
    AnswerAlert(true);
    ASSERT_TRUE(RunUntil([&] { return log.Count("KickUserRequest: 8; stuck") > 0; }));
    EXPECT_EQ(Toasts().back(), "Could not remove the player. Please try again.");
    Seconds(0.3);
    ASSERT_TRUE(ErrorShown(page));
    page.Error()->OnRepeatButtonClick();
    // Checked straight after the press: the confirmation given the first time still holds for the
    // repeat.
    EXPECT_EQ(CurrentAlert(), nullptr);
    ASSERT_TRUE(RunUntil([&] { return PathCount("clan-user/kick-user") == 2; }));
}

// An empty nickname must not leave a gap in the sentence. p4 has none and is called "Player#p4",
// while p5 keeps his "Rock".
TEST_F(UsersListControllerTest, TheKickAlertNamesAMemberWithoutANicknameByHisTemporaryName) {
    ClanInfoFragment& page = OpenOwn(3, Json::array({Member("p1", 3, 10), Member("p4", 1, 20), Member("p5", 1, 5)}));
    const struct {
        const char* id;
        const char* name;
    } cases[] = {{"p4", "Player#p4"}, {"p5", "Rock"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        page.KickUserRequest(page.GetClan()->GetUser(c.id), core->State().ProfileCache()->GetCachedPlayer(c.id));
        ASSERT_NE(CurrentAlert(), nullptr);
        EXPECT_EQ(CurrentAlert()->message, std::string(c.name) + " will be removed from the clan.");
        // Released without running either callback. The kick is neither confirmed nor cancelled,
        // the next alert can take its place, and no request may have been sent by the end.
        alerts->ReleaseAlert(alerts->CurrentAlert().get());
    }
    EXPECT_EQ(PathCount("clan-user/kick-user"), 0u);
}

// Four members cover the limits of the time texts. A visit 59 seconds ago still reads as online
// and one 7200 seconds ago as 2 hours. A stay of 0, 30 or 100 seconds is rounded up to 1 day, and
// ten full days stay 10.
TEST_F(UserCellControllerTest, ARowShowsNamesMarksAndTimesOfItsMember) {
    ClanInfoFragment& page = OpenOwn(1, Json::array({Member("p1", 1, 10, kNow, kNow), Member("p2", 3, 50, kNow - 2 * 3600, kNow - 10 * kDay),
                                                     Member("p3", 2, 5, kNow - 8 * kDay, kNow - 30), Member("p4", 1, 20, kNow - 59, kNow - 100)}));
    // One underline serves both roles and is told apart by its colour alone; the last two hex
    // digits are the alpha.
    const engine::Color admin = ColorUtils::FromHex(0xEBD677FFu);
    const engine::Color moderator = ColorUtils::FromHex(0xE9BD88FFu);
    const struct {
        const char* id;
        const char* name;
        const char* online;
        const char* inClan;
        const char* weekly;  // empty: hidden
        int underline;       // 0 none, 1 administrator, 2 moderator
        bool roleMark;
    } cases[] = {
        {"p1", "Digger", "Online", "In the clan for 1 day", "+7", 0, false},
        {"p2", "Boss", "Offline for 2 hours", "In the clan for 10 days", "+1", 1, true},
        {"p3", "Mole", "Offline for 8 days", "In the clan for 1 day", "", 2, true},
        {"p4", "Player#p4", "Online", "In the clan for 1 day", "+1", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        UserCellController* row = Row(page, c.id);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->nameText->GetText(), c.name);
        EXPECT_EQ(row->onlineDateText->GetText(), c.online);
        EXPECT_EQ(row->joinDateText->GetText(), c.inClan);
        // p3 was last online eight days ago and his score is hidden, while the others, seen within
        // hours, show theirs.
        EXPECT_EQ(Shown(row->weeklyScoreText), std::string(c.weekly) != "");
        if (std::string(c.weekly) != "") {
            EXPECT_EQ(row->weeklyScoreText->GetText(), c.weekly);
        }
        EXPECT_EQ(Shown(row->moderatolUnderline), c.underline != 0);
        if (c.underline != 0) {
            EXPECT_EQ(row->moderatolUnderline->color, c.underline == 1 ? admin : moderator);
        }
        EXPECT_EQ(Shown(row->roleMark), c.roleMark);
    }
}

// Calls the text function directly with a score and a time span. At 7 * 86400 = 604800 seconds the
// text is gone; one second less still gives "+5".
TEST_F(UserCellControllerTest, TheWeeklyScoreTextHidesAtZeroAndFromSevenDays) {
    const struct {
        double weekly;
        int64_t span;
        const char* text;  // empty: hidden
    } cases[] = {
        {5, 0, "+5"},           {-3, 100, "-3"},    {0, 0, ""},          {5, 7 * kDay, ""},
        {5, 7 * kDay - 1, "+5"}, {2.5, 60, "+3"},    {-0.4, 60, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.weekly);
        // A score of 2.5 is rounded to "+3". A score of -0.4 is rounded to "0" and still shown
        // without a sign, since hiding depends on the score being exactly zero before rounding.
        const auto text = MemberTexts::WeeklyScore(c.weekly, c.span);
        EXPECT_EQ(text.value_or(""), c.text);
        // Checked apart from the text because value_or turns no text and an empty text into the
        // same string; hidden must mean no value at all.
        EXPECT_EQ(text.has_value(), std::string(c.text) != "");
    }
}

}  // namespace
