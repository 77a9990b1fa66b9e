#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "clans/core/config/IconContainers.h"
#include "clans/widgets/CommonViews.h"
#include "foundation/core/Delegates.h"
#include "platform/engine/Component.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/ScreenPlane.h"

namespace Clans {
class PlayerProfileCache;
}

namespace Clans::UI {

// Menu model: an ordered list of items, each with the action to run when it is chosen.
class MenuItem {
public:
    explicit MenuItem(Block<> onSelect) : onSelect(std::move(onSelect)) {}
    virtual ~MenuItem() = default;
    Block<> onSelect;
};

// The look of one icon-and-text row: sprite, localisation key and text colour.
class MenuItemPreferences {
public:
    ui::SpritePtr icon;
    std::string text;
    engine::Color textColor = engine::Color::Black();

    const ui::SpritePtr& Icon() const { return icon; }
    const std::string& Text() const { return text; }
    engine::Color TextColor() const { return textColor; }
};

// The rows a menu builder can add.
class MenuBuilderPreferences {
public:
    static constexpr unsigned kTextColor = 0x1C1C3BFFu;
    static constexpr unsigned kKickColor = 0xC54343FFu;

    MenuItemPreferences profileMenuItemPreferences;
    MenuItemPreferences answerMenuItemPreferences;
    MenuItemPreferences promoteMenuItemPreferences;
    MenuItemPreferences demoteMenuItemPreferences;
    MenuItemPreferences kickMenuItemPreferences;

    const MenuItemPreferences& ProfileMenuItemPreferences() const { return profileMenuItemPreferences; }
    const MenuItemPreferences& AnswerMenuItemPreferences() const { return answerMenuItemPreferences; }
    const MenuItemPreferences& PromoteMenuItemPreferences() const { return promoteMenuItemPreferences; }
    const MenuItemPreferences& DemoteMenuItemPreferences() const { return demoteMenuItemPreferences; }
    const MenuItemPreferences& KickMenuItemPreferences() const { return kickMenuItemPreferences; }

    // The clans' rows: "clan_menu_*" icons of the "core" atlas, "CLANS_MENU_*" texts.
    static MenuBuilderPreferences Default();
};

class IconTextMenuItem : public MenuItem {
public:
    IconTextMenuItem(const MenuItemPreferences& preferences, Block<> onSelect)
        : MenuItem(std::move(onSelect)), icon(preferences.icon), text(preferences.text), textColor(preferences.textColor) {}
    ui::SpritePtr icon;
    std::string text;
    engine::Color textColor;
};

// The player header of a menu.
class ProfileMenuItem : public MenuItem {
public:
    ProfileMenuItem(std::string playerId, Block<> onSelect) : MenuItem(std::move(onSelect)), playerId(std::move(playerId)) {}
    std::string playerId;
};

class Menu {
public:
    using ItemPtr = std::shared_ptr<MenuItem>;
    Menu() = default;
    explicit Menu(std::vector<ItemPtr> items) : items(std::move(items)) {}
    const std::vector<ItemPtr>& Items() const { return items; }

    class Builder {
    public:
        explicit Builder(MenuBuilderPreferences preferences) : preferences(std::move(preferences)) {}
        // At most one player header, always first; with the default item also the profile row.
        Builder& AddPlayerMenuItem(const std::string& playerId, Block<> onSelect, bool withDefaultItem);
        Builder& AddProfileItem(Block<> onSelect) { return AddMenuItem(preferences.profileMenuItemPreferences, std::move(onSelect)); }
        Builder& AddAnswerItem(Block<> onSelect) { return AddMenuItem(preferences.answerMenuItemPreferences, std::move(onSelect)); }
        Builder& AddPromoteItem(Block<> onSelect) { return AddMenuItem(preferences.promoteMenuItemPreferences, std::move(onSelect)); }
        Builder& AddDemoteItem(Block<> onSelect) { return AddMenuItem(preferences.demoteMenuItemPreferences, std::move(onSelect)); }
        Builder& AddKickItem(Block<> onSelect) { return AddMenuItem(preferences.kickMenuItemPreferences, std::move(onSelect)); }
        Builder& AddMenuItem(const MenuItemPreferences& itemPrefs, Block<> onSelect);
        void Reset() { items.clear(); }
        // A menu over a copy of the list: later changes to the builder do not touch it.
        std::shared_ptr<Menu> Build() const { return std::make_shared<Menu>(std::vector<ItemPtr>(items.begin(), items.end())); }

