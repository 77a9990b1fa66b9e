/*
 * Restyles a storage window that is already built: it adds the title, close button and icons, and
 * moves, sizes and recolours the texts, bars and buttons that the storage classes hold.
 * DressStorageWindow takes the window first and then the pieces, skipping those whose pointer is
 * null. ObjectOf, RectOf, Text and Face accept null, so a piece that lacks a text or button is
 * dressed as far as it goes. The dressing adds objects, so it is meant to run once per window, and
 * before rows are copied from the row template.
 */
#include "game/world/screens/StorageScreen.h"

#include <cstdlib>
#include <string_view>

#include "foundation/core/ColorUtils.h"
#include "game/core/storage/SaleAllStorageAlert.h"
#include "game/core/storage/StorageBrillUnit.h"
#include "game/core/storage/StorageController.h"
#include "game/core/storage/StorageUnit.h"
#include "game/core/storage/WildFarmStorage.h"
#include "game/world/screens/ScreenArt.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UiFactory.h"

namespace Korvel::Delvmar {

namespace {

using engine::Vector2;
using namespace ScreenArt;

engine::GameObject* ObjectOf(const engine::Component* component) {
    return component != nullptr ? component->GetGameObject() : nullptr;
}

ui::RectTransform* RectOf(engine::GameObject* object) {
    return object != nullptr ? object->GetComponent<ui::RectTransform>() : nullptr;
}

void Text(ui::Text* text, Vector2 size, Vector2 at, int fontSize, ui::TextAnchor anchor = ui::TextAnchor::MiddleCenter) {
    if (text == nullptr) return;
    Place(text->GetGameObject(), size, at);
    text->fontSize = fontSize;
    text->alignment = anchor;
}

// A button's face and its caption's size; the caption is the button's "Caption" child when it has one.
void Face(ui::Button* button, const char* face, int fontSize = 36) {
    engine::GameObject* object = ObjectOf(button);
    if (object == nullptr) return;
    // Dress also sets the tint back to white, so the face shows in the sprite's own colours.
    Dress(object, face);
    if (auto* caption = object->FindChild("Caption"))
        if (auto* text = caption->GetComponent<ui::Text>()) {
            text->fontSize = fontSize;
            // The same lift of 4 that MakeButton gives its label, so restyled and new buttons
            // match.
            caption->GetComponent<ui::RectTransform>()->SetAnchoredPosition({0, 4});
        }
}

// The header at position 0 of the rows: the fill with its icon and bar, the money with its icon.
void DressHeader(StorageController& storage) {
    // The header has no field of its own: it is found as the parent of the fill text, so moving
    // that text elsewhere would dress the wrong object.
    engine::GameObject* header = storage.spaceText ? storage.spaceText->GetGameObject()->Parent() : nullptr;
    auto* rect = RectOf(header);
    if (rect == nullptr) return;
    Dress(header, "screen_card");
    Picture(rect, "SpaceIcon", "icon_storage", {70, 70}, {-430, 42});
    Text(storage.spaceText.Get(), {150, 60}, {-310, 42}, 40, ui::TextAnchor::MiddleLeft);
    if (auto* bar = storage.storageProgress.Get()) {
        Place(bar->GetGameObject(), {640, 36}, {110, 42});
        DressBar(bar);
    }
    Picture(rect, "MoneyIcon", "icon_money", {70, 70}, {-430, -46});
    Text(storage.goldTextInStorage.Get(), {500, 60}, {-130, -46}, 44, ui::TextAnchor::MiddleLeft);
}

// The row template, before any row is copied from it.
void DressRow(StorageUnit& unit) {
    engine::GameObject* row = unit.GetGameObject();
    auto* rect = RectOf(row);
    Dress(row, "screen_card");
    Place(unit.resImage ? unit.resImage->GetGameObject() : nullptr, {130, 130}, {-405, 0});
    Text(unit.resName.Get(), {400, 56}, {-120, 46}, 40, ui::TextAnchor::MiddleLeft);
    Text(unit.resCount.Get(), {400, 46}, {-120, -4}, 32, ui::TextAnchor::MiddleLeft);
    if (auto* bar = unit.resCountProgress.Get()) {
        Place(bar->GetGameObject(), {400, 28}, {-120, -52});
        DressBar(bar);
    }
    // Picture appends the coin as the last child, which would draw it over the row's other parts;
    // index 1 sends it back near the bottom.
    Picture(rect, "PriceCoin", "icon_money", {50, 50}, {125, 0})->GetGameObject()->SetSiblingIndex(1);
    Text(unit.saleResPrice.Get(), {160, 60}, {235, 0}, 38, ui::TextAnchor::MiddleLeft);
    if (auto* sale = unit.saleResButton.Get()) {
        Place(sale->GetGameObject(), {170, 96}, {380, 0});
        Face(sale, kGreen);
    }
    if (auto* separator = unit.separator.Get()) Dress(separator, "screen_progress_track");

    // The lock overlay hides the amount, price and sale button; the icon and the name stay above it,
    // so the player sees what the study unlocks. Its study button is the gold one.
    Dress(unit.blockState.Get(), "screen_card", ColorUtils::FromHex(0x4A3628FFu));
    // Later siblings are drawn on top. Moving the picture, the name and the lock to the last index
    // in this order leaves the lock uppermost, over the picture's lower right corner.
    for (engine::GameObject* above : {ObjectOf(unit.resImage.Get()), ObjectOf(unit.resName.Get()), unit.iconBlockState.Get()})
        if (above != nullptr) above->SetSiblingIndex(row->Children().size() - 1);
    if (auto* lock = unit.iconBlockState.Get()) {
        // Dress sets the image to Sliced, which would stretch the middle of a small icon, so the
        // type goes back to Simple. The same holds for the coin below.
        Dress(lock, "btn_clans_locked")->type = ui::Image::Type::Simple;
        Place(lock, {64, 64}, {-355, -45});
    }
    if (auto* overlay = RectOf(unit.blockState.Get())) Picture(overlay, "PriceCoin", "icon_money", {44, 44}, {-298, -20});
    Text(unit.saleResPriceBlock.Get(), {300, 50}, {-118, -20}, 32, ui::TextAnchor::MiddleLeft);
    Text(unit.unlockLabelText.Get(), {420, 50}, {250, 58}, 28);
    if (auto* study = unit.unlockButton.Get()) {
        Place(study->GetGameObject(), {320, 96}, {250, -22});
        Dress(study->GetGameObject(), kGold);
    }
    // The coin spans x -135 to -85 and the price's box starts at 30 - 115 = -85, so they meet
    // without overlapping.
    Text(unit.unlockResPrice.Get(), {230, 80}, {30, 4}, 32);
    if (auto* coin = unit.coin.Get()) {
        Dress(coin, "icon_money")->type = ui::Image::Type::Simple;
        Place(coin, {50, 50}, {-110, 4});
    }
}

// The x2 offer: its cell under the rows (the plain total, then the doubled one in gold) and its
// pop-up over everything.
void DressSaleAll(SaleAllStorageAlert& saleAll) {
    if (auto* cell = saleAll.cellInStorage.Get()) {
        Dress(cell, "screen_card");
        // The cell reaches from y -765 to -615, just under the rows' view, which ends at 10 - 620
        // = -610.
        Place(cell, {1000, 150}, {0, -690});
        auto* rect = RectOf(cell);
        Picture(rect, "Coin", "icon_money", {50, 50}, {-420, 0});
        Picture(rect, "CoinX2", "icon_money", {56, 56}, {-150, 0});
    }
    Text(saleAll.priceTextInStor.Get(), {220, 60}, {-280, 0}, 38, ui::TextAnchor::MiddleLeft);
    Text(saleAll.priceX2TextInStor.Get(), {220, 60}, {-10, 0}, 46, ui::TextAnchor::MiddleLeft);
    if (auto* x2 = saleAll.priceX2TextInStor.Get()) x2->SetColor(ColorUtils::FromHex(0xFFD24AFFu));
    if (auto* sale = saleAll.saleAllStorageInStor.Get()) Place(sale->GetGameObject(), {260, 106}, {340, 0});
    Face(saleAll.saleAllStorageInStor.Get(), kPurple, 32);
    Dress(saleAll.alert.Get(), "panel_bg");
    Face(saleAll.saleAllStorageInAlert.Get(), kPurple, 40);
}

// The gem slot: the gem and its plain price, each sale's price above its button.
void DressGemSlot(StorageBrillUnit& gem) {
    if (auto* slot = gem.elementInStor.Get()) {
        Dress(slot, "screen_card");
        // The slot is 170 high around y -860, so it spans -945 to -775 and leaves 10 free below
        // the x2 cell.
        Place(slot, {1000, 170}, {0, -860});
        auto* rect = RectOf(slot);
        Picture(rect, "Gem", "gem", {120, 120}, {-410, 0});
        Picture(rect, "Coin", "icon_money", {50, 50}, {-315, 0});
    }
    Text(gem.usualPrice.Get(), {200, 60}, {-180, 0}, 40, ui::TextAnchor::MiddleLeft);
    Text(gem.usualPrice2.Get(), {220, 44}, {90, 46}, 30);
    Text(gem.advertisePrice.Get(), {240, 44}, {350, 46}, 30);
    // The buttons sit 68 below their prices and share their x, so a price reads as belonging to
    // its button.
    if (auto* sale = gem.usualSaleBtn.Get()) Place(sale->GetGameObject(), {220, 90}, {90, -22});
    if (auto* sale = gem.advertiseSaleBtn.Get()) Place(sale->GetGameObject(), {240, 90}, {350, -22});
    Face(gem.usualSaleBtn.Get(), kGreen, 32);
    Face(gem.advertiseSaleBtn.Get(), kPurple, 26);
}

// The rows scroll in a masked view between the title and the x2 offer: a deep mine knows more
// kinds than the screen holds.
void ScrollRows(ui::RectTransform* window, StorageController& storage) {
    auto* rows = storage.boxForRes ? storage.boxForRes->GetComponent<ui::RectTransform>() : nullptr;
    // Without the rows' box the window keeps its unscrolled layout.
    if (rows == nullptr) return;
    auto view = ui::CreateScrollView("RowsView", window, {1000, 1240}, {1000, 0});
    view.scroll->GetComponent<ui::RectTransform>()->SetAnchoredPosition({0, 10});
    view.scroll->horizontal = false;
    view.scroll->movementType = ui::ScrollRect::MovementType::Clamped;
    // The rows' own rectangle is the scrolled content, sized to the rows by its fitter.
    engine::DestroyImmediate(view.content->GetGameObject());
    // The view's own content is gone, so the rows' box takes its place in the viewport; the scroll
    // is pointed at it at the end.
    rows->GetGameObject()->SetParent(view.viewport->GetGameObject(), false);
    // Anchor and pivot at the top centre make the box grow downwards as rows are added, so the
    // first row stays at the top edge.
    rows->SetAnchors({0.5f, 1}, {0.5f, 1});
    rows->SetPivot({0.5f, 1});
    rows->SetAnchoredPosition({0, 0});
    // The fitter gives the box the height its rows ask for; once that exceeds the view's 1240
    // there is something to scroll.
    rows->GetGameObject()->AddComponent<ui::ContentSizeFitter>()->verticalFit = ui::ContentSizeFitter::FitMode::PreferredSize;
    view.scroll->content = rows;
}

void DressHaul(WildFarmStorage& haul) {
    Dress(haul.wildFarmResultAlert.Get(), "panel_bg");
    Face(haul.saleAllButton.Get(), kGreen);
    Face(haul.saleAllAdvertiseButton.Get(), kPurple, 30);
}

}  // namespace

ui::Button* DressStorageWindow(const StorageWindowParts& economy) {
    auto* rect = RectOf(economy.storageWindow);
    if (rect == nullptr) return nullptr;
    // The shop's backdrop, title and close button.
    if (auto* back = economy.storageWindow->GetComponent<ui::Image>()) back->SetColor(ColorUtils::FromHex(0x2A1C14FFu));
    Ribbon(rect, "Title", "STORAGE", {600, 150}, {0, 830}, 68);
    auto* close = CloseButton(rect, {460, 830});
    // The button keeps a reference that it checks when pressed, so a window destroyed meanwhile is
    // simply left alone.
    const engine::Ref<engine::GameObject> window(economy.storageWindow);
    close->onClick.AddListener([window] {
        if (auto* w = window.Get()) w->SetActive(false);
    });
    if (auto* storage = economy.storage) {
        ScrollRows(rect, *storage);
        DressHeader(*storage);
        if (auto* row = storage->resUnitInWindow.Get()) DressRow(*row);
    }
    if (economy.saleAll != nullptr) DressSaleAll(*economy.saleAll);
    if (economy.gemSlot != nullptr) DressGemSlot(*economy.gemSlot);
    if (economy.haul != nullptr) DressHaul(*economy.haul);
    return close;
}

ui::Button* AddStorageScreen(const StorageWindowParts& economy) {
    ui::Button* close = DressStorageWindow(economy);
    // The window is dressed first, so that it is complete when the variable opens it.
    const char* open = std::getenv("DELVMAR_OPEN_SCREEN");
    if (open != nullptr && std::string_view(open) == "storage" && economy.storageWindow != nullptr)
        economy.storageWindow->SetActive(true);
    return close;
}

}  // namespace Korvel::Delvmar
