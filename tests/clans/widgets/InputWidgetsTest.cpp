/*
 * Tests the form widgets built from the templates: an input field whose look follows its state, an
 * error view around such a field, two controls that slide off an edge, and a switcher that ties a
 * button's raycast target to its interactable flag. Changes go in through setters, simulated
 * typing and steps of time, and the tests read back sprites, colours and positions. A field takes
 * its sprites from the atlas when it starts, so the looks must be registered before its first
 * step. Several tests plant a value that the widget would overwrite if it did needless work.
 */
#include <gtest/gtest.h>

#include <string>

#include "clans/widgets/InputWidgets.h"
#include "clans/widgets/WidgetTemplates.h"
#include "foundation/core/ColorUtils.h"
#include "platform/tween/Tween.h"
#include "tests/clans/widgets/WidgetsTestSupport.h"

namespace {

using namespace Clans::UI;
using Look = StateExtendedInputField::State;
using widgetstest::NameOf;

class InputWidgetsTest : public widgetstest::WidgetsTest {
protected:
    void RegisterLooks() { RegisterAtlas({"clan_field_empty", "clan_field_filled", "clan_field_error", "clan_field_active"}); }
    // Returns a field that has already started, so a test that expects a look calls RegisterLooks
    // first.
    StateExtendedInputField* Field() {
        StateExtendedInputField* f = Live(WidgetTemplates::BuildInputField());
        Run(1);  // started
        return f;
    }
    static ui::Image* Background(StateExtendedInputField* f) { return f->GetComponent<ui::Image>(); }
};

TEST_F(InputWidgetsTest, StateExtendedInputFieldPicksErrorOverActiveOverFilledOverEmpty) {
    RegisterLooks();
    const engine::Color white = engine::Color::White();
    const engine::Color grey = ColorUtils::FromHex(0xF9F9F9FFu);
    const engine::Color hint = ColorUtils::FromHex(0xACB6B3FFu);
    const engine::Color red = ColorUtils::FromHex(0x8D2109FFu);
    struct Case {
        bool error;
        bool focused;
        const char* text;
        Look look;
        const char* sprite;
        engine::Color background, placeholder;
    };
    // The cases run from the strongest state to the weakest: error wins over focus and text, focus
    // over text, and text over nothing. Only the empty look has the grey background, and only the
    // error look has the red placeholder.
    for (const Case& c : {Case{true, true, "abc", Look::error, "clan_field_error", white, red},
                          Case{true, false, "", Look::error, "clan_field_error", white, red},
                          Case{false, true, "abc", Look::active, "clan_field_active", white, hint},
                          Case{false, true, "", Look::active, "clan_field_active", white, hint},
                          Case{false, false, "abc", Look::filled, "clan_field_filled", white, hint},
                          Case{false, false, "", Look::empty, "clan_field_empty", grey, hint}}) {
        SCOPED_TRACE(std::string(c.text) + (c.error ? " error" : "") + (c.focused ? " focused" : ""));
        // Each case gets its own field, so no focus, text or look carries over from the one
        // before.
        StateExtendedInputField* f = Field();
        f->SetText(c.text);
        if (c.focused) f->ActivateInputField();
        f->SetIsOnError(c.error);
        // Evaluates the state directly, so the checks need no further step.
        f->UpdateVisualState();
        EXPECT_EQ(f->CurrentState(), c.look);
        EXPECT_EQ(NameOf(Background(f)->GetSprite()), c.sprite);
        EXPECT_EQ(Background(f)->GetColor(), c.background);
        EXPECT_EQ(f->placeholder->GetColor(), c.placeholder);
        engine::Destroy(f->GetGameObject());
    }
}

TEST_F(InputWidgetsTest, StateExtendedInputFieldFollowsFocusAndNeverReappliesAnUnchangedLook) {
    RegisterLooks();
    StateExtendedInputField* f = Field();
    EXPECT_EQ(f->CurrentState(), Look::empty);
    driver.Type(f, "abc");
    EXPECT_EQ(f->CurrentState(), Look::active);
    driver.Submit();  // the edit ends; the field stays selected
    EXPECT_EQ(f->CurrentState(), Look::filled);

    // With the sprite cleared from outside, applying the look again would bring it back. The state
    // is still filled, so neither the direct call nor two more steps do so.
    Background(f)->SetSprite(nullptr);  // a look is applied once, not on every evaluation
    f->UpdateVisualState();
    Run(2);
    EXPECT_EQ(Background(f)->GetSprite(), nullptr);

    // This is a real change of state, from filled to error, so a sprite is set again.
    f->SetIsOnError(true);
    f->SetIsOnError(true);
    EXPECT_EQ(NameOf(Background(f)->GetSprite()), "clan_field_error");
    f->SetIsOnError(false);  // back to what focus and text give
    EXPECT_EQ(f->CurrentState(), Look::filled);
    f->SetText("");
    f->UpdateVisualState();
    EXPECT_EQ(f->CurrentState(), Look::empty);
}

TEST_F(InputWidgetsTest, StateExtendedInputFieldHasNoLookBeforeItsAtlas) {
    // Built without the Field helper, because that one would already run the starting step.
    StateExtendedInputField* f = Live(WidgetTemplates::BuildInputField());
    RegisterLooks();  // registered, but the field has not started: nothing is taken yet
    f->SetIsOnError(true);
    f->UpdateVisualState();
    EXPECT_EQ(f->CurrentState(), Look::undefined);
    EXPECT_EQ(Background(f)->GetSprite(), nullptr);
    // The first step takes the sprites and applies the look for the error flag that was set before
    // it.
    Run(1);
    EXPECT_EQ(f->CurrentState(), Look::error);

    // Removes the looks again, so the next field starts with nothing to take.
    Korvel::GameCore::Graphic::UICache::Instance().UnregisterAtlas("core");
    StateExtendedInputField* bare = Field();  // started without any atlas
    bare->SetIsOnError(true);
    driver.Type(bare, "x");
    EXPECT_EQ(bare->CurrentState(), Look::undefined);
    EXPECT_EQ(Background(bare)->GetSprite(), nullptr);
}

TEST_F(InputWidgetsTest, ErrorInputViewChangesOnlyOnADifferentValue) {
    RegisterLooks();
    ErrorInputView* view = Live(WidgetTemplates::BuildErrorInputView());
    Run(1);
    ui::Text* title = view->title.Get();
    const engine::Color red = ColorUtils::FromHex(0x8D2109FFu);
    EXPECT_FALSE(view->errorTextContainer->ActiveSelf());

    view->SetIsError(true);
    EXPECT_EQ(title->GetColor(), red);
    EXPECT_TRUE(view->inputField->IsOnError());
    EXPECT_EQ(view->inputField->CurrentState(), Look::error);
    EXPECT_TRUE(view->errorTextContainer->ActiveSelf());
    // The black title and the hidden container are planted: if the repeated call did its work
    // again, the title would turn red and the container would show.
    title->SetColor(engine::Color::Black());
    view->errorTextContainer->SetActive(false);
    view->SetIsError(true);  // the same value: nothing is touched
    EXPECT_EQ(title->GetColor(), engine::Color::Black());
    EXPECT_FALSE(view->errorTextContainer->ActiveSelf());

    view->SetIsError(false);
    EXPECT_EQ(title->GetColor(), engine::Color::White());
    EXPECT_FALSE(view->inputField->IsOnError());

    view->SetErrorMessage("Too short");
    EXPECT_EQ(view->errorText->GetText(), "Too short");
    EXPECT_FALSE(view->errorTextContainer->ActiveSelf());  // the message does not show the container
    // The same trick for the message: the planted text survives, because the message given is the
    // one already set.
    view->errorText->SetText("changed");
    view->SetErrorMessage("Too short");
    EXPECT_EQ(view->errorText->GetText(), "changed");
}

TEST_F(InputWidgetsTest, SubmitControlSlidesBackWhenShownDuringItsHide) {
    // The 160 is how far below its place the bar rests when hidden, so y is -160 at the end of a
    // hide.
    SubmitControl* bar = Live(WidgetTemplates::BuildSubmitControl(nullptr, 160));
    auto* rect = bar->GetComponent<ui::RectTransform>();
    Run(1);
    EXPECT_TRUE(bar->Showed());
    bar->Show();  // shown already: nothing runs
    EXPECT_FALSE(tween::IsTweening(bar->GetGameObject()));

    bar->Hide(false);
    EXPECT_FALSE(bar->SubmitButton()->Interactable());
    // Half of the 4 steps that a full slide gets below, so Show meets a bar that is already on its
    // way down.
    Run(2);
    EXPECT_LT(rect->AnchoredPosition().y, 0.0f);
    bar->Show();
    // Enough time for a full slide; the interrupted hide must not pull the bar down or deactivate
    // it at its end.
    Run(4);
    EXPECT_EQ(rect->AnchoredPosition(), (Vector2{0, 0}));
    EXPECT_TRUE(bar->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(bar->SubmitButton()->Interactable());

    bar->Hide(false);
    Run(4);
    EXPECT_EQ(rect->AnchoredPosition(), (Vector2{0, -160}));
    EXPECT_FALSE(bar->GetGameObject()->ActiveSelf());
    // Neither the shown nor the hidden place, so an ignored call can be told from one that snaps.
    rect->SetAnchoredPosition({0, -50});
    bar->Hide(false);  // hidden: ignored
    EXPECT_EQ(rect->AnchoredPosition(), (Vector2{0, -50}));
    bar->Hide(true);  // forced: snapped below
    EXPECT_EQ(rect->AnchoredPosition(), (Vector2{0, -160}));
}

TEST_F(InputWidgetsTest, EdgeAnchoredMarkSnapsOffItsOwnEdgeWhenForced) {
    for (bool top : {true, false}) {
        SCOPED_TRACE(top ? "top" : "bottom");
        EdgeAnchoredMark* mark = Live(WidgetTemplates::BuildEdgeAnchoredMark(nullptr, top, 120));
        auto* rect = mark->GetComponent<ui::RectTransform>();
        EXPECT_FALSE(mark->Showed());
        // The x of 30 shows that a forced hide moves the mark only along y: the result is {30,
        // 120} at the top edge and {30, -120} at the bottom.
        rect->SetAnchoredPosition({30, 0});
        mark->Hide(true);  // hidden already, still snapped off
        EXPECT_EQ(rect->AnchoredPosition(), (Vector2{30, top ? 120.0f : -120.0f}));
        EXPECT_FALSE(mark->GetGameObject()->ActiveSelf());

        mark->Show(false);
        EXPECT_TRUE(mark->GetGameObject()->ActiveSelf());
        Run(4);
        // Showing brings the mark home on both axes, so the x of 30 is gone as well.
        EXPECT_EQ(rect->AnchoredPosition(), (Vector2{0, 0}));
        // The mark is shown already but out of place; a forced show still snaps it home, with no
        // step needed.
        rect->SetAnchoredPosition({0, 10});
        mark->Show(true);
        EXPECT_EQ(rect->AnchoredPosition(), (Vector2{0, 0}));
        mark->Hide(false);
        Run(4);
        EXPECT_EQ(rect->AnchoredPosition(), (Vector2{0, top ? 120.0f : -120.0f}));
        EXPECT_FALSE(mark->GetGameObject()->ActiveSelf());
    }
}

TEST_F(InputWidgetsTest, ButtonRaycastTargetSwitcherFollowsInteractable) {
    SubmitControl* bar = Live(WidgetTemplates::BuildSubmitControl());
    ui::Button* button = bar->SubmitButton();
    auto* graphic = button->GetComponent<ui::Image>();
    // Set against the interactable button, so that the first frame has something to correct.
    graphic->raycastTarget = false;
    Run(1);  // the first frame always applies
    EXPECT_TRUE(graphic->raycastTarget);
    button->SetInteractable(false);
    Run(1);
    EXPECT_FALSE(graphic->raycastTarget);
    // The switcher writes only when the interactable flag has changed since it last looked.
    // Writing on every frame would turn this back to false, as the button is still not
    // interactable.
    graphic->raycastTarget = true;
    Run(1);  // unchanged flag: left alone
    EXPECT_TRUE(graphic->raycastTarget);
}

}  // namespace
