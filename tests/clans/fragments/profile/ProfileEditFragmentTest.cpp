/*
 * Exercises the page on which the player changes nickname, country and icon and pays for the
 * change. The fixture opens it on a stored profile, and submit becomes active when the name is
 * long enough and something differs from that profile. A submit first shows the loader, then makes
 * the game calls in the order prepare, update, spend. A finished update closes the page, while a
 * failed one keeps it open.
 */
#include "tests/clans/fragments/PlayerPagesTestSupport.h"

namespace {

using Clans::UI::ProfileEditFragment;
using Clans::UI::ProfileFragment;

class ProfileEditFragmentTest : public playerpagestest::PlayerPagesTest {
protected:
    void SetUp() override {
        // The base builds the core and the page stack used below, so it has to run first. The icon
        // is then set before Connect, so the editor finds it in the stored profile.
        PlayerPagesTest::SetUp();
        game.icon = R"({"t":0,"id":2})";
        Connect(true);
        stack->ShowPlayerEdit();
        page = Top<ProfileEditFragment>();
        // A fatal failure in SetUp makes GoogleTest skip the case body, so the cases can use page
        // without checking it.
        ASSERT_NE(page, nullptr);
        Frames(3);
    }
    void Type(const std::string& text) {
        page->nameInput->SetText(text);
        // SetText alone stands for typing; this ends the edit as leaving the field would. It
        // passes the field's own text, which may be shorter than the argument because of the
        // length limit.
        page->nameInput->onEndEdit.Invoke(page->nameInput->GetText());
    }
    bool SubmitActive() const { return page->submitControl->ButtonActive(); }

    // Owned by the stack. A case that closes the pages must fetch it again.
    ProfileEditFragment* page = nullptr;
};

TEST_F(ProfileEditFragmentTest, StartsFromTheStoredProfileWithTheSubmitButtonInactiveAndThePrice) {
    EXPECT_EQ(page->nameInput->GetText(), "Digger");
    EXPECT_EQ(page->countrySelector->Selected(), std::optional<std::string>("de"));
    EXPECT_FALSE(SubmitActive());
    EXPECT_TRUE(page->submitControl->disabledButton->ActiveSelf());
    EXPECT_EQ(TextOf(page->submitControl->balance), game.CurrencyAmount());
    for (const auto& text : page->submitControl->neededAmountTexts) EXPECT_EQ(TextOf(text), game.AmountToPrettyString(200));
}

TEST_F(ProfileEditFragmentTest, TheCounterShowsFrom13AndTheFieldTakesNo16thCharacter) {
    struct Case {
        std::string typed;
        bool error;
        std::string message;
    };
    // The counter uses the error display although these lengths are allowed: 12 characters show
    // nothing, 13 show "13/15", and a typed 16th is dropped, leaving "15/15".
    for (const Case& c : {Case{"abcdefghijkl", false, ""}, Case{"abcdefghijklm", true, "13/15"},
                          Case{"abcdefghijklmno", true, "15/15"}, Case{"abcdefghijklmnop", true, "15/15"}}) {
        page->nameInput->SetText(c.typed);
        EXPECT_EQ(page->nameError->IsError(), c.error) << c.typed;
        if (c.error) {
            EXPECT_EQ(page->nameError->ErrorMessage(), c.message) << c.typed;
        }
    }
    EXPECT_EQ(page->nameInput->GetText(), "abcdefghijklmno");
}

TEST_F(ProfileEditFragmentTest, OneOrTwoCharactersDisableSubmitWithTheShortNicknameError) {
    // A valid change first makes submit active, so its later loss is due to the length and not to
    // an unchanged profile.
    Type("Slate");
    EXPECT_TRUE(SubmitActive());
    for (const std::string& shortName : {std::string("a"), std::string("ab")}) {
        Type(shortName);
        EXPECT_FALSE(SubmitActive()) << shortName;
        EXPECT_TRUE(page->nameError->IsError());
        EXPECT_EQ(page->nameError->ErrorMessage(), "The nickname is too short");
    }
}

TEST_F(ProfileEditFragmentTest, OnlyTheCountryOrOnlyTheIconChangedEnablesSubmitAndChangedBackDisablesIt) {
    page->countrySelector->Select("fr");
    EXPECT_TRUE(SubmitActive());
    // Submit depends on comparison with the stored values, not on whether anything was touched, so
    // returning to "de" disables it.
    page->countrySelector->Select("de");
    EXPECT_FALSE(SubmitActive());

    page->editController->SelectNext();
    EXPECT_TRUE(SubmitActive());
    page->editController->SelectPrevious();
    EXPECT_FALSE(SubmitActive());
}

TEST_F(ProfileEditFragmentTest, ASuccessfulUpdateClosesTheEditorAndTheProfileBelowLoadsAgain) {
    // The editor opened by SetUp has no profile page below it. It is reached again through the
    // profile's edit button, so that closing it has a page to return to.
    stack->CloseAll();
    Seconds(0.5);
    stack->ShowPlayerInfo("p1");
    Seconds(0.6);
    auto* profile = Top<ProfileFragment>();
    ASSERT_NE(profile, nullptr);
    profile->submitControl->SubmitButton()->onClick.Invoke();
    Seconds(0.5);
    page = Top<ProfileEditFragment>();
    ASSERT_NE(page, nullptr);
    Type("Slate Queen");
    page->submitControl->SubmitButton()->onClick.Invoke();
    EXPECT_TRUE(game.calls.empty());  // 0.25 s later
    Seconds(0.3);
    // Fatal, because the calls are indexed next.
    ASSERT_EQ(game.calls.size(), 3u);
    EXPECT_EQ(game.calls[1].what, "update");
    EXPECT_EQ(game.calls[1].nickname, "Slate Queen");
    EXPECT_EQ(game.calls[1].country, "de");
    // The untouched country and icon are sent along with the new name, so the update carries the
    // full profile.
    EXPECT_EQ(game.calls[1].icon, R"({"t":0,"id":2})");
    Seconds(0.5);
    EXPECT_EQ(Top<ProfileFragment>(), profile);
    EXPECT_EQ(game.What(), (std::vector<std::string>{"prepare", "update", "spend"}));
    EXPECT_TRUE(log.Contains("Clans: page PlayerEdit closed (1)"));
}

TEST_F(ProfileEditFragmentTest, AFailureOfCodeMinus200OnlyHidesTheLoaderOtherCodesShowTheOverlay) {
    // One page serves both passes. The -200 pass comes first, so its check starts without an
    // overlay raised by another code.
    for (const int64_t code : {int64_t{-200}, int64_t{7}}) {
        game.updateFails = std::make_pair(code, std::string("refused"));
        Type("Slate Queen");
        page->submitControl->SubmitButton()->onClick.Invoke();
        Seconds(0.8);
        EXPECT_TRUE(log.Contains("OnUpdateFailed: " + std::to_string(code) + "; refused"));
        EXPECT_FALSE(page->Loader() != nullptr && page->Loader()->GetGameObject()->ActiveInHierarchy());
        const bool overlay = page->Error() != nullptr && page->Error()->GetGameObject()->ActiveInHierarchy();
        EXPECT_EQ(overlay, code != -200) << code;
        EXPECT_EQ(Top<ProfileEditFragment>(), page);
    }
}

}  // namespace
