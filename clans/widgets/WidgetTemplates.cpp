/*
 * Builds the shared clan widgets as object trees in code, sizing the rects, adding components and
 * wiring the references between them. A builder takes a parent, or falls back to the inactive
 * holder, and returns the widget's main component, so callers reach the object through it. Larger
 * widgets call the smaller builders and then place or rename the result. The "core" atlas is asked
 * for each sprite while the widget is being built, so it has to be registered by then for the
 * images to get their pictures. Components whose default colours are used on labels are added
 * before those labels are coloured.
 */
#include "clans/widgets/WidgetTemplates.h"

#include <string>

#include "foundation/assets/UICache.h"
#include "foundation/core/ColorUtils.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UiFactory.h"

namespace Clans::UI::WidgetTemplates {

namespace {

const Color kInk = ColorUtils::FromHex(0x382E28FFu);
const Color kBar = ColorUtils::FromHex(0xFFFFFFFFu);
const Color kAccent = ColorUtils::FromHex(0x8D2109FFu);

// Null comes back both when no "core" atlas is registered and when the atlas has no sprite of that
// name; the image is then still built, just without a sprite.
ui::SpritePtr SpriteOf(const std::string& name) {
    auto atlas = Korvel::GameCore::Graphic::UICache::Instance().TakeAtlas("core");
    return atlas ? (*atlas)[name] : nullptr;
}

// Lets the builders treat a null parent as a request for a template: the new object goes under the
// inactive holder and so is inactive in the scene.
engine::GameObject* ParentOr(engine::GameObject* parent) { return parent != nullptr ? parent : Holder(); }

// The sprite is resolved once, here; an atlas registered later does not change images that are
// already built. The image is returned so that a caller can switch off its raycasts in the same
// statement.
ui::Image* SpriteImage(ui::RectTransform* rect, const char* sprite, Color color = Color::White()) {
    ui::Image* image = ui::AddImage(rect, color);
    image->SetSprite(SpriteOf(sprite));
    return image;
}

// The text stays empty for the owning component or the caller to fill. Raycasts are off so that a
// label lying over a button or a field does not take the click meant for it. The ink colour is
// only a start value, which several callers replace.
ui::Text* Label(ui::RectTransform* parent, const std::string& name, Vector2 size, Vector2 at, int fontSize) {
    auto* rect = ui::CreateRect(name, parent, size, at);
    auto* text = rect->GetGameObject()->AddComponent<ui::Text>();
    text->fontSize = fontSize;
    text->alignment = ui::TextAnchor::MiddleCenter;
    text->raycastTarget = false;
    text->SetColor(kInk);
    return text;
}

// Pinned to the top-left corner, as the endless lists place their items.
void TopLeft(ui::RectTransform* rect) {
    // Anchor and pivot are both x 0, y 1, so a position of {0, 0} puts the rect's top-left corner
    // exactly on its parent's.
    rect->SetAnchors({0, 1}, {0, 1});
    rect->SetPivot({0, 1});
}

// Shared body of the two country pickers. Selector must derive from BaseCountrySelector, because
// the arrows call Step through a reference to that base, and it must have the fields assigned
// below. The tree is a root holding the scroll view, the inactive flag template, the name label
// and two arrow buttons.
template <class Selector>
Selector* BuildSelector(engine::GameObject* parent, const char* name, bool needAnyCountry) {
    constexpr Vector2 kFlag{160, 120};
    // The root is 160 by 180: 120 for the flag and 60 for the name. Raising the list by 30 makes
    // it cover y -30 to 90 around the root's centre, which leaves the strip from -90 to -30 for
    // the label.
    auto* root = ui::CreateRect(name, ParentOr(parent), {kFlag.x, kFlag.y + 60});
    auto view = ui::CreateScrollView("Flags", root, kFlag, kFlag);
    view.scroll->GetComponent<ui::RectTransform>()->SetAnchoredPosition({0, 30});
    // Sideways scrolling only, and without inertia, so the list does not drift on after a drag;
    // the paginator on the same object deals with pages.
    view.scroll->vertical = false;
    view.scroll->inertia = false;
    engine::GameObject* scrollObject = view.scroll->GetGameObject();
    auto* list = scrollObject->AddComponent<HorizontalInfiniteController>();
    auto* pages = scrollObject->AddComponent<ScrollPaginator>();
    pages->fullPageSize = true;
    // The flag item template lives, inactive, inside the picker, so every copy has its own.
    FlagView* item = BuildFlagView(root->GetGameObject(), kFlag);
    auto* itemRect = item->GetComponent<ui::RectTransform>();
    TopLeft(itemRect);
    // Switched off so that the template itself does not show as an extra flag over the list; the
    // list gets it as its prefab.
    item->GetGameObject()->SetActive(false);
    list->prefabs.emplace_back(item->GetGameObject());

    auto* selector = root->GetGameObject()->AddComponent<Selector>();
    selector->infiniteController = list;
    selector->paginator = pages;
    // With a flag height of 120 the label's centre is at -(60 + 6) = -66, and its height of 48
    // spans -90 to -42, clear of the flag's lower edge at -30. It is 200 wider than the flag, 360
    // in all, to leave room for long names.
    selector->countryText = Label(root, "CountryName", {kFlag.x + 200, 48}, {0, -(kFlag.y / 2 + 6)}, 30);
    selector->needAnyCountry = needAnyCountry;
    // The click listeners outlive this function, so they hold a checked reference by value instead
    // of the raw pointer; once the selector is gone, a click does nothing.
    const engine::Ref<BaseCountrySelector> self(selector);
    const auto arrow = [&](const char* arrowName, const char* sprite, float x, int direction) {
        auto* rect = ui::CreateRect(arrowName, root, {80, 80}, {x, 30});
        SpriteImage(rect, sprite);
        auto* button = ui::AddButton(rect);
        // Captures copies of self and direction. The enclosing lambda captures by reference, which
        // is fine only because it runs before BuildSelector returns; this listener runs later.
        button->onClick.AddListener([self, direction] {
            if (self) self->Step(direction);
        });
        return button;
    };
    // The arrows stand outside the root's width: 160 / 2 + 56 = 136 from the centre, so an 80 wide
    // button covers 96 to 176 and leaves a gap of 16 to the flag's edge at 80. Step gets -1 for
    // the left arrow and 1 for the right one.
    selector->previousButton = arrow("Previous", "clan_btn_prev", -(kFlag.x / 2 + 56), -1);
    selector->nextButton = arrow("Next", "clan_btn_next", kFlag.x / 2 + 56, 1);
    return selector;
}

}  // namespace

engine::GameObject* Holder() {
    static engine::Ref<engine::GameObject> holder;
    // Tested on each call and not just at first use, so a holder that no longer exists is made
    // again. It is deactivated before it is returned, so what a builder puts under it is inactive
    // from the start.
    if (!holder) {
        auto* go = engine::GameObject::Create("~~ClanWidgetTemplates");
        go->SetActive(false);
        engine::DontDestroyOnLoad(go);
        holder = go;
    }
    return holder.Get();
}

// The image and the CircleLoader share one object; AddCirclePullToRefreshLoader relies on that
// when it fetches the image from the loader.
CircleLoader* BuildCircleLoader(engine::GameObject* parent, Vector2 size) {
    auto* rect = ui::CreateRect("CircleLoader", ParentOr(parent), size);
    SpriteImage(rect, kSpinnerSprite, {1, 1, 1, 0})->raycastTarget = false;  // hidden until shown
    return rect->GetGameObject()->AddComponent<CircleLoader>();
}

// The glare is a child of the strip, so the strip's rect mask cuts off whatever part of it lies
// outside. It is 40 wide and starts at x -70, covering -90 to -50, which is flush with the left
// end of the 180 wide strip.
LoaderAnimator* BuildLoaderAnimator(engine::GameObject* parent) {
    auto* rect = ui::CreateRect("LoaderAnimator", ParentOr(parent), {180, 24});
    rect->GetGameObject()->AddComponent<ui::CanvasGroup>();
    SpriteImage(rect, kLoaderStripSprite)->raycastTarget = false;
    rect->GetGameObject()->AddComponent<ui::RectMask2D>();
    auto* glare = ui::CreateRect("Glare", rect, {40, 24}, {-70, 0});
    SpriteImage(glare, kLoaderGlareSprite)->raycastTarget = false;
    auto* loader = rect->GetGameObject()->AddComponent<LoaderAnimator>();
    loader->glareRect = glare;
    return loader;
}

CircleAnimator* BuildCircleAnimator(engine::GameObject* parent, Vector2 size) {
    auto* rect = ui::CreateRect("CircleAnimator", ParentOr(parent), size);
    // Starts with alpha 0, so the pulse cannot be seen until its colour is changed.
    SpriteImage(rect, kPulseSprite, {1, 1, 1, 0})->raycastTarget = false;
    return rect->GetGameObject()->AddComponent<CircleAnimator>();
}

// Uses the same sprite as the circle loader but at full opacity, so it is visible as soon as its
// object is active.
KorvelClansRotator* BuildRotator(engine::GameObject* parent, Vector2 size) {
    auto* rect = ui::CreateRect("Rotator", ParentOr(parent), size);
    SpriteImage(rect, kSpinnerSprite)->raycastTarget = false;
    return rect->GetGameObject()->AddComponent<KorvelClansRotator>();
}

// The background image starts without a sprite; the component receives one sprite name for each of
// the empty, filled, error and active looks. Text and placeholder fill the same rect, inset by 20
// at the sides and 8 above and below: a 640 by 96 field gives them 600 by 80.
StateExtendedInputField* BuildInputField(engine::GameObject* parent, Vector2 size) {
    auto* rect = ui::CreateRect("InputField", ParentOr(parent), size);
    ui::AddImage(rect);
    auto* field = rect->GetGameObject()->AddComponent<StateExtendedInputField>();
    field->emptyFieldBgSpriteName = "clan_field_empty";
    field->filledFieldBgSpriteName = "clan_field_filled";
    field->errorFieldBgSpriteName = "clan_field_error";
    field->activeFieldBgSpriteName = "clan_field_active";
    field->textComponent = Label(rect, "Text", {size.x - 40, size.y - 16}, {0, 0}, 34);
    ui::Text* hint = Label(rect, "Placeholder", {size.x - 40, size.y - 16}, {0, 0}, 34);
    // The hint colour is read from the field component, so the component has to be added before
    // the placeholder is coloured.
    hint->SetColor(field->emptyHintTextColor);
    field->placeholder = hint;
    return field;
}

// Stacks three rows in a height of 220, measured from the centre: the title covers 66 to 110, the
// 96 high input field -48 to 48, and the error line -100 to -60. A taller field or larger text has
// to fit the gaps of 18 and 12 between them.
ErrorInputView* BuildErrorInputView(engine::GameObject* parent) {
    auto* rect = ui::CreateRect("ErrorInputView", ParentOr(parent), {640, 220});
    auto* view = rect->GetGameObject()->AddComponent<ErrorInputView>();
    view->title = Label(rect, "Title", {640, 44}, {0, 88}, 30);
    view->title->SetColor(view->titleNormalColor);
    view->inputField = BuildInputField(rect->GetGameObject());
    auto* container = ui::CreateRect("Error", rect, {640, 40}, {0, -80});
    // Starts without an error. The error text is a child of this container, so switching the
    // container on or off shows or hides both.
    container->GetGameObject()->SetActive(false);
    view->errorTextContainer = container->GetGameObject();
    view->errorText = Label(container, "ErrorText", {640, 40}, {0, 0}, 26);
    view->errorText->SetColor(view->titleErrorColor);
    return view;
}

// A bar along the parent's bottom edge with one centred button. The button and its text shrink
// with the height: the default 160 gives a button 120 high and a text rect 100 high, so the height
// must stay well above 60.
SubmitControl* BuildSubmitControl(engine::GameObject* parent, float height) {
    auto* rect = ui::CreateRect("SubmitControl", ParentOr(parent), {0, height});
    rect->SetAnchors({0, 0}, {1, 0});
    rect->SetPivot({0.5f, 0});
    // With the anchors stretched from x 0 to 1, a size delta of 0 means exactly the parent's
    // width. It is set again here because its meaning depends on the anchors.
    rect->SetSizeDelta({0, height});
    ui::AddImage(rect, kBar);
    auto* buttonRect = ui::CreateRect("SubmitButton", rect, {600, height - 40});
    ui::AddImage(buttonRect, kAccent);
    auto* control = rect->GetGameObject()->AddComponent<SubmitControl>();
    control->submitButton = ui::AddButton(buttonRect);
    Label(buttonRect, "Text", {560, height - 60}, {0, 0}, 36)->SetColor(Color::White());
    AddRaycastTargetSwitcher(control->submitButton.Get());
    return control;
}

EdgeAnchoredMark* BuildEdgeAnchoredMark(engine::GameObject* parent, bool anchoredToTop, float height) {
    auto* rect = ui::CreateRect(anchoredToTop ? "TopEdgeMark" : "BottomEdgeMark", ParentOr(parent), {0, height});
    // One value serves as both anchor and pivot, so position 0 puts the mark flush inside its edge
    // and a shift by its own height puts it just outside. With height 120, the top mark waits at y
    // 120 and the bottom one at y -120.
    const float edge = anchoredToTop ? 1.0f : 0.0f;
    rect->SetAnchors({0, edge}, {1, edge});
    rect->SetPivot({0.5f, edge});
    rect->SetSizeDelta({0, height});
    // Hidden: off its own edge.
    rect->SetAnchoredPosition({0, anchoredToTop ? height : -height});
    ui::AddImage(rect, kBar);
    auto* mark = rect->GetGameObject()->AddComponent<EdgeAnchoredMark>();
    mark->anchoredToTop = anchoredToTop;
    // Inactive as well as moved off the edge, so it has to be activated and then brought to
    // position 0 to be seen in place.
    rect->GetGameObject()->SetActive(false);
    return mark;
}

ButtonRaycastTargetSwitcher* AddRaycastTargetSwitcher(ui::Button* button) {
    if (button == nullptr) return nullptr;
    return button->GetGameObject()->AddComponent<ButtonRaycastTargetSwitcher>();
}

// Sets only the offset. The scroll view to watch is handed over separately with SetScroll, as
// BuildRequestClanViews does.
PullToRefresh* AddPullToRefresh(engine::GameObject* owner, float reloadOffset) {
    if (owner == nullptr) return nullptr;
    auto* pull = owner->AddComponent<PullToRefresh>();
    pull->reloadOffset = reloadOffset;
    return pull;
}

// The loader hangs on the scroll view and not on its content, so it stays in place while the
// content is pulled down. Its strip spans the full width at the top and takes its height from
// baseReloadOffset, independent of the offset given to AddPullToRefresh.
CirclePullToRefreshLoader* AddCirclePullToRefreshLoader(ui::ScrollRect* scroll) {
    if (scroll == nullptr) return nullptr;
    // Over the top of the list, where the pulled content uncovers it.
    auto* holder = ui::CreateRect("PullLoader", scroll->GetGameObject(), {0, PullToRefresh::baseReloadOffset});
    holder->SetAnchors({0, 1}, {1, 1});
    holder->SetPivot({0.5f, 1});
    holder->SetSizeDelta({0, PullToRefresh::baseReloadOffset});
    CircleLoader* circle = BuildCircleLoader(holder->GetGameObject(), {56, 56});
    auto* view = scroll->GetGameObject()->AddComponent<CirclePullToRefreshLoader>();
    view->scroll = scroll;
    view->loader = circle;
    view->loaderImage = circle->GetComponent<ui::Image>();
    return view;
}

// The root's mask shows only as much of the content as the item's height allows. The roll-down
// button belongs to the root and sits at its bottom edge; the roll-up button is part of the
// content and is laid out with it.
RollableItem* BuildRollableItem(engine::GameObject* parent, float collapsedHeight) {
    auto* rect = ui::CreateRect("RollableItem", ParentOr(parent), {1000, collapsedHeight});
    auto* element = rect->GetGameObject()->AddComponent<ui::LayoutElement>();
    element->SetMinSize({1000, collapsedHeight});
    rect->GetGameObject()->AddComponent<ui::RectMask2D>();
    auto* content = ui::CreateRect("Content", rect, {1000, collapsedHeight});
    // Pinned at the top so that the upper part of the content stays in view while the item is
    // collapsed, and extra height extends downwards.
    TopLeft(content);
    auto* group = content->GetGameObject()->AddComponent<ui::VerticalLayoutGroup>();
    group->childForceExpandHeight = false;
    auto* down = ui::CreateRect("RolldownButton", rect, {64, 64});
    down->SetAnchors({0.5f, 0}, {0.5f, 0});
    down->SetPivot({0.5f, 0});
    SpriteImage(down, kExpandSprite);
    auto* downGroup = down->GetGameObject()->AddComponent<ui::CanvasGroup>();
    auto* up = ui::CreateRect("RollupButton", content, {64, 64});
    SpriteImage(up, kCollapseSprite);
    // The vertical group lays this button out among the content, so its height is also stated
    // through a layout element.
    up->GetGameObject()->AddComponent<ui::LayoutElement>()->SetPreferredHeight(64);
    auto* item = rect->GetGameObject()->AddComponent<RollableItem>();
    item->layoutElement = element;
    item->rolldownButton = ui::AddButton(down);
    item->rolldownCanvas = downGroup;
    item->rollupButton = ui::AddButton(up);
    // Equal to the collapsed height for now, so there is nothing to unroll until a larger value is
    // set.
    item->unrolledHeight = collapsedHeight;
    item->content = content;
    return item;
}

FlagView* BuildFlagView(engine::GameObject* parent, Vector2 size) {
    auto* rect = ui::CreateRect("FlagView", ParentOr(parent), size);
    auto* image = ui::AddImage(rect);
    // Keeps the proportions of a flag picture that does not match the rect, instead of stretching
    // it.
    image->preserveAspect = true;
    auto* view = rect->GetGameObject()->AddComponent<FlagView>();
    view->image = image;
    return view;
}

// Across the width of 400 the flag covers -190 to -110 and the name -90 to 190, which leaves 20
// between them and 10 at each end.
CountryTopView* BuildCountryTopView(engine::GameObject* parent) {
    auto* rect = ui::CreateRect("CountryTopView", ParentOr(parent), {400, 80});
    auto* flag = ui::CreateRect("Flag", rect, {80, 60}, {-150, 0});
    auto* view = rect->GetGameObject()->AddComponent<CountryTopView>();
    view->image = ui::AddImage(flag);
    view->nameCountry = Label(rect, "Name", {280, 60}, {50, 0}, 32);
    return view;
}

// The image has no sprite yet and takes no raycasts, so an icon placed over something clickable
// does not block it.
PredefinedIconView* BuildPredefinedIconView(engine::GameObject* parent, bool useBigIcon, Vector2 size) {
    auto* rect = ui::CreateRect("IconView", ParentOr(parent), size);
    ui::AddImage(rect)->raycastTarget = false;
    auto* view = rect->GetGameObject()->AddComponent<PredefinedIconView>();
    view->useBigIcon = useBigIcon;
    return view;
}

// An ordinary icon view with the controller added to the same object, so the controller's rect is
// the icon's rect and callers can position it directly.
PlayerClanIconController* BuildPlayerClanIcon(engine::GameObject* parent, bool useBigIcon) {
    PredefinedIconView* view = BuildPredefinedIconView(parent, useBigIcon);
    view->GetGameObject()->SetName("ClanIcon");
    return view->GetGameObject()->AddComponent<PlayerClanIconController>();
}

// Icon and gear lie on top of each other, each under its own canvas group, so they can be faded
// separately; the gear starts at alpha 0. gearTransform is the inner 96 by 96 image, so moving or
// turning it leaves the group's rect alone.
ProfileIconView* BuildProfileIconView(engine::GameObject* parent) {
    auto* rect = ui::CreateRect("ProfileIcon", ParentOr(parent), {128, 128});
    auto* icon = ui::CreateRect("Icon", rect, {128, 128});
    auto* iconGroup = icon->GetGameObject()->AddComponent<ui::CanvasGroup>();
    BuildPredefinedIconView(icon->GetGameObject(), true, {128, 128});
    auto* gear = ui::CreateRect("Gear", rect, {128, 128});
    auto* gearGroup = gear->GetGameObject()->AddComponent<ui::CanvasGroup>();
    gearGroup->alpha = 0;
    auto* gearImage = ui::CreateRect("GearImage", gear, {96, 96});
    SpriteImage(gearImage, kGearSprite)->raycastTarget = false;
    auto* view = rect->GetGameObject()->AddComponent<ProfileIconView>();
    view->iconGroup = iconGroup;
    view->gearGroup = gearGroup;
    view->gearTransform = gearImage;
    return view;
}

NoClanViewsContainer* BuildNoClanViews(engine::GameObject* parent) {
    auto* rect = ui::CreateRect("NoClanViews", ParentOr(parent), {900, 400});
    auto* views = rect->GetGameObject()->AddComponent<NoClanViewsContainer>();
    views->clanIcon = BuildPredefinedIconView(rect->GetGameObject());
    views->clanIcon->GetComponent<ui::RectTransform>()->SetAnchoredPosition({0, 110});
    views->clanName = Label(rect, "ClanName", {860, 50}, {0, 10}, 34);
    views->playerName = Label(rect, "PlayerName", {860, 44}, {0, -60}, 30);
    views->kickerName = Label(rect, "KickerName", {860, 44}, {0, -120}, 30);
    return views;
}

RequestClanViewsContainer* BuildRequestClanViews(engine::GameObject* parent) {
    auto* rect = ui::CreateRect("RequestClanViews", ParentOr(parent), {900, 600});
    auto view = ui::CreateScrollView("List", rect, {900, 600}, {900, 600});
    view.scroll->horizontal = false;
    auto* views = rect->GetGameObject()->AddComponent<RequestClanViewsContainer>();
    // Icon and name go into the scroll content, so they move with the pull. The loader goes on the
    // scroll view and the pull component on the root.
    views->clanIcon = BuildPlayerClanIcon(view.content->GetGameObject());
    views->clanIcon->GetComponent<ui::RectTransform>()->SetAnchoredPosition({0, 150});
    views->clanName = Label(view.content, "ClanName", {860, 50}, {0, 40}, 34);
    AddCirclePullToRefreshLoader(view.scroll);
    views->pullToRefresh = AddPullToRefresh(rect->GetGameObject());
    // Connects the pull on the root to the list, which is a child object and not the root itself.
    views->pullToRefresh->SetScroll(view.scroll);
    return views;
}

// Differs from the search picker below in the component type, the object name and the default for
// needAnyCountry: false here, true there.
CountrySelector* BuildCountrySelector(engine::GameObject* parent, bool needAnyCountry) {
    return BuildSelector<CountrySelector>(parent, "CountrySelector", needAnyCountry);
}

SearchCountrySelector* BuildSearchCountrySelector(engine::GameObject* parent, bool needAnyCountry) {
    return BuildSelector<SearchCountrySelector>(parent, "SearchCountrySelector", needAnyCountry);
}

}  // namespace Clans::UI::WidgetTemplates
