/*
 * Checks the widget templates from three sides: how copies of them are wired, which sprites their
 * builders choose, and whether the shipped sprite sheet can supply those sprites. The first test
 * makes live copies under the canvas and follows their references, which must lead into the copy
 * and not back to the template. The second registers a "core" atlas of bare named sprites before
 * it builds anything. The last one uses no widgets and reads the sheet and the art folder from the
 * source tree.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "clans/widgets/WidgetTemplates.h"
#include "tests/clans/widgets/WidgetsTestSupport.h"

namespace {

using namespace Clans::UI;
using widgetstest::NameOf;
namespace T = Clans::UI::WidgetTemplates;

// The sheet test walks this list, so a sprite constant that is not entered here is not checked
// against the sheet or the art folder.
const char* const kSprites[] = {T::kSpinnerSprite, T::kLoaderStripSprite, T::kLoaderGlareSprite, T::kPulseSprite,
                                T::kGearSprite,    T::kExpandSprite,      T::kCollapseSprite};

class WidgetTemplatesTest : public widgetstest::WidgetsTest {};

TEST_F(WidgetTemplatesTest, TemplatesAreInactiveAndTheirCopiesOwnTheirParts) {
    CountrySelector* picker = T::BuildCountrySelector();
    EXPECT_FALSE(picker->GetGameObject()->ActiveInHierarchy());
    CountrySelector* copy = Live(picker);
    ASSERT_NE(copy, picker);
    EXPECT_TRUE(copy->GetGameObject()->ActiveInHierarchy());
    // A reference that still led to the template would be non-null too, so being a child of the
    // copy is the check that matters. The null test comes first because IsChildOf is reached
    // through the pointer.
    for (const engine::Component* part :
         std::initializer_list<const engine::Component*>{copy->infiniteController.Get(), copy->paginator.Get(), copy->countryText.Get()})
        EXPECT_TRUE(part != nullptr && part->GetGameObject()->IsChildOf(copy->GetGameObject()));
    // The item prefab is part of the copy as well and stays inactive, although the copy around it
    // is active.
    engine::GameObject* item = copy->infiniteController->prefabs.at(0).Get();
    EXPECT_TRUE(item->IsChildOf(copy->GetGameObject()));
    EXPECT_FALSE(item->ActiveSelf());

    RequestClanViewsContainer* views = Live(T::BuildRequestClanViews());
    Run(1);
    ASSERT_NE(views->pullToRefresh->Scroll(), nullptr);
    EXPECT_TRUE(views->pullToRefresh->Scroll()->GetGameObject()->IsChildOf(views->GetGameObject()));
    EXPECT_NE(views->pullToRefresh->Scroll()->GetComponent<PullToRefreshHandler>(), nullptr);
    EXPECT_NE(views->pullToRefresh->Scroll()->GetComponent<CirclePullToRefreshLoader>(), nullptr);
    EXPECT_NE(views->clanIcon->GetComponent<PredefinedIconView>(), nullptr);

    ErrorInputView* input = Live(T::BuildErrorInputView());
    EXPECT_TRUE(input->inputField->GetGameObject()->IsChildOf(input->GetGameObject()));
    NoClanViewsContainer* noClan = Live(T::BuildNoClanViews());
    EXPECT_TRUE(noClan->clanIcon && noClan->playerName && noClan->kickerName && noClan->clanName);
}

TEST_F(WidgetTemplatesTest, BuildersTakeTheirSpritesFromTheCoreAtlas) {
    // The atlas has to be in place before the builders run: the sprites are compared right after
    // each build, with no frame in between that could fill them in later.
    RegisterAtlas({T::kSpinnerSprite, T::kLoaderStripSprite, T::kLoaderGlareSprite, T::kPulseSprite, T::kGearSprite,
                   T::kExpandSprite, T::kCollapseSprite});
    EXPECT_EQ(NameOf(T::BuildCircleLoader()->GetComponent<ui::Image>()->GetSprite()), T::kSpinnerSprite);
    LoaderAnimator* strip = T::BuildLoaderAnimator();
    EXPECT_EQ(NameOf(strip->GetComponent<ui::Image>()->GetSprite()), T::kLoaderStripSprite);
    EXPECT_EQ(NameOf(strip->glareRect->GetComponent<ui::Image>()->GetSprite()), T::kLoaderGlareSprite);
    EXPECT_EQ(NameOf(T::BuildCircleAnimator()->GetComponent<ui::Image>()->GetSprite()), T::kPulseSprite);
    EXPECT_EQ(NameOf(T::BuildProfileIconView()->gearTransform->GetComponent<ui::Image>()->GetSprite()), T::kGearSprite);
    RollableItem* rollable = T::BuildRollableItem();
    EXPECT_EQ(NameOf(rollable->rolldownButton->GetComponent<ui::Image>()->GetSprite()), T::kExpandSprite);
    EXPECT_EQ(NameOf(rollable->rollupButton->GetComponent<ui::Image>()->GetSprite()), T::kCollapseSprite);
}

TEST_F(WidgetTemplatesTest, TheCoreSheetHoldsEveryWidgetSpriteInsideItWithoutOverlap) {
    const std::filesystem::path source(DELVMAR_SOURCE_DIR);
    // If the sheet cannot be opened, parsing the empty stream throws and the test fails there.
    std::ifstream in(source / "assets/atlases/core/clans.sprites.json");
    const auto sheet = nlohmann::ordered_json::parse(in);
    const int width = sheet["width"], height = sheet["height"];
    struct Box {
        int x, y, w, h;
    };
    std::vector<Box> boxes;
    std::set<std::string> names;
    for (const auto& sprite : sheet["sprites"]) {
        const auto& r = sprite["rect"];
        // A rectangle is stored as x, y, width, height.
        const Box b{r[0], r[1], r[2], r[3]};
        EXPECT_TRUE(b.x >= 0 && b.y >= 0 && b.x + b.w <= width && b.y + b.h <= height) << sprite["name"];
        // Each box is compared with the ones before it, so every pair is tested once. The
        // comparisons are strict, so boxes may touch: one spanning 0 to 10 and one starting at 10
        // do not overlap.
        for (const Box& o : boxes)
            EXPECT_FALSE(b.x < o.x + o.w && o.x < b.x + b.w && b.y < o.y + o.h && o.y < b.y + b.h) << sprite["name"];
        boxes.push_back(b);
        names.insert(sprite["name"].get<std::string>());
    }
    // Only the listed names are required, and the sheet may hold others. Each of them also needs
    // its SVG source in the core art folder.
    for (const char* name : kSprites) {
        EXPECT_TRUE(names.count(name)) << name;
        EXPECT_TRUE(std::filesystem::exists(source / "assets/art/core" / (std::string(name) + ".svg"))) << name;
    }
}

}  // namespace
