/*
 * Drives small independent widgets: a collapsible panel, views that follow a toggle, flag and icon
 * images, and a looping icon animation. Their listeners hold a Ref to the widget and test it
 * first, because the button, toggle or clan that calls them may outlive it. For the clan icon, a
 * clan change or update reaches PlayerClanIconController, which passes the icon to the
 * PredefinedIconView on the same object, and that view picks the sprite.
 */
#include "clans/widgets/CommonViews.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/tween/Tween.h"

namespace Clans::UI {

namespace {
engine::GameObject* ObjectOf(const engine::Component* c) { return c != nullptr ? c->GetGameObject() : nullptr; }
}  // namespace

// ---- RollableItem ----

ui::RectTransform* RollableItem::OwnRect() {
    if (!rectTransform) rectTransform = GetComponent<ui::RectTransform>();
    return rectTransform.Get();
}

void RollableItem::Awake() {
    if (ui::RectTransform* c = content.Get()) contentLayoutGroup = c->GetComponent<ui::LayoutGroup>();
    engine::Ref<RollableItem> self(this);
    if (ui::Button* down = rolldownButton.Get()) {
        down->onClick.AddListener([self] {
            if (!self) return;
            // The flag is set directly, past SetRollup's equality check, so a tap replays the
            // animation even in the same state.
            self->isRollup = false;
            self->Rolldown();
        });
    }
    if (ui::Button* up = rollupButton.Get()) {
        up->onClick.AddListener([self] {
            if (!self) return;
            self->isRollup = true;
            self->Rollup();
        });
    }
}

void RollableItem::Rolldown() {
    CancelTweenAnimations();
    engine::Ref<ui::Button> button = rolldownButton;
    tween::FadeAlpha(rolldownCanvas.Get(), 0, 0.1f).OnComplete([button] {
        if (button) button->GetGameObject()->SetActive(false);
    });
    float height = 0;
    if (ui::LayoutGroup* group = contentLayoutGroup.Get()) {
        // Measuring now, rather than waiting for a layout pass, gives the height of the current
        // content. Width goes first because heights, such as that of wrapped text, can depend on
        // it. Without a layout group the target height stays 0.
        group->CalculateLayoutInputHorizontal();
        group->CalculateLayoutInputVertical();
        height = group->PreferredHeight();
    }
    ui::RectTransform* own = OwnRect();
    tween::MinSize(layoutElement.Get(), {own != nullptr ? own->SizeDelta().x : 0.0f, height}, 0.3f)
        .SetEase(tween::Ease::OutQuad);
}

void RollableItem::Rollup() {
    // Cancelling first keeps a hide pending from Rolldown from switching off the button that is
    // shown next.
    CancelTweenAnimations();
    if (ui::Button* button = rolldownButton.Get()) button->GetGameObject()->SetActive(true);
    // The button starts to appear halfway through the 0.3 s collapse and is opaque at 0.45 s.
    tween::FadeAlpha(rolldownCanvas.Get(), 1, 0.3f).SetDelay(0.15f).SetEase(tween::Ease::OutQuad);
    ui::RectTransform* own = OwnRect();
    tween::MinSize(layoutElement.Get(), {own != nullptr ? own->SizeDelta().x : 0.0f, unrolledHeight}, 0.3f)
        .SetEase(tween::Ease::OutQuad);
}

void RollableItem::CancelTweenAnimations() {
    tween::CancelAll(ObjectOf(layoutElement.Get()));
    tween::CancelAll(ObjectOf(rolldownCanvas.Get()));
}

void RollableItem::SetRollup(bool value, bool force) {
    // A new panel counts as rolled up, so SetRollup(true, false) does nothing on it; force applies
    // the height anyway, or measures changed content again.
    if (value == isRollup && !force) return;
    isRollup = value;
    if (value) Rollup();
    else Rolldown();
}

void RollableItem::OnDisable() { CancelTweenAnimations(); }

// ---- Toggled views ----

void ToggledItem::Awake() {
    ui::Toggle* t = toggle.Get();
    if (t == nullptr) return;
    engine::Ref<ToggledItem> self(this);
    // Runs on changes of value; Awake does not apply the toggle's present state to the item.
    t->onValueChanged.AddListener([self](bool on) {
        if (self && self->item) self->item->SetActive(on != self->isInverse);
    });
}

void ToggledLabel::Awake() {
    ui::Toggle* t = toggle.Get();
    if (t == nullptr) return;
    engine::Ref<ToggledLabel> self(this);
    t->onValueChanged.AddListener([self](bool on) {
        if (self && self->textLabel) self->textLabel->SetColor(on ? self->activeColor : self->inactiveColor);
    });
}

void ToggledObjectsGroup::Awake() {
    ui::Toggle* t = toggle.Get();
    if (t == nullptr) return;
    engine::Ref<ToggledObjectsGroup> self(this);
    t->onValueChanged.AddListener([self](bool on) {
        if (!self) return;
        for (const auto& object : self->toggledObjects)
            if (object) object->SetActive(on);
    });
}

// ---- Flags ----

ui::SpritePtr FlagView::Sprite() const { return image ? image->GetSprite() : nullptr; }

void FlagView::SetSprite(ui::SpritePtr sprite) {
    ui::Image* i = image.Get();
    if (i == nullptr) return;
    // Tested before the move below, which leaves sprite empty.
    i->SetEnabled(sprite != nullptr);
    i->SetSprite(std::move(sprite));
}

ui::SpritePtr CountryTopView::FlagSprite() const { return image ? image->GetSprite() : nullptr; }

void CountryTopView::SetFlagSprite(ui::SpritePtr sprite) {
    if (ui::Image* i = image.Get()) i->SetSprite(std::move(sprite));
}

void CountryTopView::SetView(ui::SpritePtr sprite, const std::optional<std::string>& name) {
    SetFlagSprite(std::move(sprite));
    if (name)
        if (ui::Text* t = nameCountry.Get()) t->SetText(*name);
}

// ---- PredefinedIconView ----

ui::Image* PredefinedIconView::Image() {
    if (!m_image) m_image = GetComponent<ui::Image>();
    return m_image.Get();
}

Color PredefinedIconView::GetColor() {
    ui::Image* i = Image();
    return i != nullptr ? i->GetColor() : Color::White();
}

void PredefinedIconView::SetColor(Color value) {
    if (ui::Image* i = Image()) i->SetColor(value);
}

void PredefinedIconView::SetIcon(const std::shared_ptr<Icon>& icon, const PredefinedIconsContainer* container) {
    if (disposed) return;
    ui::Image* i = Image();
    if (i == nullptr) return;
    // The cast of a null icon is null too, so ClearIcon and icons of another kind take the same
    // branch and turn the image off.
    const auto* predefined = dynamic_cast<const PredefinedIcon*>(icon.get());
    if (predefined == nullptr || container == nullptr) {
        i->SetEnabled(false);
        return;
    }
    const SpritePack& pack = container->GetIconByIndexOrDefault(predefined->Id());
    ui::SpritePtr sprite = useBigIcon ? pack.bigIcon : pack.smallIcon;
    // A pack without its picture shows nothing rather than a blank square.
    i->SetEnabled(sprite != nullptr);
    i->SetSprite(std::move(sprite));
}

// ---- PlayerClanIconController ----

void PlayerClanIconController::Inject(std::shared_ptr<IPlayerClanState> coreValue,
                                      std::shared_ptr<const PredefinedIconsContainer> iconsValue) {
    core = std::move(coreValue);
    icons = std::move(iconsValue);
    // Before Start the values just wait, as iconView is not found yet; Start then calls Setup.
    if (started) Setup();
}

void PlayerClanIconController::Start() {
    iconView = GetComponent<PredefinedIconView>();
    started = true;
    if (core && icons) Setup();
}

void PlayerClanIconController::Setup() {
    // A second injection follows the new state only.
    Unsubscribe();
    if (!core) return;
    engine::Ref<PlayerClanIconController> self(this);
    clanChangedToken_ = core->AddOnClanChanged([self](std::shared_ptr<Clans::Clan> value) {
        if (self) self->OnClanChanged(value);
    });
    // The listener covers later changes, so the present clan is applied by hand.
    OnClanChanged(core->Clan());
}

void PlayerClanIconController::OnClanChanged(const std::shared_ptr<Clans::Clan>& value) {
    // The old clan's listener is removed while clan still points to it; otherwise its updates
    // would keep redrawing this icon.
    if (clan) clan->OnUpdated.Remove(clanUpdatedToken_);
    clanUpdatedToken_ = 0;
    clan = value;
    if (clan) {
        engine::Ref<PlayerClanIconController> self(this);
        clanUpdatedToken_ = clan->OnUpdated.Add([self] {
            if (self) self->UpdateView();
        });
    }
    UpdateView();
}

void PlayerClanIconController::UpdateView() {
    PredefinedIconView* view = iconView.Get();
    if (view == nullptr) return;
    if (clan) view->SetIcon(clan->Icon(), icons.get());
    else view->ClearIcon();
}

void PlayerClanIconController::Unsubscribe() {
    if (clan) clan->OnUpdated.Remove(clanUpdatedToken_);
    clanUpdatedToken_ = 0;
    clan = nullptr;
    if (core && clanChangedToken_ != 0) core->RemoveOnClanChanged(clanChangedToken_);
    clanChangedToken_ = 0;
}

void PlayerClanIconController::OnDestroy() { Unsubscribe(); }

// ---- ProfileIconView ----

void ProfileIconView::Start() {
    // A fade or turn longer than the pause would run into the next phase: with a pause of 0.3,
    // gearTime 0.4 becomes 0.3.
    gearTime = std::min(gearTime, pauseTime);
    switchTime = std::min(switchTime, pauseTime);
    started_ = true;
    Begin();
}

// The loop ends with the object; shown again, it starts over from the player's icon.
void ProfileIconView::OnEnable() {
    // The enabling that comes before Start is skipped, or two loops would run.
    if (started_) Begin();
}

// Stopping midway can leave the groups half faded, so each start goes back to a visible icon and a
// hidden gear before the first pause.
void ProfileIconView::Begin() {
    for (auto* group : {iconGroup.Get(), gearGroup.Get()}) tween::CancelAll(ObjectOf(group));
    tween::CancelAll(ObjectOf(gearTransform.Get()));
    if (ui::CanvasGroup* icon = iconGroup.Get()) icon->alpha = 1;
    if (ui::CanvasGroup* gear = gearGroup.Get()) gear->alpha = 0;
    StartRoutine(Loop());
}

engine::Routine ProfileIconView::Loop() {
    while (true) {
        // With the default pause, the icon and the gear get 2 s each, a 4 s cycle.
        co_await engine::WaitForSeconds(pauseTime);
        Phase(true);
        co_await engine::WaitForSeconds(pauseTime);
        Phase(false);
    }
}

void ProfileIconView::Phase(bool gear) {
    tween::FadeAlpha(iconGroup.Get(), gear ? 0.0f : 1.0f, switchTime);
    tween::FadeAlpha(gearGroup.Get(), gear ? 1.0f : 0.0f, switchTime);
    if (!gear) return;
    if (ui::RectTransform* g = gearTransform.Get()) {
        // The turn is relative, so without the reset each showing would begin 90 degrees further.
        g->GetGameObject()->SetLocalRotationZ(0);
        tween::RotateBy(g->GetGameObject(), 90, gearTime).SetEase(tween::Ease::OutBack);
    }
}

void ProfileIconView::OnDestroy() {
    // The list names its element type because the pointers differ and share only the Component
    // base.
    for (auto* c : std::initializer_list<const engine::Component*>{iconGroup.Get(), gearGroup.Get(), gearTransform.Get()})
        tween::CancelAll(ObjectOf(c));
}

}  // namespace Clans::UI
