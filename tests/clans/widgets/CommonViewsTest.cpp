/*
 * Covers small shared widgets: a row that folds and unfolds, icon views, views that follow a
 * toggle, and flag views. Most tests build a widget from its template, make it live, change one
 * input and look at the resulting image, height or opacity, running frames where something is
 * animated or put off. Sprites carry names so that a test can tell which one is shown. Where a
 * widget listens to something, the handler counts are checked too, so a subscription left behind
 * or made twice is noticed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "clans/widgets/CommonViews.h"
#include "clans/widgets/WidgetTemplates.h"
#include "platform/tween/Tween.h"
#include "tests/clans/widgets/WidgetsTestSupport.h"

namespace {

using namespace Clans::UI;
using Clans::Icon;
using Clans::PredefinedIcon;
using Clans::PredefinedIconsContainer;
using widgetstest::NameOf;

// The two sprites differ in their suffix, so a test can see which size was picked as well as which
// pack.
SpritePack Pack(const std::string& name) {
    return SpritePack{std::make_shared<ui::Sprite>(ui::Sprite{name + "_big"}),
                      std::make_shared<ui::Sprite>(ui::Sprite{name + "_small"})};
}

std::shared_ptr<PredefinedIconsContainer> Icons(int count) {
    auto icons = std::make_shared<PredefinedIconsContainer>();
    icons->defaultIcon = Pack("default");
    // The list has to be created before anything can be added to it. A container without this
    // step, and without a default, serves as the empty case.
    icons->icons.emplace();
    for (int i = 0; i < count; ++i) icons->icons->push_back(Pack("icon" + std::to_string(i)));
    return icons;
}

// An icon of the declared kind that has no class of its own.
class CustomIcon : public Icon {
public:
    Clans::IconType Type() const override { return Clans::IconType::CustomIcon; }
    std::shared_ptr<Icon> Clone() const override { return std::make_shared<CustomIcon>(); }
    void FillJson(Json&) const override {}
};

// Keeps its event public, so tests can count the handlers the controller has added.
class FakeClanState : public IPlayerClanState {
public:
    std::shared_ptr<Clans::Clan> clan;
    Event<std::shared_ptr<Clans::Clan>> changed;
    std::shared_ptr<Clans::Clan> Clan() const override { return clan; }
    uint64_t AddOnClanChanged(ClanChanged handler) override { return changed.Add(std::move(handler)); }
    void RemoveOnClanChanged(uint64_t token) override { changed.Remove(token); }
    void Set(std::shared_ptr<Clans::Clan> value) {
        // Stored before the event is raised, so a handler that asks for Clan() gets the new value.
        clan = std::move(value);
        changed.Invoke(clan);
    }
};

// The clans share the id "c1", so a controller has to tell them apart as objects and cannot rely
// on the id.
std::shared_ptr<Clans::Clan> ClanWithIcon(int id) {
    auto clan = std::make_shared<Clans::Clan>("c1");
    clan->SetIcon(std::make_shared<PredefinedIcon>(id));
    return clan;
}

class CommonViewsTest : public widgetstest::WidgetsTest {};

// ---- RollableItem ----

class RollableItemTest : public CommonViewsTest {
protected:
    void SetUp() override {
        RollableItem* t = WidgetTemplates::BuildRollableItem(nullptr, 200);
        // Three rows of 150 besides the collapse button (64 high).
        for (int i = 0; i < 3; ++i)
            ui::CreateRect("row", t->content.Get(), {1000, 150})->GetGameObject()->AddComponent<ui::LayoutElement>()->SetPreferredHeight(150);
        item = Live(t);
        Run(1);
    }
    // The folding animates the layout element's minimum height, so this is the row's current
    // height at any point of the way.
    float Height() const { return item->layoutElement->MinSize().y; }
    float ExpandAlpha() const { return item->rolldownCanvas->alpha; }
    bool ExpandShown() const { return item->rolldownButton->GetGameObject()->ActiveSelf(); }
    // Works the target height out from the content anew instead of repeating a number. The
    // horizontal pass goes first, since heights in a layout may depend on widths.
    float FullHeight() const {
        auto* group = item->content->GetComponent<ui::LayoutGroup>();
        group->CalculateLayoutInputHorizontal();
        group->CalculateLayoutInputVertical();
        return group->PreferredHeight();
    }
    RollableItem* item = nullptr;
};

TEST_F(RollableItemTest, SameValueDoesNothingAndForceAnimates) {
    ASSERT_TRUE(item->IsRollup());
    // Puts the height off its collapsed 200 by hand. If the repeated value below did start an
    // animation, the height would move away from 260.
    item->layoutElement->SetMinHeight(260);
    item->SetRollup(true, false);
    EXPECT_FALSE(tween::IsTweening(item->layoutElement->GetGameObject()));
    Run(10);
    EXPECT_EQ(Height(), 260.0f);
    // The force flag starts the animation though the value is the same: after 3 frames it is still
    // between 260 and 200, after 6 it has arrived.
    item->SetRollup(true, true);
    Run(3);
    EXPECT_GT(Height(), 200.0f);
    Run(3);
    EXPECT_EQ(Height(), 200.0f);
}

TEST_F(RollableItemTest, ExpandClickShowsTheWholeContentAndCollapseBringsTheButtonBack) {
    // Makes sure that the content is well above the collapsed 200; otherwise expanding would prove
    // nothing.
    ASSERT_GE(FullHeight(), 450.0f);
    EXPECT_TRUE(driver.Click(item->rolldownButton->GetGameObject()));
    EXPECT_FALSE(item->IsRollup());
    Run(6);
    EXPECT_EQ(Height(), FullHeight());
    EXPECT_FALSE(ExpandShown());
    EXPECT_EQ(ExpandAlpha(), 0.0f);

    EXPECT_TRUE(driver.Click(item->rollupButton->GetGameObject()));
    EXPECT_TRUE(item->IsRollup());
    EXPECT_TRUE(ExpandShown());
    // More frames than the 6 used for expanding, because the button's fade-in begins only after a
    // delay. Its object is active at once, but still transparent.
    Run(9);
    EXPECT_EQ(Height(), 200.0f);
    EXPECT_EQ(ExpandAlpha(), 1.0f);
}

TEST_F(RollableItemTest, ExpandingCancelsACollapseUnderWay) {
    item->SetRollup(false, false);
    Run(6);
    item->SetRollup(true, false);
    Run(2);  // part of the way down; the button's fade-in still waits
    const float partway = Height();
    EXPECT_LT(partway, FullHeight());
    EXPECT_GT(partway, 200.0f);
    item->SetRollup(false, false);
    Run(2);
    EXPECT_GT(Height(), partway);  // from where it was, not from the collapsed height
    // Longer than the 9 frames in which a full collapse fades the button in, so a fade-in that had
    // not been cancelled would show in the alpha below.
    Run(10);
    EXPECT_EQ(Height(), FullHeight());
    EXPECT_EQ(ExpandAlpha(), 0.0f);  // the collapse's delayed fade-in never runs
    EXPECT_FALSE(ExpandShown());
}

// ---- icon views ----

TEST_F(CommonViewsTest, PredefinedIconViewShowsAPackOrTurnsItsImageOff) {
    const auto icons = Icons(3);
    const auto empty = std::make_shared<PredefinedIconsContainer>();
    struct Case {
        const char* name;
        std::shared_ptr<Icon> icon;
        // A plain pointer: the shared pointers above own the containers and outlive the loop.
        const PredefinedIconsContainer* container;
        bool big;
        bool enabled;
        const char* sprite;  // shown; "kept" for the old one
    };
    const Case cases[] = {
        {"in range", std::make_shared<PredefinedIcon>(1), icons.get(), true, true, "icon1_big"},
        {"small", std::make_shared<PredefinedIcon>(2), icons.get(), false, true, "icon2_small"},
        {"beyond the list", std::make_shared<PredefinedIcon>(7), icons.get(), true, true, "default_big"},
        {"shared default", PredefinedIcon::DefaultIcon(), icons.get(), true, true, "default_big"},
        {"custom", std::make_shared<CustomIcon>(), icons.get(), true, false, "kept"},
        {"no icon", nullptr, icons.get(), true, false, "kept"},
        {"no container", std::make_shared<PredefinedIcon>(1), nullptr, true, false, "kept"},
        {"empty container", std::make_shared<PredefinedIcon>(0), empty.get(), true, false, "(none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PredefinedIconView* view = Live(WidgetTemplates::BuildPredefinedIconView(nullptr, c.big));
        ui::Image* image = view->Image();
        // A known sprite is set first, to tell an image left alone ("kept") from one that was
        // given no sprite ("(none)").
        image->SetSprite(std::make_shared<ui::Sprite>(ui::Sprite{"kept"}));
        // Without a usable icon or container the view only turns the image off. With an empty
        // container it does look for a pack, finds neither icon nor default, and so clears the
        // sprite as well.
        view->SetIcon(c.icon, c.container);
        EXPECT_EQ(image->Enabled(), c.enabled);
        EXPECT_EQ(NameOf(image->GetSprite()), c.sprite);
    }

    PredefinedIconView* view = Live(WidgetTemplates::BuildPredefinedIconView());
    view->SetIcon(std::make_shared<PredefinedIcon>(0), icons.get());
    view->SetColor(engine::Color::Black());
    EXPECT_EQ(view->GetColor(), engine::Color::Black());
    // Clearing hides the image but leaves the last sprite in it.
    view->ClearIcon();
    EXPECT_FALSE(view->Image()->Enabled());
    EXPECT_EQ(NameOf(view->Image()->GetSprite()), "icon0_big");
}

TEST_F(CommonViewsTest, PlayerClanIconControllerFollowsTheClanAndItsUpdates) {
    auto state = std::make_shared<FakeClanState>();
    auto icons = Icons(5);
    state->clan = ClanWithIcon(2);
    PlayerClanIconController* controller = Live(WidgetTemplates::BuildPlayerClanIcon());
    controller->Inject(state, icons);  // before it started: set up when it starts
    auto* image = controller->GetComponent<ui::Image>();
    EXPECT_EQ(state->changed.Count(), 0u);
    Run(1);
    EXPECT_EQ(state->changed.Count(), 1u);
    EXPECT_EQ(NameOf(image->GetSprite()), "icon2_big");
    EXPECT_TRUE(image->Enabled());

    // Holding the old clan keeps it alive, so its handler count can be read after the controller
    // has let go of it.
    auto old = state->clan;
    state->Set(nullptr);  // the player left
    EXPECT_FALSE(image->Enabled());
    EXPECT_EQ(old->OnUpdated.Count(), 0u);

    state->Set(ClanWithIcon(1));
    EXPECT_TRUE(image->Enabled());
    EXPECT_EQ(NameOf(image->GetSprite()), "icon1_big");
    // The clan object stays the same and only its contents change, so the controller hears of it
    // through the clan's own OnUpdated, not through the state's event.
    state->clan->FromJson(nlohmann::ordered_json::parse(R"({"icon": {"t": 0, "id": 4}})"));  // reloaded
    EXPECT_EQ(NameOf(image->GetSprite()), "icon4_big");
    // If the controller still listened to the old clan, raising its event could bring the wrong
    // icon back, so the sprite must stay at icon 4.
    old->SetIcon(std::make_shared<PredefinedIcon>(3));
    old->OnUpdated.Invoke();  // a clan no longer followed
    EXPECT_EQ(NameOf(image->GetSprite()), "icon4_big");

    controller->Inject(state, icons);  // injected again once started: one subscription still
    EXPECT_EQ(state->changed.Count(), 1u);
    EXPECT_EQ(state->clan->OnUpdated.Count(), 1u);

    // Both the state and this clan outlive the controller, so handlers it left behind would later
    // be called on a destroyed object.
    auto followed = state->clan;
    engine::Destroy(controller->GetGameObject());
    // Destroy takes effect with the frame, so the counts are read after it.
    Run(1);
    EXPECT_EQ(state->changed.Count(), 0u);
    EXPECT_EQ(followed->OnUpdated.Count(), 0u);
}

TEST_F(CommonViewsTest, PlayerClanIconControllerWithoutIconsWaitsForThem) {
    auto state = std::make_shared<FakeClanState>();
    state->clan = ClanWithIcon(0);
    PlayerClanIconController* controller = Live(WidgetTemplates::BuildPlayerClanIcon());
    Run(1);
    // Started but never injected, the controller has no state to subscribe to.
    EXPECT_EQ(state->changed.Count(), 0u);
    controller->Inject(state, nullptr);  // no icon container: the icon stays hidden
    EXPECT_FALSE(controller->GetComponent<ui::Image>()->Enabled());
    // A second Inject with the same state is enough to recover; the clan does not have to change
    // for the icon to appear.
    controller->Inject(state, Icons(1));
    EXPECT_EQ(NameOf(controller->GetComponent<ui::Image>()->GetSprite()), "icon0_big");
}

TEST_F(CommonViewsTest, ProfileIconViewAlternatesAndTurnsTheGearWithinThePause) {
    ProfileIconView* t = WidgetTemplates::BuildProfileIconView();
    t->pauseTime = 1;
    // A turn longer than the pause would be cut off by the switch back, so the view lowers it to
    // the pause: 5 becomes 1.
    t->gearTime = 5;  // longer than the pause: the pause is used
    ProfileIconView* view = Live(t);
    engine::GameObject* gear = view->gearTransform->GetGameObject();
    Run(1);
    EXPECT_FLOAT_EQ(view->gearTime, 1.0f);
    EXPECT_EQ(view->iconGroup->alpha, 1.0f);
    // At 0.05 s a frame, the pause takes 20 frames and the switch 4, with one to spare.
    Run(20 + 5);  // the pause, then the switch (0.2 s)
    EXPECT_EQ(view->iconGroup->alpha, 0.0f);
    EXPECT_EQ(view->gearGroup->alpha, 1.0f);
    EXPECT_GT(gear->LocalRotationZ(), -90.0f);  // still turning after 0.2 s of 1 s
    // Together with the frames before, this is enough for the full second of the turn.
    Run(17);
    EXPECT_NEAR(gear->LocalRotationZ(), -90.0f, 1e-3f);  // a quarter turn clockwise
    Run(5);
    EXPECT_EQ(view->iconGroup->alpha, 1.0f);
    EXPECT_EQ(view->gearGroup->alpha, 0.0f);
    Run(16);  // the gear again, turning from zero
    // Had the second turn gone on from the first, the angle would already be at -90 or beyond.
    EXPECT_GT(gear->LocalRotationZ(), -90.0f);
    EXPECT_GT(view->gearGroup->alpha, 0.0f);

    // Hidden during the gear and shown again: it starts over from the player's icon.
    view->GetGameObject()->SetActive(false);
    view->GetGameObject()->SetActive(true);
    EXPECT_EQ(view->iconGroup->alpha, 1.0f);
    EXPECT_EQ(view->gearGroup->alpha, 0.0f);
    // A full pause and switch need 24 frames, so the gear can be expected after 26 only if the
    // cycle began anew when the view was shown.
    Run(26);
    EXPECT_EQ(view->gearGroup->alpha, 1.0f);
}

// ---- toggles and flags ----

TEST_F(CommonViewsTest, ToggledViewsFollowTheirToggleFromTheFirstChange) {
    auto* toggleRect = ui::CreateRect("toggle", root);
    auto* toggle = toggleRect->GetGameObject()->AddComponent<ui::Toggle>();
    auto* shown = ui::CreateRect("shown", root)->GetGameObject();
    auto* inverse = ui::CreateRect("inverse", root)->GetGameObject();
    auto* label = ui::CreateRect("label", root)->GetGameObject()->AddComponent<ui::Text>();
    auto* first = ui::CreateRect("first", root)->GetGameObject();
    auto* second = ui::CreateRect("second", root)->GetGameObject();

    auto* holder = ui::CreateRect("holder", root)->GetGameObject();
    holder->SetActive(false);  // the fields are set before the views wake
    auto* item = holder->AddComponent<ToggledItem>();
    item->toggle = toggle;
    item->item = shown;
    auto* inverted = holder->AddComponent<ToggledItem>();
    inverted->toggle = toggle;
    inverted->item = inverse;
    // Turns the rule round: this item is hidden while the toggle is on.
    inverted->isInverse = true;
    auto* colour = holder->AddComponent<ToggledLabel>();
    colour->toggle = toggle;
    colour->textLabel = label;
    auto* objects = holder->AddComponent<ToggledObjectsGroup>();
    objects->toggle = toggle;
    objects->toggledObjects = {first, second};
    holder->SetActive(true);
    // Set after the views have woken, to a colour that the checks below do not expect, so the
    // label has to be coloured by the toggle's change.
    label->SetColor(engine::Color::Black());
    EXPECT_TRUE(shown->ActiveSelf());  // the initial state is not applied
    EXPECT_TRUE(inverse->ActiveSelf());

    toggle->SetIsOn(true);
    EXPECT_TRUE(shown->ActiveSelf());
    // This one shows that the change arrived, since the plain item was active before and looks the
    // same.
    EXPECT_FALSE(inverse->ActiveSelf());
    EXPECT_EQ(label->GetColor(), colour->activeColor);
    // One group switches its whole list, so both objects must agree in either position.
    EXPECT_TRUE(first->ActiveSelf() && second->ActiveSelf());
    toggle->SetIsOn(false);
    EXPECT_FALSE(shown->ActiveSelf());
    EXPECT_TRUE(inverse->ActiveSelf());
    EXPECT_EQ(label->GetColor(), ColorUtils::FromHex(0x382E28FFu));
    EXPECT_FALSE(first->ActiveSelf() || second->ActiveSelf());
}

TEST_F(CommonViewsTest, FlagAndCountryViewsShowWhatTheyAreGiven) {
    auto de = std::make_shared<ui::Sprite>(ui::Sprite{"de"});
    auto fr = std::make_shared<ui::Sprite>(ui::Sprite{"fr"});
    CountryTopView* top = Live(WidgetTemplates::BuildCountryTopView());
    top->SetView(de, "Germany");
    // No name is not the same as an empty one: the text set before stays as it is while the flag
    // changes.
    top->SetView(fr, std::nullopt);  // the flag only
    EXPECT_EQ(NameOf(top->FlagSprite()), "fr");
    EXPECT_EQ(top->nameCountry->GetText(), "Germany");

    FlagView* flag = Live(WidgetTemplates::BuildFlagView());
    flag->SetSprite(de);
    EXPECT_EQ(NameOf(flag->Sprite()), "de");
    EXPECT_TRUE(flag->image->Enabled());
    // A null sprite turns the image off, because an enabled image without a sprite would still be
    // drawn as a plain rectangle.
    flag->SetSprite(nullptr);  // no flag: nothing drawn
    EXPECT_FALSE(flag->image->Enabled());
}

}  // namespace
