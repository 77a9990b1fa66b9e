/*
 * Builds the object tree of the context menu and links its controllers. A full-screen overlay
 * carries the ContextController, and inside it a panel carries the MenuController with a player
 * header and an items area that holds one row template. References are set from the outside in:
 * the overlay gets the panel's controller, which gets the header, the items root and the template.
 * The player cache and the icons are not set here; they come later through
 * ContextController::Inject.
 */
#include "clans/widgets/ContextMenu.h"
#include "clans/widgets/ScreenHelpers.h"
#include "clans/widgets/WidgetTemplates.h"
#include "foundation/core/ColorUtils.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UiFactory.h"

namespace Clans::UI::WidgetTemplates {

namespace {

ui::Text* LeftLabel(ui::RectTransform* parent, const char* name, engine::Vector2 size, engine::Vector2 at, int fontSize) {
    ui::Text* label = BuildLabel(parent, name, "", size, at, fontSize, false);
    label->alignment = ui::TextAnchor::MiddleLeft;
    return label;
}

}  // namespace

ContextController* BuildContextMenu(engine::GameObject* parent) {
    auto* rect = ui::CreateStretchedRect("ContextMenu", parent);
    rect->GetGameObject()->AddComponent<ui::CanvasGroup>();
    ui::AddImage(rect, ColorUtils::FromHex(0x1F212833u));  // takes the presses outside the menu
    auto* overlay = rect->GetGameObject()->AddComponent<ContextController>();
    overlay->preferences = MenuBuilderPreferences::Default();

    // The panel is 120 + 5 * 96 + 20 = 620 high, the last 20 being a margin of 10 above the header
    // and 10 below the rows.
    constexpr float kWidth = 560, kHeader = 120, kRow = 96;
    auto* panelRect = ui::CreateRect("Menu", rect, {kWidth, kHeader + 5 * kRow + 20});
    panelRect->SetAnchors({0, 0}, {0, 0});
    ui::Image* background = ui::AddImage(panelRect);
    background->SetSprite(CoreSprite(kContextMenuSprite));
    background->type = ui::Image::Type::Sliced;
    auto* menu = panelRect->GetGameObject()->AddComponent<MenuController>();
    overlay->menuController = menu;

    auto* headerRect = ui::CreateTopStrip("Profile", panelRect, 10, kHeader);
    auto* header = headerRect->GetGameObject()->AddComponent<ProfileMenuItemController>();
    // Zero alpha keeps the image invisible, yet it gives the header an area that takes presses.
    ui::AddImage(headerRect, ColorUtils::FromHex(0xFFFFFF00u));
    header->icon = WidgetTemplates::BuildPredefinedIconView(headerRect->GetGameObject(), false, {90, 90});
    header->icon->GetComponent<ui::RectTransform>()->SetAnchoredPosition({-kWidth / 2 + 70, 0});
    // The 400 wide box centred at 50 starts at -150, just right of the icon, which ends at -210 +
    // 45 = -165.
    header->nicknameText = LeftLabel(headerRect, "Nickname", {kWidth - 160, 70}, {50, 0}, 38);
    header->nicknameText->SetColor(ColorUtils::FromHex(MenuBuilderPreferences::kTextColor));
    menu->profileItem = header;

    auto* items = ui::CreateStretchedRect("Items", panelRect->GetGameObject(), 0, 0, kHeader + 10, 10);
    auto* layout = items->GetGameObject()->AddComponent<ui::VerticalLayoutGroup>();
    // Rows keep their own height of 96, so a short menu stacks them instead of spreading them over
    // the area.
    layout->childControlHeight = false;
    layout->childForceExpandHeight = false;
    menu->itemsRoot = items;

    auto* rowRect = ui::CreateRect("Row", items, {kWidth, kRow});
    auto* row = rowRect->GetGameObject()->AddComponent<IconTextMenuItemController>();
    ui::AddImage(rowRect, ColorUtils::FromHex(0xFFFFFF00u));
    auto* icon = ui::CreateRect("Icon", rowRect, {64, 64}, {-kWidth / 2 + 70, 0});
    row->iconImage = ui::AddImage(icon);
    // Presses on the icon go to the row's own image.
    row->iconImage->raycastTarget = false;
    row->text = LeftLabel(rowRect, "Text", {kWidth - 160, 70}, {50, 0}, 36);
    rowRect->GetGameObject()->SetActive(false);
    menu->iconTextItem = row;
    return overlay;
}

}  // namespace Clans::UI::WidgetTemplates
