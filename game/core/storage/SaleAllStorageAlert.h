#pragma once

#include "foundation/core/Delegates.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"

namespace Korvel::Delvmar {

// The offer to sell the whole storage at double price after a rewarded advert: a cell in the
// storage window and a pop-up, each with the price, the doubled price and a button. The storage
// decides when it exists, prices it and supplies the sale.
class SaleAllStorageAlert : public engine::Component {
public:
    engine::Ref<engine::GameObject> cellInStorage;
    engine::Ref<engine::GameObject> alert;
    engine::Ref<ui::Button> saleAllStorageInStor, saleAllStorageInAlert;
    engine::Ref<ui::Text> priceTextInStor, priceTextInAlert;
    engine::Ref<ui::Text> priceX2TextInStor, priceX2TextInAlert;

    // The offer exists; set only through ShowHideOfflineCellInStorage.
    bool alertIsActive = false;

    void ShowHideOfflineCellInStorage(bool show);
    void ShowHideOfflineAlert(bool show);
    void SetPriceText(double price);
    // Both buttons ask for a rewarded advert; after it: action, then the cell and the pop-up go.
    // A new binding replaces the previous one.
    void SetButtonAction(Block<> action);
    // The storage screen's button: the pop-up, only while the offer exists.
    void PressStorBtn();
};

}  // namespace Korvel::Delvmar
