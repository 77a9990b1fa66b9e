/*
 * Fills and switches the two places where the sell-everything offer appears. While alertIsActive
 * is true, StorageController::CreateInfo calls SetPriceText and SetButtonAction again after
 * changes, so both must bear repeated calls. The flag changes together with the cell, while the
 * pop-up is opened and closed on its own.
 */
#include "game/core/storage/SaleAllStorageAlert.h"

#include <string>
#include <utility>

#include "game/core/events/EventManager.h"
#include "game/core/text/DrillFormatter.h"

namespace Korvel::Delvmar {

using Managers::EventManager;

namespace {
void Show(const engine::Ref<ui::Text>& text, const std::string& value) {
    if (text) text->SetText(value);
}
}  // namespace

void SaleAllStorageAlert::ShowHideOfflineCellInStorage(bool show) {
    alertIsActive = show;
    if (cellInStorage) cellInStorage->SetActive(show);
}

void SaleAllStorageAlert::ShowHideOfflineAlert(bool show) {
    if (alert) alert->SetActive(show);
}

void SaleAllStorageAlert::SetPriceText(double price) {
    const std::string single = DrillFormatter::MoneyKFormatter(price);
    // Matches the factor 2 that StorageController::SaleAllResources pays: a price of 1500 is shown
    // with 3000 beside it.
    const std::string twice = DrillFormatter::MoneyKFormatter(price + price);
    Show(priceTextInStor, single);
    Show(priceTextInAlert, single);
    Show(priceX2TextInStor, twice);
    Show(priceX2TextInAlert, twice);
}

void SaleAllStorageAlert::SetButtonAction(Block<> action) {
    engine::Ref<SaleAllStorageAlert> self(this);
    // Guarded by the component, because the advert may end after this window is gone.
    Block<> afterAdvert = engine::Guarded(self, [this, action = std::move(action)] {
        DelegateUtils::SafeInvoke(action);
        ShowHideOfflineCellInStorage(false);
        ShowHideOfflineAlert(false);
    });
    // Each button gets its own copy of the same callback; a button not set in the scene is
    // skipped.
    for (const auto* button : {&saleAllStorageInStor, &saleAllStorageInAlert}) {
        if (!*button) continue;
        (*button)->onClick.RemoveAllListeners();
        (*button)->onClick.AddListener([afterAdvert] { EventManager::CallRewardedAdvertWithActionEvent(afterAdvert); });
    }
}

void SaleAllStorageAlert::PressStorBtn() {
    if (alertIsActive) ShowHideOfflineAlert(true);
}

}  // namespace Korvel::Delvmar
