/*
 * Tests the context menu at two levels: plain tests on the menu builder and its default
 * preferences, and fixture tests on a live overlay built from the widget templates. The fixture
 * makes menus of kick rows, shows them at a tap point and reads the resulting row views back
 * through menuController. Closing takes effect at once, while the fade that follows needs time, so
 * the Run calls between steps decide whether a check falls during the fade or after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clans/widgets/ContextMenu.h"
#include "tests/clans/widgets/WidgetsTestSupport.h"

namespace {

using Clans::UI::ContextController;
using Clans::UI::IconTextMenuItem;
using Clans::UI::Menu;
using Clans::UI::MenuBuilderPreferences;
using Clans::UI::ProfileMenuItem;
using widgetstest::WidgetsTest;

class ContextMenuTest : public WidgetsTest {
protected:
    // Both injected dependencies are null, so the tests in this fixture work without them. One
    // step runs before a test shows its first menu.
    ContextMenuTest() {
        overlay = Clans::UI::WidgetTemplates::BuildContextMenu(root->GetGameObject());
        overlay->Inject(nullptr, nullptr);
        Run(1);
    }
    // Builds a menu of count kick rows. With picked given, each action appends its row index and
    // the overlay's state at the moment it runs, so row 1 acting on a closed overlay records "1
    // closed". The actions keep the raw pointer, so the vector must outlive the clicks; with null
    // they do nothing.
    std::shared_ptr<Menu> Rows(int count, std::vector<std::string>* picked = nullptr) {
        Menu::Builder builder(overlay->Preferences());
        for (int i = 0; i < count; ++i) {
            builder.AddKickItem([picked, i, this] {
                if (picked != nullptr) picked->push_back(std::to_string(i) + (overlay->IsShown() ? " shown" : " closed"));
            });
        }
        return builder.Build();
    }
    // A handle to a destroyed row tests false, so it is checked before the object behind it is
    // asked whether it is being destroyed.
    size_t LiveRows() const {
        size_t live = 0;
        for (const auto& row : overlay->menuController->Rows()) live += row && !row->GetGameObject()->IsDestroying();
        return live;
    }

    ContextController* overlay = nullptr;
};


TEST(Menu, TheBuilderKeepsOneHeaderFirstAndBuildsACopy) {
    Menu::Builder builder(MenuBuilderPreferences::Default());
    // The header takes slot 0 although the kick row was added first. The second player takes over
    // the header, while both profile rows stay: 1 header + 1 kick + 2 profile = 4 items.
    builder.AddKickItem(nullptr).AddPlayerMenuItem("a", nullptr, true).AddPlayerMenuItem("b", nullptr, true);
    const auto menu = builder.Build();
    ASSERT_EQ(menu->Items().size(), 4u);
    auto* header = dynamic_cast<ProfileMenuItem*>(menu->Items()[0].get());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->playerId, "b");
    std::vector<std::string> texts;
    for (size_t i = 1; i < menu->Items().size(); ++i) texts.push_back(dynamic_cast<IconTextMenuItem&>(*menu->Items()[i]).text);
    EXPECT_EQ(texts, (std::vector<std::string>{"CLANS_MENU_KICK", "CLANS_MENU_PROFILE", "CLANS_MENU_PROFILE"}));
    builder.Reset();
    EXPECT_EQ(menu->Items().size(), 4u);
    EXPECT_TRUE(builder.Build()->Items().empty());
    EXPECT_TRUE(Menu().Items().empty());
}

TEST(Menu, ThePreferencesNameTheClansRows) {
    const MenuBuilderPreferences prefs = MenuBuilderPreferences::Default();
    // The reference points to what prefs hands out, so prefs has to live as long as the table.
    struct Row {
        const Clans::UI::MenuItemPreferences& row;
        const char* text;
        unsigned colour;
    };
    // Kick is the one row with its own colour; the other four share theirs.
    const std::vector<Row> rows = {{prefs.ProfileMenuItemPreferences(), "CLANS_MENU_PROFILE", 0x1C1C3BFFu},
                                   {prefs.AnswerMenuItemPreferences(), "CLANS_MENU_ANSWER", 0x1C1C3BFFu},
                                   {prefs.PromoteMenuItemPreferences(), "CLANS_MENU_PROMOTE", 0x1C1C3BFFu},
                                   {prefs.DemoteMenuItemPreferences(), "CLANS_MENU_DEMOTE", 0x1C1C3BFFu},
                                   {prefs.KickMenuItemPreferences(), "CLANS_MENU_KICK", 0xC54343FFu}};
    for (const Row& r : rows) {
        EXPECT_EQ(r.row.Text(), r.text);
        EXPECT_EQ(r.row.TextColor(), ColorUtils::FromHex(r.colour));
    }
}

TEST_F(ContextMenuTest, ContextControllerOpensTowardsTheScreensCentre) {
    struct Case {
        engine::Vector2 tap;
        engine::Vector2 pivot;
    };
    // The pivot is chosen for each axis on its own: 0 before the middle (540 across, 960 along y),
    // 1 from the middle on. The last two cases sit on either side of that limit, so {540, 960}
    // gives {1, 1} and {539, 959} gives {0, 0}.
    const std::vector<Case> cases = {
        {{100, 100}, {0, 0}}, {{1000, 100}, {1, 0}}, {{100, 1800}, {0, 1}}, {{540, 960}, {1, 1}}, {{539, 959}, {0, 0}},
    };
    for (const Case& c : cases) {
        overlay->ShowContextMenu(Rows(1), c.tap);
        auto* rect = overlay->menuController->RectTransform();
        EXPECT_EQ(rect->Pivot(), c.pivot) << c.tap.x << "," << c.tap.y;
        EXPECT_NEAR(rect->WorldPosition().x, c.tap.x, 0.01f);
        EXPECT_NEAR(rect->WorldPosition().y, c.tap.y, 0.01f);
        overlay->Close();
        // Lets the fade-out end, so that the next case starts from a hidden overlay.
        Run(6);
    }
}

TEST_F(ContextMenuTest, ContextControllerIgnoresASecondMenuUntilClosedAndStaysUsableAfterAFadeOut) {
    overlay->ShowContextMenu(Rows(2), {100, 100});
    const auto first = overlay->menuController->GetMenu();
    // The first menu is still open, so this one is dropped and GetMenu keeps returning the same
    // object.
    overlay->ShowContextMenu(Rows(3), {100, 100});
    EXPECT_EQ(overlay->menuController->GetMenu(), first);
    Run(6);
    EXPECT_NEAR(overlay->GetComponent<ui::CanvasGroup>()->alpha, 1, 1e-4);

    // A menu shown during the 0.2 s fade-out: the old fade's end must not hide it.
    overlay->Close();
    Run(2);
    overlay->ShowContextMenu(Rows(3), {100, 100});
    // Goes past the moment when the interrupted fade would have ended; a leftover end step would
    // leave the object inactive in the checks below.
    Run(8);
    EXPECT_TRUE(overlay->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(overlay->IsShown());
    EXPECT_NEAR(overlay->GetComponent<ui::CanvasGroup>()->alpha, 1, 1e-4);
    EXPECT_TRUE(overlay->GetComponent<ui::CanvasGroup>()->interactable);
    overlay->Close();
    Run(6);
    EXPECT_FALSE(overlay->GetGameObject()->ActiveSelf());
    overlay->ShowContextMenu(Rows(1), {100, 100});
    EXPECT_TRUE(overlay->IsShown());
}

TEST_F(ContextMenuTest, MenuControllerReusesRowsAndDestroysTheRest) {
    overlay->ShowContextMenu(Rows(5), {100, 100});
    Run(1);
    // A copy of the handles, because the controller's own list is different after the second menu.
    const auto rows = overlay->menuController->Rows();
    ASSERT_EQ(rows.size(), 5u);
    overlay->Close();
    // Accepted with no step run after Close: only the fade takes time, not the closing itself.
    overlay->ShowContextMenu(Rows(3), {100, 100});
    Run(1);
    ASSERT_EQ(overlay->menuController->Rows().size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(overlay->menuController->Rows()[i].Get(), rows[i].Get());
    EXPECT_FALSE(rows[3]);
    EXPECT_FALSE(rows[4]);
    auto* row = overlay->menuController->Rows()[0].Get();
    EXPECT_EQ(row->text->GetText(), "CLANS_MENU_KICK");  // no localisation here
    EXPECT_EQ(row->text->GetColor(), ColorUtils::FromHex(0xC54343FFu));
    EXPECT_EQ(LiveRows(), 3u);
}

TEST_F(ContextMenuTest, ATapClosesFirstThenRunsTheAction) {
    std::vector<std::string> picked;
    overlay->ShowContextMenu(Rows(2, &picked), {100, 100});
    Run(6);
    auto* second = overlay->menuController->Rows()[1].Get();
    EXPECT_TRUE(driver.Click(second->GetGameObject()));
    // The action saw IsShown() as false, so the overlay was closed before the action ran. An
    // action that shows a new menu is therefore not ignored.
    EXPECT_EQ(picked, std::vector<std::string>{"1 closed"});
    Run(6);
    EXPECT_FALSE(overlay->GetGameObject()->ActiveSelf());

    // A press outside the rows closes without an action.
    overlay->ShowContextMenu(Rows(2, &picked), {100, 100});
    Run(6);
    driver.ClickAt({900, 1700});
    Run(6);
    EXPECT_FALSE(overlay->IsShown());
    EXPECT_EQ(picked.size(), 1u);
}

TEST_F(ContextMenuTest, AHeaderWithoutACachedNicknameShowsTheTemporaryName) {
    Menu::Builder builder(overlay->Preferences());
    overlay->ShowContextMenu(builder.AddPlayerMenuItem("p42", nullptr, true).Build(), {100, 100});
    auto* header = overlay->menuController->profileItem.Get();
    EXPECT_TRUE(header->GetGameObject()->ActiveSelf());
    // With no cached nickname the name is the default nick key, then "#" and the player id.
    EXPECT_EQ(header->nicknameText->GetText(), "CLANS_DEFAULT_NICK#p42");
    EXPECT_FALSE(header->icon->GetGameObject()->ActiveSelf());
    // The header is held in profileItem and not counted among the rows, so only the profile row is
    // left here.
    EXPECT_EQ(overlay->menuController->Rows().size(), 1u);
}

}  // namespace
