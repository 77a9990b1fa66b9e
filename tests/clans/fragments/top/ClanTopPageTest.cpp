/*
 * Tests the clan rankings page through its parts: rows, edge marks, search form, header, tabs and
 * the common base of top pages. Most tests can the server's answers, open the page with OpenTop,
 * act on a tab or the form, wait for the request and for the page to become idle, and then read
 * the shown rows and the request counts. The tabs and the list each keep a current top, and the
 * two differ while the form shows recommendations. Answers have to be set before the action that
 * asks for them, and a wait for a repeated request needs the count taken beforehand.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "clans/fragments/top/TopTemplates.h"
#include "tests/clans/fragments/top/ClanPagesHarness.h"

namespace {

using Clans::UI::TopType;
using clanpagestest::Answer;
using clanpagestest::ClanRecord;
using clanpagestest::ClansFrom;
using clanpagestest::Json;

// Common ground for the page's fixtures. The classes derived from it add nothing and just group
// the tests by the part they look at.
class TopPage : public clanpagestest::ClanPagesHarness {
protected:
    Clans::ClanFullSettings Settings() override {
        Clans::ClanFullSettings settings = ClanPagesHarness::Settings();
        // Gives the stack a clan page to open when a row is tapped.
        settings.configuration->fragments.clanInfo = PageTemplate(FragmentKind::ClanInfo);
        return settings;
    }
    // Reads the place texts of the active rows in the list's order.
    std::vector<std::string> Places() { return Texts(page->topList->ActiveCells(), &Clans::UI::ClanCellController::placeText); }
    std::vector<std::string> Titles() { return Texts(page->topList->ActiveCells(), &Clans::UI::ClanCellController::titleText); }
    // The count is the total since the test began, not the number of new requests. For a repeated
    // request pass the earlier count plus one, or the wait ends at once.
    bool WaitFor(const std::string& path, size_t count) {
        return RunUntil([&] { return Requests(path) >= count; });
    }
    // Until the list has its answer and the page loader is gone.
    void Idle() { IdleTop(page); }
    // The same click handler opens a closed form and sends the search of an open one. Here the
    // form has to be closed; opening it brings up the recommendations, which Idle waits for.
    void OpenSearch() {
        page->searching->OnOpenSearchClick();
        Idle();
    }
    // Needs an open form and a name the form accepts, otherwise the click sends nothing and the
    // wait fails. The count is taken before the click so that earlier searches are not mistaken
    // for this one.
    void Search(const std::string& name) {
        page->searching->clanNameInputField->SetText(name);
        const size_t before = Requests("clan/search");
        page->searching->OnOpenSearchClick();
        ASSERT_TRUE(WaitFor("clan/search", before + 1));
        Idle();
    }
    // An empty reference counts as not active.
    static bool Active(const engine::Ref<engine::GameObject>& object) { return object && object->ActiveSelf(); }

    // Null until a test opens the page, and read by the helpers above, so they can be used only
    // after OpenTop.
    Clans::UI::ClanTopFragment* page = nullptr;
};

class ClanCellController : public TopPage {};

TEST_F(ClanCellController, SearchRowsShowTheirWorldPlaceAndARowOpensItsClan) {
    CannedTop("clan/local-top", {ClansFrom(1, 2)});
    fake.Respond("clan/search-recommend", {{"clans", ClansFrom(30, 1)}});
    Json unplaced = ClanRecord(9);
    // Place 0 means the clan has no place yet, and its row shows a question mark.
    unplaced["place"] = 0;
    fake.Respond("clan/search", {{"clans", Json::array({ClanRecord(7), unplaced})}});
    page = OpenTop();
    ASSERT_NE(page, nullptr);
    OpenSearch();
    Search("Clan");
    // Search rows show the record's world place, 100 + 7 for clan 7, not their position in the
    // list.
    EXPECT_EQ(Places(), (std::vector<std::string>{"#107", "#?"}));
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Clan 7", "Clan 9"}));
    const auto rows = page->topList->ActiveCells();
    // From the record of clan 7: 7 % 7 gives 0 users, and 1000 - 7 gives the score 993.
    EXPECT_EQ(rows[0]->userAmountText->GetText(), "0/30");
    EXPECT_EQ(rows[0]->scoreText->GetText(), "993");
    EXPECT_TRUE(rows[0]->privacyMarker->ActiveSelf());   // odd clans are private here
    EXPECT_FALSE(rows[0]->userClanMarker->ActiveSelf());

    rows[0]->button->onClick.Invoke();
    Frames(2);
    ASSERT_NE(Stack().CurrentFragment(), nullptr);
    EXPECT_EQ(Stack().CurrentFragment()->Kind(), FragmentKind::ClanInfo);
}

TEST_F(ClanCellController, ThePlayersClanRowIsMarkedAndItsMoveMarkFollowsTheFocus) {
    // The player's clan stands both in the list and in user_clan. The first gives it a row, the
    // second tells the page which clan is the player's own.
    CannedTop("clan/local-top", {Json::array({ClanRecord(5), OwnClan()})},
              {{"user_clan", OwnClan()}});
    page = OpenTop(clanpagestest::Member(1));
    ASSERT_NE(page, nullptr);
    // The clan's country for a member; other requests of the opening may arrive after the list's.
    std::optional<std::string> country;
    // Looks through all requests by path, since the last one need not be the list's.
    for (const auto& request : fake.Requests())
        if (request.path == "/clan/local-top") country = request.Field("country");
    EXPECT_EQ(country, "fr");
    auto* own = page->topList->UserClanCell();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->titleText->GetText(), "Deep Diggers");
    EXPECT_TRUE(own->userClanMarker->ActiveSelf());
    // With focus the mark rests at x 0. Losing focus moves it right by its own width and focus
    // brings it back; each wait of 0.4 s outlasts the move.
    EXPECT_NEAR(own->userClanMoveMark->AnchoredPosition().x, 0, 0.01f);
    const float width = own->userClanMoveMark->GetRect().width;
    page->LostFocus();
    Seconds(0.4);
    EXPECT_NEAR(own->userClanMoveMark->AnchoredPosition().x, width, 0.01f);
    page->OnFocus();
    Seconds(0.4);
    EXPECT_NEAR(own->userClanMoveMark->AnchoredPosition().x, 0, 0.01f);
}

class TopMarkController : public TopPage {};

TEST_F(TopMarkController, TheMarksNameTheClanWithItsPlaceForTheTabAndZeroOnTheRecommendations) {
    const Json own = OwnClan();
    // The list holds clans 2 and 3 and the player's clan c1 comes in user_clan alone, so an edge
    // mark has to stand in for its row.
    CannedTop("clan/local-top", {ClansFrom(2, 2)}, {{"user_clan", own}});
    fake.Respond("clan/search-recommend", {{"clans", ClansFrom(30, 2)}, {"user_clan", own}});
    page = OpenTop(clanpagestest::Member(1));
    ASSERT_NE(page, nullptr);
    auto* bottom = page->topList->bottomEdgeMark.Get();
    auto* marks = page->topList->markControllers[1].Get();
    EXPECT_TRUE(bottom->Showed());  // the clan has no loaded row
    EXPECT_FALSE(page->topList->topEdgeMark->Showed());
    EXPECT_EQ(marks->nameText->GetText(), "Deep Diggers");
    EXPECT_EQ(marks->placeText->GetText(), "#3");  // its local place
    page->rollable->topSwitch->newTop->SetIsOn(true);
    ASSERT_TRUE(WaitFor("clan/search-recommend", 1));
    Idle();
    // The recommendations are not a ranking, so the mark shows 0 although the record still carries
    // a local place of 3 and a world place of 12.
    EXPECT_EQ(marks->placeText->GetText(), "#0");
    EXPECT_TRUE(bottom->Showed());
}

class SearchingController : public TopPage {};

TEST_F(SearchingController, TheSearchButtonNeedsAClosedFormAFilterAForeignCountryOrAValidName) {
    CannedTop("clan/local-top", {ClansFrom(1, 2)});
    fake.Respond("clan/search-recommend", {{"clans", ClansFrom(30, 1)}});
    page = OpenTop();
    ASSERT_NE(page, nullptr);
    auto* form = page->searching.Get();
    // Two objects stand for one button, so enabled means the working one is shown and the inactive
    // one is not.
    auto enabled = [&] { return form->searchButton->GetGameObject()->ActiveSelf() && !form->inactiveSearchButton->ActiveSelf(); };
    EXPECT_TRUE(enabled());  // closed: the button opens the form
    OpenSearch();
    ASSERT_TRUE(form->IsSearchEnabled());
    // These starting values filter nothing: both toggles on and the country "any".
    EXPECT_TRUE(form->publicClanToggle->IsOn());
    EXPECT_TRUE(form->canJoinToggle->IsOn());
    EXPECT_EQ(form->countrySelector->Selected(), "any");
    struct Case {
        const char* name;
        std::string text;
        bool publicOn, canJoinOn;
        const char* country;
        bool enabled;
        Clans::ClanSearch search;
    };
    const std::string longest(25, 'x');
    // A toggle that is off sets its filter: public off makes the third field of the search true,
    // can-join off the fourth. One such filter or a country other than "any" enables the button
    // whatever the name. Without them the name decides: 2 letters are too few, while 3 and 25 are
    // enough.
    const std::vector<Case> cases = {
        {"nothing", "", true, true, "any", false, {"", "", false, false}},
        {"two letters", "ab", true, true, "any", false, {"ab", "", false, false}},
        {"three letters", "abc", true, true, "any", true, {"abc", "", false, false}},
        {"25 letters", longest, true, true, "any", true, {longest, "", false, false}},
        {"public only", "", false, true, "any", true, {"", "", true, false}},
        {"can join", "a", true, false, "any", true, {"a", "", false, true}},
        {"a country", "", true, true, "de", true, {"", "de", false, false}},
    };
    // The cases share one open form, so each sets all four inputs and leaves nothing over from the
    // case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->clanNameInputField->SetText(c.text);
        form->publicClanToggle->SetIsOn(c.publicOn);
        form->canJoinToggle->SetIsOn(c.canJoinOn);
        form->countrySelector->Select(std::string(c.country));
        // Called directly so that the button's state is worked out from all four inputs together.
        form->CheckSearchButtonActivity();
        EXPECT_EQ(enabled(), c.enabled);
        EXPECT_EQ(form->CurrentSearch(), c.search);
    }
    // What the server gets for the last case.
    fake.Respond("clan/search", {{"clans", ClansFrom(60, 1)}});
    // Sends the form as the last case left it: country "de", and public "0" because the toggle is
    // on and so sets no filter. A new search starts at page 1.
    form->SearchNotify();
    ASSERT_TRUE(WaitFor("clan/search", 1));
    EXPECT_EQ(fake.Last().Field("country"), "de");
    EXPECT_EQ(fake.Last().Field("public"), "0");
    EXPECT_EQ(fake.Last().Field("page"), "1");
}

// The form opens with its name field focused: the player types at once, each time it opens.
TEST_F(SearchingController, OpeningTheFormFocusesTheNameSoTypingFillsIt) {
    CannedTop("clan/local-top", {ClansFrom(1, 2)});
    fake.Respond("clan/search-recommend", {{"clans", ClansFrom(30, 1)}});
    page = OpenTop();
    ASSERT_NE(page, nullptr);
    auto* form = page->searching.Get();
    auto* field = form->clanNameInputField.Get();
    // The second round shows that focus returns on each opening and that the text of the first is
    // gone: the field holds "Ore", not "DeepOre".
    for (const char* typed : {"Deep", "Ore"}) {
        SCOPED_TRACE(typed);
        // A click through the driver instead of a call to the handler, so focus is gained the way
        // a player's tap gives it.
        ASSERT_TRUE(driver->Click(form->searchButton->GetGameObject()));
        Frames(2);
        ASSERT_TRUE(form->IsSearchEnabled());
        EXPECT_TRUE(field->IsFocused());
        driver->TypeText(typed);
        EXPECT_EQ(field->GetText(), typed);
        Idle();
        form->CloseSearch();
        Idle();
        // Closing takes the field off the screen, so the next round has to get its focus anew.
        EXPECT_FALSE(field->GetGameObject()->ActiveInHierarchy());
    }
}

class ClanTopFragment : public TopPage {};

// While the form is open its rows take the header: the tabs and the player's flag leave it, and
// come back when the form closes.
TEST_F(ClanTopFragment, TheSearchFormTakesThePlaceOfTheTabsAndThePlayersFlag) {
    CannedTop("clan/local-top", {ClansFrom(1, 2)});
    fake.Respond("clan/search-recommend", {{"clans", ClansFrom(30, 1)}});
    page = OpenTop();
    ASSERT_NE(page, nullptr);
    auto* header = page->rollable.Get();
    auto* flag = header->playerCountryImage->GetGameObject();
    // The public toggle stands for the form's filter rows in the checks below.
    auto* filters = page->searching->publicClanToggle->GetGameObject();
    // The flag and the tabs must be visible beforehand, or their absence later would prove
    // nothing.
    ASSERT_TRUE(flag->ActiveInHierarchy());
    ASSERT_TRUE(header->topTabsContainer->ActiveInHierarchy());
    EXPECT_FALSE(filters->ActiveInHierarchy());
    OpenSearch();
    EXPECT_TRUE(filters->ActiveInHierarchy());
    EXPECT_FALSE(flag->ActiveInHierarchy());
    EXPECT_FALSE(header->topTabsContainer->ActiveInHierarchy());
    page->searching->CloseSearch();
    Idle();
    EXPECT_TRUE(flag->ActiveInHierarchy());
    EXPECT_TRUE(header->topTabsContainer->ActiveInHierarchy());
    EXPECT_FALSE(filters->ActiveInHierarchy());
}

TEST_F(ClanTopFragment, ASearchThatFindsNothingShowsTheAlertWithTheRecommendationsAndEndsSearchMode) {
    CannedTop("clan/local-top", {ClansFrom(1, 2)});
    fake.Respond("clan/search-recommend", {{"clans", ClansFrom(30, 3)}});
    fake.Respond("clan/search", {{"clans", Json::array()}});
    page = OpenTop();
    ASSERT_NE(page, nullptr);
    OpenSearch();
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Clan 30", "Clan 31", "Clan 32"}));
    // The list has moved to the recommendations while the switch in the next check still names the
    // local tab. That is how the page knows which top to return to.
    EXPECT_EQ(page->topList->CurrentTop(), TopType::Recomendations);
    EXPECT_EQ(page->rollable->topSwitch->TopType(), TopType::Local);  // the tab stays
    Search("Nobody");
    Seconds(0.5);
    EXPECT_TRUE(Active(page->topList->clansNotFoundedAlert));
    EXPECT_TRUE(Active(page->topList->recomendationsTitle));
    // The empty result ends the search mode but leaves the form open, so the player can change the
    // name and try again.
    EXPECT_FALSE(page->topList->OnSearchMode());
    EXPECT_TRUE(page->searching->IsSearchEnabled());
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Clan 30", "Clan 31", "Clan 32"}));
    EXPECT_FALSE(LoaderShown(page));
    EXPECT_EQ(Requests("clan/search-recommend"), 1u);  // cached
    // With the search mode over, asking for the next page must not repeat the search: the count
    // stays at one.
    page->topList->LoadNextPage();
    Seconds(0.3);
    EXPECT_EQ(Requests("clan/search"), 1u);
}

TEST_F(ClanTopFragment, BackButtonAndBackKeyCloseAnOpenFormFirst) {
    CannedTop("clan/local-top", {ClansFrom(1, 2)});
    fake.Respond("clan/search-recommend", {{"clans", ClansFrom(30, 1)}});
    for (const bool key : {false, true}) {
        SCOPED_TRACE(key ? "back key" : "back button");
        // The first round connects and opens everything. The second only puts the page on the
        // stack again, since the player is already connected.
        if (page == nullptr) {
            page = OpenTop();
        } else {
            Stack().ShowClanTop();
            page = Current<Clans::UI::ClanTopFragment>();
            Idle();
        }
        ASSERT_NE(page, nullptr);
        OpenSearch();
        ASSERT_TRUE(page->searching->IsSearchEnabled());
        // The first back is used up by the open form and the page stays. The second, with the form
        // closed, takes the page off the stack.
        if (key) PressBack();
        else Stack().BackRequest();
        Frames(2);
        EXPECT_FALSE(page->searching->IsSearchEnabled());
        EXPECT_EQ(Stack().CurrentFragment(), page);
        if (key) PressBack();
        else Stack().BackRequest();
        Seconds(0.5);
        EXPECT_EQ(Stack().FragmentsCount(), 0);
    }
}

TEST_F(ClanTopFragment, ClosingTheFormShowsTheTabsOwnTop) {
    CannedTop("clan/top", {ClansFrom(1, 2)}, {{"country_top", Json::array()}});
    CannedTop("clan/local-top", {ClansFrom(10, 2)});
    fake.Respond("clan/search-recommend", {{"clans", ClansFrom(30, 1)}});
    page = OpenTop();
    ASSERT_NE(page, nullptr);
    page->rollable->topSwitch->worldTop->SetIsOn(true);
    ASSERT_TRUE(WaitFor("clan/top", 1));
    Idle();
    OpenSearch();
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Clan 30"}));
    page->searching->CloseSearch();
    // The tab's top is asked for again when the form closes, so this is the second request: one
    // for the tab and one for the closing.
    ASSERT_TRUE(WaitFor("clan/top", 2));
    Idle();
    EXPECT_EQ(page->topList->CurrentTop(), TopType::World);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Clan 1", "Clan 2"}));
    // In a tab's own top the rows are numbered by position. The records carry world places 101 and
    // 102, which are not shown here.
    EXPECT_EQ(Places(), (std::vector<std::string>{"#1", "#2"}));
    EXPECT_FALSE(Active(page->topList->recomendationsTitle));
}

TEST_F(ClanTopFragment, AClanChangeClosesTheFormDropsTheRecommendationsAndReloadsPageOne) {
    CannedTop("clan/local-top", {ClansFrom(1, 3), ClansFrom(4, 3)});
    fake.Respond("clan/search-recommend", {{"clans", ClansFrom(30, 1)}});
    page = OpenTop();
    ASSERT_NE(page, nullptr);
    // Goes to page two first, so that the return to page one after the clan change can be seen.
    page->topList->LoadNextPage();
    ASSERT_TRUE(WaitFor("clan/local-top", 2));
    Idle();
    OpenSearch();
    ASSERT_TRUE(page->topList->HasCachedRecommendations());
    const size_t localBefore = Requests("clan/local-top");
    // The player had no clan so far. The new answer makes them a member of c1, and the page learns
    // of it when Validate reads it.
    ScriptView(clanpagestest::Member(1), OwnClan());
    bool validated = false;
    core->Validate([&] { validated = true; }, nullptr);
    ASSERT_TRUE(RunUntil([&] { return validated; }));
    // The reload follows the validation by itself: the test touches neither the tabs nor the list.
    ASSERT_TRUE(WaitFor("clan/local-top", localBefore + 1));
    Idle();
    EXPECT_FALSE(page->searching->IsSearchEnabled());
    EXPECT_FALSE(page->topList->HasCachedRecommendations());
    EXPECT_EQ(page->topList->CurrentPage(), 1);
    EXPECT_EQ(page->topList->CurrentTop(), TopType::Local);
    // Three rows, not six: the second page loaded earlier is gone.
    EXPECT_EQ(Places(), (std::vector<std::string>{"#1", "#2", "#3"}));
}

class ClanTopRollable : public TopPage {};

TEST_F(ClanTopRollable, CountryTotalsFillTheFlagsOnTheWorldTabOnly) {
    struct Case {
        const char* name;
        Json totals;
        std::vector<std::string> flags;  // the active views' flags
    };
    auto totals = [](std::vector<const char*> codes) {
        Json out = Json::array();
        for (const char* code : codes) out.push_back({{"country", code}, {"total", 10}});
        return out;
    };
    // The header has three views, so of five totals the first three are shown in the server's
    // order. With two totals the third view stays inactive and adds no flag.
    const std::vector<Case> cases = {
        {"none", Json::array(), {}},
        {"fewer than the views", totals({"fr", "de"}), {"fr", "de"}},
        {"more than the views", totals({"gb", "fr", "de", "unk", "any"}), {"gb", "fr", "de"}},
    };
    CannedTop("clan/local-top", {ClansFrom(1, 1)});
    page = OpenTop();
    ASSERT_NE(page, nullptr);
    auto* header = page->rollable.Get();
    auto* tabs = header->topSwitch.Get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the answer of the previous case. The new totals show up because turning the
        // world tab on asks the server again.
        CannedTop("clan/top", {ClansFrom(1, 1)}, {{"country_top", c.totals}});
        const size_t before = Requests("clan/top");
        tabs->worldTop->SetIsOn(true);
        ASSERT_TRUE(WaitFor("clan/top", before + 1));
        Idle();
        EXPECT_EQ(Active(header->countryTopContainer), !c.flags.empty());
        std::vector<std::string> shown;
        for (const auto& view : header->countryTopViews)
            if (view->GetGameObject()->ActiveSelf() && view->FlagSprite()) shown.push_back(view->FlagSprite()->name);
        // Without totals the whole container is hidden, so the state of the views inside it does
        // not matter.
        if (!c.flags.empty()) {
            EXPECT_EQ(shown, c.flags);
        }
        tabs->localTop->SetIsOn(true);  // leaving the world tab hides them
        Idle();
        EXPECT_FALSE(Active(header->countryTopContainer));
        // The totals are kept after the world tab is left: they are hidden, not dropped.
        EXPECT_EQ(header->HasCountryTop(), !c.flags.empty());
    }
    // Back on the world tab, shown at once from the last totals.
    fake.Always("clan/top", Answer::Envelope({{"clans", ClansFrom(1, 1)}, {"country_top", totals({"fr"})}})
                                .Delayed(std::chrono::milliseconds(600)));
    tabs->worldTop->SetIsOn(true);
    Frames(2);
    EXPECT_TRUE(Active(header->countryTopContainer));
    EXPECT_TRUE(Active(header->createClanContainer));  // no clan: the create button is offered
}

TEST_F(ClanTopRollable, TheFlagsComeFromTheWorldTopsFirstPageOnly) {
    CannedTop("clan/local-top", {ClansFrom(1, 1)});
    // The two pages carry different totals: "fr" on the first, "gb" and "de" on the second. A page
    // that took over the later ones would show other flags.
    fake.Handle("clan/top", [](const fixtures::RecordedRequest& request) {
        const bool first = request.Field("page") == "1";
        Json totals = Json::array();
        for (const char* code : first ? std::vector<const char*>{"fr"} : std::vector<const char*>{"gb", "de"})
            totals.push_back({{"country", code}, {"total", 10}});
        return Answer::Envelope({{"clans", first ? ClansFrom(1, 3) : ClansFrom(4, 3)}, {"country_top", totals}});
    });
    page = OpenTop();
    ASSERT_NE(page, nullptr);
    auto* header = page->rollable.Get();
    auto flags = [&] {
        std::vector<std::string> shown;
        for (const auto& view : header->countryTopViews)
            if (view->GetGameObject()->ActiveSelf() && view->FlagSprite()) shown.push_back(view->FlagSprite()->name);
        return shown;
    };
    header->topSwitch->worldTop->SetIsOn(true);
    ASSERT_TRUE(WaitFor("clan/top", 1));
    Idle();
    EXPECT_EQ(flags(), (std::vector<std::string>{"fr"}));
    // Asks for page two of the same top, which adds its clans to the rows already there.
    page->topList->LoadNextPage();
    ASSERT_TRUE(WaitFor("clan/top", 2));
    Idle();
    EXPECT_EQ(Titles().size(), 6u);  // the second page arrived
    EXPECT_EQ(flags(), (std::vector<std::string>{"fr"}));
}

class TopSwitchController : public TopPage {};

TEST_F(TopSwitchController, OnlyTheToggleTurningOnRaisesItsType) {
    CannedTop("clan/local-top", {ClansFrom(1, 1)});
    CannedTop("clan/top", {ClansFrom(1, 1)}, {{"country_top", Json::array()}});
    page = OpenTop();
    ASSERT_NE(page, nullptr);
    auto* tabs = page->rollable->topSwitch.Get();
    EXPECT_TRUE(tabs->localTop->IsOn());  // the template starts on the local tab
    std::vector<TopType> raised;
    // Added once the page is open, so the tab chosen at the start is not recorded.
    tabs->OnTopTypeChanged().AddListener([&](TopType type) { raised.push_back(type); });
    // Two toggles change here, world on and local off, but a single type is raised.
    tabs->worldTop->SetIsOn(true);   // the group turns local off
    tabs->worldTop->SetIsOn(false);  // off alone raises nothing
    EXPECT_EQ(raised, (std::vector<TopType>{TopType::World}));
    // With no tab on, the switch still reports the last type chosen.
    EXPECT_EQ(tabs->TopType(), TopType::World);
}

// A page on the top base that records its switches.
class RecordingTopPage : public Clans::UI::BaseTopFragment {
public:
    // One entry per call in order: the tab's index, with " forced" added when the flag was set.
    std::vector<std::string> switches;
    // Records the call without loading anything, so the test needs no server answers.
    void SwitchTop(int index, bool force) override {
        switches.push_back(std::to_string(index) + (force ? " forced" : ""));
    }
};

// Uses the plain screens harness, because the page is put together by hand and no rankings are
// opened.
class BaseTopFragment : public clansscreenstest::ClansScreensHarness {};

TEST_F(BaseTopFragment, StartsOnTheFirstTabAndFollowsTheSwitch) {
    auto* object = engine::GameObject::Create("TopPage");
    auto* tabs = object->AddComponent<Clans::UI::BaseTop::TopSwitchController>();
    std::vector<ui::Toggle*> toggles;
    // The group makes the toggles exclusive, so turning one on turns the others off.
    auto* group = object->AddComponent<ui::ToggleGroup>();
    for (int i = 0; i < 3; ++i) {
        auto* toggle = engine::GameObject::Create("Tab", object)->AddComponent<ui::Toggle>();
        toggle->SetGroup(group);
        tabs->toggleList.emplace_back(toggle);
        toggles.push_back(toggle);
    }
    auto* page = object->AddComponent<RecordingTopPage>();
    // The switch is attached before the first frame, so the page finds it when it starts.
    page->topSwitchController = tabs;
    auto* bare = engine::GameObject::Create("NoTabs")->AddComponent<Clans::UI::BaseTop::TopSwitchController>();
    Frames(2);
    EXPECT_EQ(page->Kind(), FragmentKind::InGameFragment);
    EXPECT_FALSE(page->IsCircleLoaderWork());
    // Tab 2 goes on and off again before tab 1 goes on. Turning off records nothing, so the list
    // below holds the forced start on tab 0 followed by 2 and 1.
    toggles[2]->SetIsOn(true);
    toggles[2]->SetIsOn(false);
    toggles[1]->SetIsOn(true);
    EXPECT_EQ(page->switches, (std::vector<std::string>{"0 forced", "2", "1"}));
    EXPECT_EQ(tabs->Index(), 1);
    EXPECT_EQ(bare->OnTopSwitched().ListenerCount(), 0u);  // without toggles it does nothing
}

}  // namespace
