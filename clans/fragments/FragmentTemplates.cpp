/*
 * Builds in code the object trees for the page stack and for its loader and error overlays, and
 * wires their parts into the components that drive them. BuildFragmentsController is the full
 * assembly and calls the two overlay builders for its templates. Children are added from back to
 * front, since later siblings are drawn over earlier ones. Each builder returns its root inactive,
 * so something else has to activate it.
 */
#include "clans/fragments/FragmentTemplates.h"

#include "clans/widgets/ScreenHelpers.h"
#include "clans/widgets/WidgetTemplates.h"
#include "foundation/core/ColorUtils.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UiFactory.h"

namespace Clans::UI::FragmentTemplates {

using WidgetTemplates::BuildLabel;
using WidgetTemplates::BuildSpriteButton;

namespace {

// Side of the square buttons; the swipe strip's height also depends on it.
constexpr float kButton = 120;

// One point serves as both anchors and the pivot, so the offset runs from the parent's corner to
// the same corner of the rect: {1, 1} with {-24, -24} sits 24 in from the top right.
void Corner(ui::RectTransform* rect, engine::Vector2 anchor, engine::Vector2 at) {
    rect->SetAnchors(anchor, anchor);
    rect->SetPivot(anchor);
    rect->SetAnchoredPosition(at);
}

}  // namespace

FragmentLoaderController* BuildLoaderOverlay(engine::GameObject* parent) {
    auto* rect = ui::CreateStretchedRect("PageLoader", parent);
    rect->GetGameObject()->AddComponent<ui::CanvasGroup>();
    auto* loader = rect->GetGameObject()->AddComponent<FragmentLoaderController>();
    // Kept in the component because ShowRequest recolours it; the colour given here lasts until
    // the first request.
    loader->background = ui::AddImage(rect, ColorUtils::FromHex(0xF6F1EBE6u));
    WidgetTemplates::BuildRotator(rect->GetGameObject(), {120, 120});
    loader->titleText = BuildLabel(rect, "Title", "", {900, 80}, {0, -130}, 40, false);
    rect->GetGameObject()->SetActive(false);
    return loader;
}

FragmentErrorController* BuildErrorOverlay(engine::GameObject* parent) {
    auto* rect = ui::CreateStretchedRect("PageError", parent);
    rect->GetGameObject()->AddComponent<ui::CanvasGroup>();
    ui::AddImage(rect, ColorUtils::FromHex(0xF6F1EBFFu));
    auto* error = rect->GetGameObject()->AddComponent<FragmentErrorController>();
    error->titleText = BuildLabel(rect, "Title", "", {900, 90}, {0, 160}, 52, false);
    error->messageText = BuildLabel(rect, "Message", "", {900, 200}, {0, 20}, 36, false);
    ui::Button* repeat = BuildSpriteButton(rect, "Repeat", "", {520, 130}, {0, -200}, ColorUtils::FromHex(0x8D2109FFu));
    BuildLabel(repeat->GetComponent<ui::RectTransform>(), "Text", "CLANS_ERROR_REPEAT", {480, 100}, {0, 0}, 40, true)
        ->SetColor(engine::Color::White());
    // Awake adds the click listener through this reference, so it has to be set before the
    // template is copied.
    error->repeatButton = repeat;
    rect->GetGameObject()->SetActive(false);
    return error;
}

FragmentsController* BuildFragmentsController(engine::GameObject* parent) {
    auto* rect = ui::CreateStretchedRect("FragmentsController", parent);
    auto* stack = rect->GetGameObject()->AddComponent<FragmentsController>();
    stack->pagesRoot = ui::CreateStretchedRect("Pages", rect->GetGameObject());

    auto* controlsRect = ui::CreateStretchedRect("Controls", rect->GetGameObject());
    auto* controls = controlsRect->GetGameObject()->AddComponent<FragmentControls>();
    // The controls start invisible, and FragmentControls::Show fades this group in.
    controlsRect->GetGameObject()->AddComponent<ui::CanvasGroup>()->alpha = 0;
    // The swipe strip: the drag surface along the left edge, over the pages.
    auto* swipe = ui::CreateRect("Swipe", controlsRect);
    swipe->SetAnchors({0, 0}, {0, 1});
    swipe->SetPivot({0, 0.5f});
    // The anchors span the full height, so this takes 2 * (120 + 40) = 320 off it: a parent 1920
    // high gives a strip of 1600, with 160 free at each end. The back button reaches down to 24 +
    // 120 = 144 and so stays clear of it.
    swipe->SetSizeDelta({90, -2 * (kButton + 40)});
    // Invisible, but it gives the strip a graphic for the pointer to hit. The drag handlers
    // themselves are on the parent, in FragmentControls.
    ui::AddImage(swipe, {1, 1, 1, 0});
    controls->backButton = BuildSpriteButton(controlsRect, "Back", kBackSprite, {kButton, kButton}, {});
    Corner(controls->backButton->GetComponent<ui::RectTransform>(), {0, 1}, {24, -24});
    controls->closeButton = BuildSpriteButton(controlsRect, "Close", kCloseSprite, {kButton, kButton}, {});
    Corner(controls->closeButton->GetComponent<ui::RectTransform>(), {1, 1}, {-24, -24});
    ui::Button* keyboard = BuildSpriteButton(controlsRect, "CloseKeyboard", kKeyboardSprite, {kButton, kButton}, {});
    // Takes the same corner as the close button, which is off while this one is shown.
    Corner(keyboard->GetComponent<ui::RectTransform>(), {1, 1}, {-24, -24});
    // Tapping it ends the edit, which closes the keyboard.
    keyboard->onClick.AddListener([] {
        if (auto current = ui::OnScreenKeyboard::Current()) current->PressDone();
    });
    // Matches the default mode in which FragmentControls starts.
    keyboard->GetGameObject()->SetActive(false);
    controls->closeKeyboardButton = keyboard->GetGameObject();
    stack->controls = controls;

    ui::Button* top = BuildSpriteButton(rect, "ScrollTop", kTopSprite, {kButton, kButton}, {});
    Corner(top->GetComponent<ui::RectTransform>(), {1, 0}, {-32, kBottomBarHeight + 24});
    // Starts off, as a page's canScrollToTop does, until a page turns it on.
    top->SetInteractable(false);
    // Has to be on the button's own object, because its Awake looks for the Button there.
    stack->scrollControl = top->GetGameObject()->AddComponent<ScrollButtonControl>();

    // These two stay hidden as templates; a page that got them through SetPrefabs makes its own
    // copies inside its container.
    stack->loaderPrefab = BuildLoaderOverlay(rect->GetGameObject());
    stack->errorPrefab = BuildErrorOverlay(rect->GetGameObject());
    rect->GetGameObject()->SetActive(false);
    return stack;
}

}  // namespace Clans::UI::FragmentTemplates
