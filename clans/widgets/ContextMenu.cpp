/*
 * Builds context menus from items and shows them on a fading overlay. ShowContextMenu hands the
 * menu to the panel, places it by the given screen point and fades the overlay in; UpdateViews
 * turns the items into row views and at most one header. A tap travels back from the item's
 * controller to MenuController::OnItemSelected, which closes the overlay and runs the item's
 * action. The menu held by the panel marks the overlay as taken: another ShowContextMenu is
 * ignored until Close clears it, which happens before the fade-out ends.
 */
#include "clans/widgets/ContextMenu.h"

#include "clans/core/config/ClansLocalization.h"
#include "clans/core/model/PlayerProfiles.h"
#include "clans/core/model/ValidateHelper.h"
#include "clans/widgets/ScreenHelpers.h"
#include "foundation/core/ColorUtils.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "platform/tween/Tween.h"

namespace Clans::UI {

namespace {
MenuItemPreferences Row(const char* icon, const char* text, unsigned colour) {
    MenuItemPreferences row;
    row.icon = WidgetTemplates::CoreSprite(icon);
    // This is a localization key; the row's controller looks it up when it updates its view.
    row.text = text;
    row.textColor = ColorUtils::FromHex(colour);
    return row;
}
}  // namespace

MenuBuilderPreferences MenuBuilderPreferences::Default() {
    MenuBuilderPreferences preferences;
    preferences.profileMenuItemPreferences = Row("clan_menu_profile", "CLANS_MENU_PROFILE", kTextColor);
    preferences.answerMenuItemPreferences = Row("clan_menu_answer", "CLANS_MENU_ANSWER", kTextColor);
    preferences.promoteMenuItemPreferences = Row("clan_menu_promote", "CLANS_MENU_PROMOTE", kTextColor);
    preferences.demoteMenuItemPreferences = Row("clan_menu_demote", "CLANS_MENU_DEMOTE", kTextColor);
    preferences.kickMenuItemPreferences = Row("clan_menu_kick", "CLANS_MENU_KICK", kKickColor);
    return preferences;
}

Menu::Builder& Menu::Builder::AddPlayerMenuItem(const std::string& playerId, Block<> onSelect, bool withDefaultItem) {
    // This method puts the player header at the front, so looking there is enough to replace an
    // earlier one instead of adding a second.
    if (!items.empty() && dynamic_cast<ProfileMenuItem*>(items.front().get()) != nullptr) items.pop_front();
    // The action is copied here because the default row below takes the original.
    items.push_front(std::make_shared<ProfileMenuItem>(playerId, onSelect));
    if (withDefaultItem) AddProfileItem(std::move(onSelect));
    return *this;
}

Menu::Builder& Menu::Builder::AddMenuItem(const MenuItemPreferences& itemPrefs, Block<> onSelect) {
    items.push_back(std::make_shared<IconTextMenuItem>(itemPrefs, std::move(onSelect)));
    return *this;
}

void MenuItemController::Tap() {
    // Rows get their menu when they are created, the header in Inject; before that a tap does
    // nothing.
    if (auto* owner = menu.Get()) owner->OnItemSelected(Item());
}

ui::RectTransform* MenuItemController::RectTransform() {
    if (!rectTransform) rectTransform = GetComponent<ui::RectTransform>();
    return rectTransform.Get();
}

void IconTextMenuItemController::UpdateView() {
    if (!iconTextItem) return;
    if (auto* image = iconImage.Get()) image->SetSprite(iconTextItem->icon);
    if (auto* label = text.Get()) {
        label->SetText(ClansLocalization::Get(iconTextItem->text, Modificator::DontModify));
        label->SetColor(iconTextItem->textColor);
    }
}

void ProfileMenuItemController::UpdateView() {
    if (!profileItem) return;
    auto* label = nicknameText.Get();
    auto* view = icon.Get();
    // The temporary nick and hidden icon come first, and stay if no profile is cached or its
    // nickname is empty. The header view is reused, so the previous player's icon has to go.
    if (label != nullptr) label->SetText(ValidateHelper::PlayerIdToTempNick(profileItem->playerId));
    if (view != nullptr) {
        view->ClearIcon();
        view->GetGameObject()->SetActive(false);
    }
    IPlayerProfile* profile = profileCache != nullptr ? profileCache->GetCachedPlayer(profileItem->playerId) : nullptr;
    if (profile == nullptr) return;
    const std::string nickname = profile->Nickname();
    if (nickname.empty()) return;
    if (label != nullptr) label->SetText(nickname);
    if (view != nullptr) {
        view->SetIcon(profile->Icon(), profileIcons.get());
        view->GetGameObject()->SetActive(true);
    }
}

void MenuController::Inject(PlayerProfileCache* cache, std::shared_ptr<const PredefinedIconsContainer> icons) {
    if (auto* header = profileItem.Get()) {
        header->menu = this;
        header->Inject(cache, std::move(icons));
    }
}

ui::RectTransform* MenuController::RectTransform() {
    if (!rectTransform) rectTransform = GetComponent<ui::RectTransform>();
    return rectTransform.Get();
}

void MenuController::SetContext(ContextController* value) { context = value; }

void MenuController::UpdateViews() {
    if (!menu) return;
    // Hidden first, so that a menu without a player does not show the last menu's header.
    if (auto* header = profileItem.Get()) header->GetGameObject()->SetActive(false);
    // Counts rows, not items. For a header and two rows it ends at 2, and a third row view left
    // from a longer menu is destroyed below.
    int index = 0;
    for (const auto& item : menu->Items()) {
        if (TryAddAsIconTextMenu(item, index)) {
            ++index;
        } else {
            TryAddAsProfileMenu(item);
        }
    }
    RemoveIconTextItemsFromIndex(index);
}

bool MenuController::TryAddAsIconTextMenu(const std::shared_ptr<MenuItem>& inItem, int index) {
    auto row = std::dynamic_pointer_cast<IconTextMenuItem>(inItem);
    if (!row) return false;
    IconTextMenuItemController* view = nullptr;
    // Views from earlier menus are reused by position. A missing or destroyed one is replaced by a
    // new copy of the template.
    if (index < static_cast<int>(iconTextControllers.size())) view = iconTextControllers[index].Get();
    if (view == nullptr) {
        auto* rowTemplate = iconTextItem.Get();
        auto* parent = itemsRoot ? itemsRoot->GetGameObject() : GetGameObject();
        if (rowTemplate == nullptr) return true;  // no row template: the row takes its place unseen
        engine::GameObject* copy = engine::Instantiate(rowTemplate->GetGameObject(), parent);
        copy->SetActive(true);
        view = copy->GetComponent<IconTextMenuItemController>();
        view->menu = this;
        if (index < static_cast<int>(iconTextControllers.size())) {
            iconTextControllers[index] = view;
        } else {
            iconTextControllers.emplace_back(view);
        }
    }
    view->SetIconTextItem(row);
    return true;
}

bool MenuController::TryAddAsProfileMenu(const std::shared_ptr<MenuItem>& inItem) {
    auto header = std::dynamic_pointer_cast<ProfileMenuItem>(inItem);
    auto* view = profileItem.Get();
    if (!header || view == nullptr) return false;
    view->SetProfileItem(header);
    view->GetGameObject()->SetActive(true);
    return true;
}

void MenuController::RemoveIconTextItemsFromIndex(int index) {
    if (index < 0) index = 0;
    while (static_cast<int>(iconTextControllers.size()) > index) {
        if (auto* row = iconTextControllers.back().Get()) engine::Destroy(row->GetGameObject());
        iconTextControllers.pop_back();
    }
}

void MenuController::OnItemSelected(const std::shared_ptr<MenuItem>& menuItem) {
    if (!menuItem) return;
    // Close first: the action may open another menu.
    Block<> action = menuItem->onSelect;
    // Close clears the panel's menu; while one is held, ShowContextMenu would refuse a menu opened
    // by the action. The action is a copy, so it does not depend on the item surviving the close.
    if (auto* overlay = context.Get()) overlay->Close();
    DelegateUtils::SafeInvoke(action);
}

void ContextController::SetUp() {
    // Called from several entry points, since the overlay can be used while inactive, before its
    // Awake. Repeating it changes nothing.
    if (!canvasGroup) canvasGroup = GetComponent<ui::CanvasGroup>();
    // The panel may be set after the overlay woke (a template built in code).
    if (auto* panel = menuController.Get(); panel != nullptr && panel->Context() != this) panel->SetContext(this);
}

void ContextController::Awake() {
    SetUp();
    // Activating the overlay in Show runs Awake inside SetActive; going on would hide the menu
    // just being opened.
    if (IsShown()) return;  // woken by its first Show
    if (auto* group = canvasGroup.Get()) group->alpha = 0;
    GetGameObject()->SetActive(false);
}

void ContextController::OnDestroy() {
    tween::CancelAll(GetGameObject());
    fadeTween = -1;
}

void ContextController::Inject(PlayerProfileCache* cache, std::shared_ptr<const PredefinedIconsContainer> icons) {
    SetUp();
    if (auto* panel = menuController.Get()) panel->Inject(cache, std::move(icons));
}

void ContextController::ShowContextMenu(const std::shared_ptr<Menu>& menu, engine::Vector2 position,
                                        const ui::ScreenToWorld& camera) {
    SetUp();
    auto* panel = menuController.Get();
    if (!menu || panel == nullptr || panel->GetMenu() != nullptr) return;
    panel->SetMenu(menu);
    if (auto* rect = panel->RectTransform()) {
        const float halfWidth = static_cast<float>(engine::Screen::Width()) / 2;
        const float halfHeight = static_cast<float>(engine::Screen::Height()) / 2;
        // The panel opens towards the screen's centre: on a 1000x800 screen, a point at (900, 100)
        // gives the pivot (1, 0), so the panel lies to the left of the point.
        rect->SetPivot({position.x < halfWidth ? 0.0f : 1.0f, position.y < halfHeight ? 0.0f : 1.0f});
        engine::Vector2 world;
        // The pivot is set before the position because it is the point of the panel that lands
        // there. If the projection fails, no new position is set.
        if (ui::ScreenPointToRectPlane(rect, position, camera, world)) rect->SetWorldPosition(world);
    }
    Show();
}

void ContextController::Show() {
    SetUp();
    // A fade-out still running would deactivate the overlay under the new menu.
    if (fadeTween != -1) tween::Cancel(fadeTween);
    tween::CancelAll(GetGameObject());
    GetGameObject()->SetActive(true);
    auto* group = canvasGroup.Get();
    if (group == nullptr) return;
    group->interactable = true;
    group->blocksRaycasts = true;
    // The fade starts from the current alpha, so a menu opened during a fade-out brightens from
    // where it was.
    fadeTween = tween::FadeAlpha(group, 1, fadeTime).BindTo(GetGameObject()).Id();
}

void ContextController::Close() {
    if (auto* panel = menuController.Get()) {
        // The views keep their content; UpdateViews does nothing without a menu.
        panel->SetMenu(nullptr);
    }
    Hide();
}

void ContextController::Hide() {
    SetUp();
    if (fadeTween != -1) tween::Cancel(fadeTween);
    auto* group = canvasGroup.Get();
    if (group == nullptr) {
        GetGameObject()->SetActive(false);
        return;
    }
    group->interactable = false;
    group->blocksRaycasts = false;
    const engine::Ref<ContextController> self(this);
    fadeTween = tween::FadeAlpha(group, 0, fadeTime)
                    .BindTo(GetGameObject())
                    .OnComplete(engine::Guarded(self, [this] {
                        // The value -1 means no fade is running; a later Show or Hide then has no
                        // finished id to cancel.
                        fadeTween = -1;
                        GetGameObject()->SetActive(false);
                    }))
                    .Id();
}

}  // namespace Clans::UI
