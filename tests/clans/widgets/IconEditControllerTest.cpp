/*
 * Tests the editor that steps through a container of predefined icons by next, previous and
 * random. The fixture builds a live editor over a chosen number of icons and counts its change
 * events. The editor makes its first random pick when it starts, so each test runs one step before
 * it reads the icon or resets the count.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "clans/widgets/ScreenHelpers.h"
#include "platform/engine/Random.h"
#include "tests/clans/widgets/WidgetsTestSupport.h"

namespace {

using Editor = Clans::UI::IconEditController;

// The smallest icon that is not a predefined one, there to be refused by the editor.
class CustomIcon : public Clans::Icon {
public:
    Clans::IconType Type() const override { return Clans::IconType::CustomIcon; }
    std::shared_ptr<Icon> Clone() const override { return std::make_shared<CustomIcon>(); }
    void FillJson(Json&) const override {}
};

// Has the same name as the class under test, which is why that one goes by Editor here.
class IconEditController : public widgetstest::WidgetsTest {
protected:
    // A live picker over a container of `count` icons, each pack's big sprite named by its index.
    Editor* Picker(int count) {
        auto icons = std::make_shared<Clans::PredefinedIconsContainer>();
        // Created even for a count of 0, so that case has an empty list and not a missing one.
        icons->icons.emplace();
        for (int i = 0; i < count; ++i) {
            SpritePack pack;
            pack.bigIcon = std::make_shared<ui::Sprite>(ui::Sprite{"icon" + std::to_string(i)});
            icons->icons->push_back(pack);
        }
        auto* rect = ui::CreateRect("IconEdit", root);
        auto* picker = rect->GetGameObject()->AddComponent<Editor>();
        picker->iconImage = ui::AddImage(ui::CreateRect("Icon", rect));
        picker->Inject(icons);
        // Attached before the first step, so the random pick at the start is counted.
        picker->OnIconChange().AddListener([this] { ++changes; });
        return picker;
    }
    // Gives -100 when there is no predefined icon, an id no test uses, so a missing icon cannot
    // pass for id 0.
    static int Id(const Editor* picker) {
        auto icon = std::dynamic_pointer_cast<Clans::PredefinedIcon>(picker->GetIcon());
        return icon ? icon->Id() : -100;
    }
    int changes = 0;
};

TEST_F(IconEditController, StartsWithARandomIconAndStepsAroundTheContainer) {
    // A fixed seed makes the draws below the same on each run.
    engine::Random::Seed(11);
    Editor* picker = Picker(5);
    Run(1);
    EXPECT_EQ(changes, 1);
    const int start = Id(picker);
    EXPECT_NE(start, 0);  // a draw other than the id 0 it starts from
    EXPECT_EQ(widgetstest::NameOf(picker->iconImage->GetSprite()), "icon" + std::to_string(start));
    // Starts from the last of five icons, so next wraps from 4 to 0 and previous wraps back to 4.
    picker->SetIcon(std::make_shared<Clans::PredefinedIcon>(4));
    picker->SelectNext();
    EXPECT_EQ(Id(picker), 0);
    picker->SelectPrevious();
    EXPECT_EQ(Id(picker), 4);
    // Repeated, because a single draw could differ from the old id by chance.
    for (int i = 0; i < 20; ++i) {
        const int before = Id(picker);
        picker->SelectRandom();
        EXPECT_NE(Id(picker), before);
    }
}

TEST_F(IconEditController, OneIconKeepsIdZeroAndRandomFallsBackToNext) {
    Editor* picker = Picker(1);
    Run(1);
    // With one icon, next and previous wrap onto id 0 itself, and random has no other id to draw.
    for (auto select : {&Editor::SelectNext, &Editor::SelectPrevious, &Editor::SelectRandom}) {
        (picker->*select)();
        EXPECT_EQ(Id(picker), 0);
    }
    EXPECT_EQ(changes, 4);  // the start's random pick and one per select
}

// Without icons there is nothing to step through: no division by zero, nothing changes.
TEST_F(IconEditController, AContainerWithoutIconsShowsNoIconAndTheButtonsDoNothing) {
    Editor* picker = Picker(0);
    Run(1);
    picker->SelectNext();
    picker->SelectPrevious();
    picker->SelectRandom();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(picker->iconImage->GetSprite(), nullptr);
}

TEST_F(IconEditController, OnlyAPredefinedIconIsTakenAndItIsTheObjectItself) {
    Editor* picker = Picker(3);
    Run(1);
    // Drops the event of the random pick at the start.
    changes = 0;
    picker->SetIcon(std::make_shared<CustomIcon>());
    picker->SetIcon(nullptr);
    EXPECT_EQ(changes, 0);
    auto own = std::make_shared<Clans::PredefinedIcon>(2);
    picker->SetIcon(own);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(picker->GetIcon(), own);
    // There are three icons, so next from id 2 wraps to 0.
    picker->SelectNext();
    EXPECT_EQ(own->Id(), 0);  // the editor changes the icon it was given
}

}  // namespace
