/*
 * Builds the storage economy's views in code and hands them to their controllers by pointer. Small
 * helpers make labels, buttons, bars and panels; BuildEconomy lays them out on one 1080 by 1920
 * canvas and fills the fields of four components that stand on objects of their own. The storage
 * window carries the rows, the sale-all cell and the gem slot, while the pop-ups and the haul
 * effect hang on the canvas root. StorageController is added last, because it takes the sale-all
 * component and the row template made before it.
 */
#include "game/scene/Economy.h"

#include <string>

#include "game/core/config/GameConfiguration.h"
#include "game/core/drop/UniqRes.h"
#include "game/world/CanvasOrder.h"
#include "platform/engine/GameObject.h"
#include "game/core/text/DelvmarLocalizator.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UiFactory.h"

namespace Korvel::Delvmar {

namespace {

// The text ignores raycasts, so a caption lying over a button leaves the tap to the button.
ui::Text* Label(ui::RectTransform* parent, const std::string& name, ui::Vector2 size, ui::Vector2 at, int fontSize = 36) {
    auto* text = ui::CreateRect(name, parent, size, at)->GetGameObject()->AddComponent<ui::Text>();
    text->fontSize = fontSize;
    text->alignment = ui::TextAnchor::MiddleCenter;
    text->raycastTarget = false;
    return text;
}

// A button with its localised caption (none for an empty key).
ui::Button* Btn(ui::RectTransform* parent, const std::string& name, ui::Vector2 size, ui::Vector2 at, const std::string& key = "") {
    auto* rect = ui::CreateRect(name, parent, size, at);
    ui::AddImage(rect, {0.24f, 0.71f, 0.37f, 1.0f});
    if (!key.empty()) {
        // The caption is looked up once, while the scene is built; a later change of language does
        // not reach it from here.
        const std::string caption = DelvmarLocalizator::GetLocalizationString(key, Modificator::ToUpper);
        Label(rect, "Caption", size, {0, 0}, 32)->SetText(caption);
    }
    return ui::AddButton(rect);
}

// A display-only slider: the fill starts stretched over the background and becomes the slider's
// fillRect, and interaction is off so the player cannot drag the value.
ui::Slider* Bar(ui::RectTransform* parent, const std::string& name, ui::Vector2 size, ui::Vector2 at) {
    auto* rect = ui::CreateRect(name, parent, size, at);
    ui::AddImage(rect, {0.2f, 0.2f, 0.2f, 1.0f});
    auto* fill = ui::CreateRect("Fill", rect, size, {0, 0});
    ui::Stretch(fill);
    ui::AddImage(fill, {0.97f, 0.7f, 0.08f, 1.0f});
    auto* slider = rect->GetGameObject()->AddComponent<ui::Slider>();
    slider->fillRect = fill;
    slider->SetInteractable(false);
    return slider;
}

ui::RectTransform* Panel(ui::RectTransform* parent, const std::string& name, ui::Vector2 size, ui::Vector2 at) {
    auto* rect = ui::CreateRect(name, parent, size, at);
    ui::AddImage(rect, {0.12f, 0.13f, 0.16f, 0.95f});
    return rect;
}

// One row: icon, name, amount and its bar, price and sale button; the lock overlay over it with
// the study button, its caption, label and coin mark.
StorageUnit* RowTemplate(engine::GameObject* holder) {
    auto* row = ui::CreateRect("StorageUnit", holder, {1000, 180});
    auto* unit = row->GetGameObject()->AddComponent<StorageUnit>();
    ui::AddImage(row, {0.18f, 0.19f, 0.23f, 1.0f});
    unit->separator = ui::CreateRect("Separator", row, {1000, 4}, {0, 92})->GetGameObject();
    ui::AddImage(unit->separator->GetComponent<ui::RectTransform>(), {0.4f, 0.4f, 0.45f, 1.0f});
    unit->separator->SetActive(false);
    unit->resImage = ui::AddImage(ui::CreateRect("Icon", row, {120, 120}, {-420, 0}));
    unit->resImage->preserveAspect = true;
    unit->resName = Label(row, "Name", {360, 60}, {-160, 40});
    unit->resCount = Label(row, "Count", {200, 50}, {-160, -20}, 30);
    unit->resCountProgress = Bar(row, "CountBar", {360, 20}, {-160, -60});
    unit->saleResPrice = Label(row, "Price", {200, 50}, {180, 0});
    unit->saleResButton = Btn(row, "Sale", {200, 100}, {390, 0}, "STOR_SALE_BTN");

    // As large as the row and added after its parts, so it covers them, the sale button included.
    auto* lock = ui::CreateRect("BlockState", row, {1000, 180});
    ui::AddImage(lock, {0.08f, 0.08f, 0.1f, 0.9f});
    unit->blockState = lock->GetGameObject();
    // The icon hangs on the row rather than on the overlay, so hiding blockState alone leaves it
    // in view; the two are switched separately.
    unit->iconBlockState = ui::AddImage(ui::CreateRect("LockIcon", row, {60, 60}, {-420, 50}))->GetGameObject();
    unit->saleResPriceBlock = Label(lock, "PriceBlock", {200, 50}, {-150, -20}, 30);
    unit->unlockLabelText = Label(lock, "UnlockLabel", {400, 50}, {250, 55}, 28);
    // Made without a caption key, because its text is the UnlockCaption label below, set 20 to the
    // right to leave room for the coin mark at the left.
    unit->unlockButton = Btn(lock, "UnlockButton", {320, 100}, {250, -20});
    auto* buttonRect = unit->unlockButton->GetGameObject()->GetComponent<ui::RectTransform>();
    unit->unlockResPrice = Label(buttonRect, "UnlockCaption", {260, 80}, {20, 0}, 30);
    unit->coin = ui::AddImage(ui::CreateRect("Coin", buttonRect, {50, 50}, {-120, 0}), {1.0f, 0.81f, 0.25f, 1.0f})->GetGameObject();
    return unit;
}

}  // namespace

EconomyPieces BuildEconomy() {
    EconomyPieces scene;
    // Shown over the other screens when it is on; the game's navigation opens it.
    ui::Canvas* canvas = ui::CreateCanvas("StorageCanvas", {1080, 1920}, 0.0f, CanvasOrder::kWindows);
    auto* root = canvas->GetComponent<ui::RectTransform>();

    // The storage screen: header at position 0 of the rows' parent, the rows below it.
    auto* window = ui::CreateRect("StorageWindow", root, {1080, 1920});
    ui::Stretch(window);
    ui::AddImage(window, {0.1f, 0.11f, 0.13f, 1.0f});
    auto* rows = ui::CreateRect("Rows", window, {1000, 1500}, {0, -120});
    auto* stack = rows->GetGameObject()->AddComponent<ui::VerticalLayoutGroup>();
    stack->spacing = 12;
    stack->childAlignment = ui::TextAnchor::UpperCenter;
    // Children keep their own sizes: the header takes 0 to 200 from the top, and with the spacing
    // of 12 a 180 high row after it takes 212 to 392, the next 404 to 584.
    stack->childControlWidth = stack->childControlHeight = false;
    stack->childForceExpandWidth = stack->childForceExpandHeight = false;
    // Created before the rows, since the group stacks children in sibling order; the group also
    // replaces the position given here.
    auto* header = ui::CreateRect("Header", rows, {1000, 200}, {0, 0});
    // The holder hangs on the window, not on Rows, so the layout group does not stack it, and
    // being inactive it keeps the templates in it from showing.
    auto* templates = engine::GameObject::Create("~~StorageTemplates", window->GetGameObject());
    templates->SetActive(false);
    StorageUnit* rowTemplate = RowTemplate(templates);

    auto* storageObject = engine::GameObject::Create("StorageController");

    // The x2 offer: its cell in the window and its pop-up over everything.
    auto* saleAllObject = engine::GameObject::Create("SaleAllStorageAlert");
    auto* saleAll = saleAllObject->AddComponent<SaleAllStorageAlert>();
    // The cell spans 740 to 900 in height, above the top edge of Rows, which is at -120 + 750 =
    // 630.
    auto* cell = Panel(window, "SaleAllCell", {1000, 160}, {0, 820});
    saleAll->cellInStorage = cell->GetGameObject();
    saleAll->priceTextInStor = Label(cell, "Price", {250, 60}, {-300, 0});
    saleAll->priceX2TextInStor = Label(cell, "PriceX2", {250, 60}, {0, 0});
    saleAll->saleAllStorageInStor = Btn(cell, "Sale", {240, 110}, {330, 0}, "STOR_SALE_X2_BTN");
    cell->GetGameObject()->SetActive(false);
    // A child of the canvas root, so it can appear while the storage window is hidden.
    auto* alert = Panel(root, "SaleAllAlert", {900, 700}, {0, 0});
    saleAll->alert = alert->GetGameObject();
    saleAll->priceTextInAlert = Label(alert, "Price", {400, 80}, {0, 150}, 48);
    saleAll->priceX2TextInAlert = Label(alert, "PriceX2", {400, 80}, {0, 30}, 56);
    saleAll->saleAllStorageInAlert = Btn(alert, "Sale", {400, 140}, {0, -200}, "STOR_SALE_X2_BTN");
    alert->GetGameObject()->SetActive(false);

    // The rare gem's slot.
    auto* gemObject = engine::GameObject::Create("StorageBrillUnit");
    auto* gem = gemObject->AddComponent<StorageBrillUnit>();
    auto* slot = Panel(window, "GemSlot", {1000, 160}, {0, -860});
    gem->elementInStor = slot->GetGameObject();
    gem->usualPrice = Label(slot, "Price", {250, 60}, {-300, 20});
    gem->usualPrice2 = Label(slot, "Price2", {200, 50}, {40, 0}, 30);
    gem->advertisePrice = Label(slot, "AdvertisePrice", {200, 50}, {330, 0}, 30);
    gem->usualSaleBtn = Btn(slot, "Sale", {200, 100}, {40, -30}, "STOR_SALE_BTN");
    gem->advertiseSaleBtn = Btn(slot, "AdvertiseSale", {200, 100}, {330, -30}, "STOR_ADVERT_SALE_BTN");
    slot->GetGameObject()->SetActive(false);
    gem->plainSaleRevealDelay = 1.0f;
    // A restored gem has the configured times, as the spawner's template does.
    auto* gemTemplateObject = engine::GameObject::Create("UniqRes", templates);
    auto* gemTemplate = gemTemplateObject->AddComponent<Drop::UniqRes>();
    const auto& brilliant = RowAt(GameConfigurationManager::Instance().dropData.drop, DropData::brilliantRow);
    gemTemplate->usualGameTime = brilliant.gameTime;
    gemTemplate->advGameTime = brilliant.advGameTime;
    gem->uniqResLoad = gemTemplate;

    // The wild-farm haul: its effect and its result alert.
    auto* haulObject = engine::GameObject::Create("WildFarmStorage");
    auto* haul = haulObject->AddComponent<WildFarmStorage>();
    auto* effect = ui::CreateRect("WildFarmEffect", root, {1080, 1920});
    ui::Stretch(effect);
    // The tint covers the whole canvas, so it must not take raycasts, or the screens under it
    // would stop getting taps.
    ui::AddImage(effect, {0.3f, 0.8f, 0.3f, 0.15f})->raycastTarget = false;
    haul->wildFarmEffect = effect->GetGameObject();
    effect->GetGameObject()->SetActive(false);
    auto* result = Panel(root, "WildFarmResult", {900, 900}, {0, 0});
    haul->wildFarmResultAlert = result->GetGameObject();
    haul->farmResultText = Label(result, "Result", {820, 560}, {0, 120}, 36);
    haul->saleAllButton = Btn(result, "Sale", {360, 130}, {-200, -330}, "STOR_SALE_BTN");
    haul->saleAllAdvertiseButton = Btn(result, "AdvertiseSale", {360, 130}, {200, -330}, "STOR_ADVERT_SALE_BTN");
    result->GetGameObject()->SetActive(false);

    auto* storage = storageObject->AddComponent<StorageController>();
    storage->saleAllStorageAlert = saleAll;
    storage->resUnitInWindow = rowTemplate;
    storage->boxForRes = rows->GetGameObject();
    storage->spaceText = Label(header, "Space", {200, 60}, {-380, 40});
    storage->storageProgress = Bar(header, "Fill", {600, 30}, {60, 40});
    storage->storageProgress->SetMaxValue(100.0f);
    storage->goldTextInStorage = Label(header, "Money", {300, 60}, {-300, -50});
    // Runs after the template, the rows' parent, the texts and the bar are assigned; called
    // earlier it would find those fields empty.
    storage->CreateInfo();

    // The controllers stand on separate objects, so hiding the window does not deactivate them.
    window->GetGameObject()->SetActive(false);
    scene.storage = storage;
    scene.gemSlot = gem;
    scene.haul = haul;
    scene.saleAll = saleAll;
    scene.storageWindow = window->GetGameObject();
    return scene;
}

}  // namespace Korvel::Delvmar