    private:
        MenuBuilderPreferences preferences;
        std::list<ItemPtr> items;
    };

private:
    std::vector<ItemPtr> items;
};

class MenuController;

// Base of the item views. The empty press and release handlers take the press, so pressing an
// item does not reach the overlay and close the menu before the tap.
class MenuItemController : public engine::Component,
                           public ui::IPointerDownHandler,
                           public ui::IPointerUpHandler,
                           public ui::IPointerClickHandler {
public:
    engine::Ref<MenuController> menu;

    void OnPointerDown(ui::PointerEventData&) override {}
    void OnPointerUp(ui::PointerEventData&) override {}
    void OnPointerClick(ui::PointerEventData&) override { Tap(); }
    virtual void Tap();
    virtual std::shared_ptr<MenuItem> Item() const = 0;
    ui::RectTransform* RectTransform();

private:
    engine::Ref<ui::RectTransform> rectTransform;
};

class IconTextMenuItemController : public MenuItemController {
public:
    engine::Ref<ui::Image> iconImage;
    engine::Ref<ui::Text> text;

    const std::shared_ptr<IconTextMenuItem>& IconTextItem() const { return iconTextItem; }
    void SetIconTextItem(std::shared_ptr<IconTextMenuItem> item) {
        iconTextItem = std::move(item);
        UpdateView();
    }
    void UpdateView();
    std::shared_ptr<MenuItem> Item() const override { return iconTextItem; }

private:
    std::shared_ptr<IconTextMenuItem> iconTextItem;
};

class ProfileMenuItemController : public MenuItemController {
public:
    engine::Ref<PredefinedIconView> icon;
    engine::Ref<ui::Text> nicknameText;

    void Inject(PlayerProfileCache* cache, std::shared_ptr<const PredefinedIconsContainer> icons) {
        profileCache = cache;
        profileIcons = std::move(icons);
    }
    const std::shared_ptr<ProfileMenuItem>& ProfileItem() const { return profileItem; }
    void SetProfileItem(std::shared_ptr<ProfileMenuItem> item) {
        profileItem = std::move(item);
        UpdateView();
    }
    // The temporary name and no avatar unless the cache already holds a nickname (no request).
    void UpdateView();
    std::shared_ptr<MenuItem> Item() const override { return profileItem; }

private:
    PlayerProfileCache* profileCache = nullptr;
    std::shared_ptr<const PredefinedIconsContainer> profileIcons;
    std::shared_ptr<ProfileMenuItem> profileItem;
};

class ContextController;

// The popup panel: one player header view and reused icon-and-text rows.
class MenuController : public engine::Component {
public:
    engine::Ref<ui::RectTransform> itemsRoot;
    engine::Ref<ProfileMenuItemController> profileItem;
    engine::Ref<IconTextMenuItemController> iconTextItem;  // the row template (inactive)

    void Inject(PlayerProfileCache* cache, std::shared_ptr<const PredefinedIconsContainer> icons);
    const std::shared_ptr<Menu>& GetMenu() const { return menu; }
    void SetMenu(std::shared_ptr<Menu> value) {
        menu = std::move(value);
        UpdateViews();
    }
    void UpdateViews();
    void OnItemSelected(const std::shared_ptr<MenuItem>& menuItem);
    bool TryAddAsIconTextMenu(const std::shared_ptr<MenuItem>& inItem, int index);
    bool TryAddAsProfileMenu(const std::shared_ptr<MenuItem>& inItem);
    void RemoveIconTextItemsFromIndex(int index);
    const std::vector<engine::Ref<IconTextMenuItemController>>& Rows() const { return iconTextControllers; }
    ui::RectTransform* RectTransform();
    ContextController* Context() const { return context.Get(); }
    void SetContext(ContextController* value);

private:
    std::shared_ptr<Menu> menu;
    std::vector<engine::Ref<IconTextMenuItemController>> iconTextControllers;
    engine::Ref<ui::RectTransform> rectTransform;
    engine::Ref<ContextController> context;
};

// The full-screen overlay that shows a menu next to a tap, opening towards the screen's centre.
class ContextController : public engine::Component, public ui::IPointerDownHandler {
public:
    static constexpr float fadeTime = 0.2f;

    MenuBuilderPreferences preferences;
    engine::Ref<MenuController> menuController;

    const MenuBuilderPreferences& Preferences() const { return preferences; }
    void Inject(PlayerProfileCache* cache, std::shared_ptr<const PredefinedIconsContainer> icons);
    // Position in screen pixels, y up; an empty camera for an overlay canvas. Ignored while a
    // menu is shown.
    void ShowContextMenu(const std::shared_ptr<Menu>& menu, engine::Vector2 position, const ui::ScreenToWorld& camera = {});
    void Show();
    void Close();
    void Hide();
    bool IsShown() const { return menuController && menuController->GetMenu() != nullptr; }

    void OnPointerDown(ui::PointerEventData&) override { Close(); }
    void Awake() override;
    void OnDestroy() override;

private:
    void SetUp();

    engine::Ref<ui::CanvasGroup> canvasGroup;
    int fadeTween = -1;
};

}  // namespace Clans::UI

namespace Clans::UI::WidgetTemplates {

inline constexpr const char* kContextMenuSprite = "clan_menu_bg";

// The full-screen overlay with its popup: a player header and a row template for five rows.
ContextController* BuildContextMenu(engine::GameObject* parent);

}  // namespace Clans::UI::WidgetTemplates
