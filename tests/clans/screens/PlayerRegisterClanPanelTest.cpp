/*
 * Checks the registration panel: the nickname's limits of 3 and 15 characters, when saving is
 * allowed, what is sent, and how the panel behaves while registration waits, fails or succeeds.
 * Saving first calls the game, then waits for the answer to clan-user/view, and only after that
 * does the landing panel take over; the tests look at the panel on both sides of that wait. Most
 * of them call the panel's members directly, while the last one types and clicks its way from
 * connection to landing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clans/screens/PlayerRegisterClanPanel.h"
#include "tests/clans/ClansScreensHarness.h"

namespace {

using clansscreenstest::ClansScreensHarness;
using Clans::UI::PlayerRegisterClanPanel;

// The registration panel opened for a player who is not registered, slid in.
class PlayerRegisterClanPanelTest : public ClansScreensHarness {
protected:
    // The base SetUp comes first, as Connect and Show use what it prepares. If the cast fails, the
    // fatal assertion keeps the test body from running with a null panel. The half second lets the
    // slide-in end, so that positions read later are at rest.
    void SetUp() override {
        ClansScreensHarness::SetUp();
        Connect(false);
        core->Show(canvas->Clans());
        panel = dynamic_cast<PlayerRegisterClanPanel*>(Controller().CurrentPanel());
        ASSERT_NE(panel, nullptr);
        Seconds(0.5);
    }
    // Saving has two objects, an active button and a greyed one. Both are looked at, so a panel
    // showing the two together does not count as allowed.
    bool SaveAllowed() const {
        return panel->saveButton->GetGameObject()->ActiveSelf() && !panel->saveButtonInactive->ActiveSelf();
    }
    bool OtherSettingsShown() const { return panel->otherSettingsGroup->GetGameObject()->ActiveSelf(); }
    // Setting the text updates the length counter but does not judge the nickname; that happens at
    // the end of editing. ValidateInput is called here to play that part.
    void EnterNickname(const std::string& text) {
        panel->nameInput->SetText(text);
        panel->ValidateInput(text);
    }

    // Not owned. Once another panel has taken over, this one may be gone, so the pointer may then
    // only be compared, not followed.
    PlayerRegisterClanPanel* panel = nullptr;
};

// The counter appears in nameError, the same element that carries error lines, so IsError here
// means that a line is shown. 12 characters show none, 13 show "13/15".
TEST_F(PlayerRegisterClanPanelTest, TheLengthCounterShowsFrom13Characters) {
    struct Case {
        std::string text;
        bool shown;
        std::string line;
    };
    for (const Case& c : {Case{"Abcdefghijkl", false, ""}, Case{"Abcdefghijklm", true, "13/15"},
                          Case{"Abcdefghijklmno", true, "15/15"}}) {
        panel->nameInput->SetText(c.text);
        EXPECT_EQ(panel->nameError->IsError(), c.shown) << c.text;
        if (c.shown) {
            EXPECT_EQ(panel->nameError->ErrorMessage(), c.line);
        }
    }
    panel->nameInput->SetText("Abcdefghijklmnopq");
    EXPECT_EQ(panel->nameInput->GetText(), "Abcdefghijklmno");  // at most 15
}

TEST_F(PlayerRegisterClanPanelTest, ANicknameOf3CharactersShowsTheIconAndCountryAndAllowsSaving) {
    EXPECT_FALSE(SaveAllowed());
    EXPECT_FALSE(OtherSettingsShown());
    // Two characters are one short of the minimum: an error shows and the other settings stay
    // hidden. The third character changes all of this at once.
    EnterNickname("Mi");
    EXPECT_TRUE(panel->nameError->IsError());
    EXPECT_EQ(panel->nameError->ErrorMessage(), "The nickname is too short");
    EXPECT_FALSE(SaveAllowed());
    EXPECT_FALSE(OtherSettingsShown());
    EnterNickname("Min");
    EXPECT_FALSE(panel->nameError->IsError());
    EXPECT_TRUE(SaveAllowed());
    EXPECT_TRUE(OtherSettingsShown());
    // The block fades in and the picker moves; after 0.3 seconds both must have reached their end
    // values.
    Seconds(0.3);
    EXPECT_FLOAT_EQ(panel->otherSettingsGroup->alpha, 1);
    EXPECT_FLOAT_EQ(panel->profilePickContainer->AnchoredPosition().y, panel->fullSettingsOffset);
    // A later invalid edit disallows saving and leaves the settings shown.
    EnterNickname("");
    EXPECT_FALSE(SaveAllowed());
    EXPECT_TRUE(OtherSettingsShown());
}

TEST_F(PlayerRegisterClanPanelTest, SavingSendsTheTextTheIconAndTheCountryCode) {
    EnterNickname("Miner42");
    Frames(2);  // the icon and country block starts
    panel->countrySelector->Select("de");
    // The test does not assume which icon the panel offers. It reads the id before saving and
    // builds the expected text from it: id 1 gives {"t":0,"id":1}.
    auto icon = std::dynamic_pointer_cast<Clans::PredefinedIcon>(panel->iconEdit->GetIcon());
    ASSERT_TRUE(icon);
    panel->saveButton->onClick.Invoke();
    // No frame runs between the press and this check, so the game must be called within the press
    // itself.
    ASSERT_EQ(game.calls.size(), 1u);
    EXPECT_EQ(game.calls[0].what, "register");
    EXPECT_EQ(game.calls[0].nickname, "Miner42");
    EXPECT_EQ(game.calls[0].icon, R"({"t":0,"id":)" + std::to_string(icon->Id()) + "}");
    EXPECT_EQ(game.calls[0].country, "de");
    // The validation is on its way: back is consumed and does nothing meanwhile.
    EXPECT_TRUE(panel->Registering());
    EXPECT_FALSE(panel->closeButton->Interactable());
    EXPECT_TRUE(panel->OnBackPress());
    ASSERT_TRUE(RunUntil([&] { return Controller().CurrentPanel() != panel; }));
    EXPECT_TRUE(Controller().IsShowed());
    EXPECT_STREQ(Controller().CurrentPanel()->ClassName(), "TestLandingPanel");
}

TEST_F(PlayerRegisterClanPanelTest, AFailureLogsToastsAndKeepsTheInputs) {
    // The game refuses at once, so the log line and the single notification are checked right
    // after the press, with no waiting.
    game.registerFails = std::make_pair(int64_t{-1}, std::string("Player record not validated"));
    EnterNickname("Miner42");
    Frames(2);
    panel->countrySelector->Select("fr");
    auto icon = panel->iconEdit->GetIcon();
    panel->saveButton->onClick.Invoke();
    EXPECT_TRUE(log.Contains("PlayerRegisterClanPanel: RegisterFailed: -1; Player record not validated"));
    ASSERT_EQ(notifications->Queue().size(), 1u);
    EXPECT_EQ(notifications->Queue().front(),
              Notification(NotificationType::Warning, "Registration failed. Please check your connection, then try again."));
    EXPECT_FALSE(panel->Registering());
    EXPECT_TRUE(panel->closeButton->Interactable());
    // The button group must take taps again, or the player could not try a second time.
    EXPECT_TRUE(panel->nextButtonGroup->blocksRaycasts);
    Seconds(0.5);
    EXPECT_FLOAT_EQ(panel->nextButtonContainer->AnchoredPosition().y, 0);
    EXPECT_EQ(panel->nameInput->GetText(), "Miner42");
    // Compares pointers: the same icon object must still be chosen, not an equal new one.
    EXPECT_EQ(panel->iconEdit->GetIcon(), icon);
    EXPECT_EQ(panel->countrySelector->Selected(), std::optional<std::string>("fr"));
    EXPECT_TRUE(SaveAllowed());
    EXPECT_EQ(Controller().CurrentPanel(), panel);
}

TEST_F(PlayerRegisterClanPanelTest, BackWhileTheRegistrationWaitsIsConsumedAndLeavesThePanel) {
    // The delay holds the registration open in real time. The scripted half seconds below take
    // almost none of it, so both presses fall before the answer.
    fake.Always("clan-user/view", fixtures::Answer::Envelope({{"state", 3}}).Delayed(std::chrono::milliseconds(1500)));
    EnterNickname("Miner42");
    Frames(2);
    // The resting height, read before saving; a slide-out started by a press would move the panel
    // away from it.
    const float shownY = panel->contentRoot->AnchoredPosition().y;
    panel->saveButton->onClick.Invoke();
    ASSERT_TRUE(panel->Registering());
    // The second press shows that the first did not use up the protection.
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        EXPECT_TRUE(panel->OnBackPress());
        Seconds(0.5);  // longer than a slide-out
        ASSERT_EQ(Controller().CurrentPanel(), panel);  // a closed panel is gone: nothing more to read
        EXPECT_FLOAT_EQ(panel->contentRoot->AnchoredPosition().y, shownY);
        EXPECT_TRUE(Controller().IsShowed());
    }
    // The answer still takes the player on to the landing.
    ASSERT_TRUE(RunUntil([&] { return Controller().CurrentPanel() != panel; }));
    EXPECT_STREQ(Controller().CurrentPanel()->ClassName(), "TestLandingPanel");
}

// Opens nothing in advance: the test has to attach its listener before the window is shown.
class ClansRegistrationFlow : public ClansScreensHarness {};

TEST_F(ClansRegistrationFlow, ANewPlayerRegistersAndTheLandingPanelTakesOver) {
    // Records each change of the window's shown state. A single true at the end proves that the
    // change of panels did not hide the window and show it again.
    std::vector<bool> shows;
    core->AddOnClansShowStateChanged([&](bool shown) { shows.push_back(shown); });
    fake.Respond("clan-user/view", {{"state", 3}});
    Connect(false);
    core->Show(canvas->Clans());
    auto* panel = dynamic_cast<PlayerRegisterClanPanel*>(Controller().CurrentPanel());
    ASSERT_NE(panel, nullptr);
    Seconds(0.5);
    driver->Type(panel->nameInput.Get(), "Miner42");
    panel->nameInput->DeactivateInputField();  // the end of editing validates
    Frames(1);
    ASSERT_TRUE(panel->saveButton->GetGameObject()->ActiveSelf());
    Seconds(0.3);
    EXPECT_TRUE(driver->Click(panel->saveButton->GetGameObject()));
    // Waits for the landing panel itself, not merely for the old panel to go.
    ASSERT_TRUE(RunUntil([&] { return dynamic_cast<clansscreenstest::TestLandingPanel*>(Controller().CurrentPanel()); }));
    ASSERT_EQ(game.calls.size(), 1u);
    EXPECT_EQ(game.calls[0].nickname, "Miner42");
    EXPECT_TRUE(core->State().Registered());
    ASSERT_GE(fake.RequestCount(), 1u);
    EXPECT_EQ(fake.Requests().front().path, "/clan-user/view");
    // Time for the registration panel to leave, after which one panel must remain.
    Seconds(0.6);
    EXPECT_EQ(Panels().size(), 1u);
    EXPECT_EQ(shows, (std::vector<bool>{true}));
    EXPECT_TRUE(log.Contains("Clans: panel TestLandingPanel opened"));
}

}  // namespace
