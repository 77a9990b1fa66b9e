/*
 * Fills store items from a JSON object, passing a default for each key; OVRAShopItem runs the base
 * constructor first, then reads its own three fields.
 */
#include "backend/ovra/OVRAShopItem.h"

#include "foundation/core/JSONNodeExtension.h"

namespace Korvel::OVRA {

namespace Modules::Purchasing {

PurchaseOVRAItem::PurchaseOVRAItem(const nlohmann::ordered_json& node, const std::string&, const std::string&) {
    using namespace JSONNodeExtension;
    // 0 is Consumable, so that is the type passed as the fallback.
    type = static_cast<ProductType>(GetIntOrDefault(node, "product_type", 0));
    iapName = GetStringOrDefault(node, "iap", "");
    iosIapName = GetStringOrDefault(node, "iap_ios", "");
    androidIapName = GetStringOrDefault(node, "iap_android", "");
    dollarEquivalent = GetDoubleOrDefault(node, "equivalent", 0.0);
    defaultPrice = GetStringOrDefault(node, "default_price", "");
}

}  // namespace Modules::Purchasing

OVRAShopItem::OVRAShopItem(const nlohmann::ordered_json& node, const std::string& playerId, const std::string& currency)
    : PurchaseOVRAItem(node, playerId, currency) {
    using namespace JSONNodeExtension;
    id = GetIntOrDefault(node, "id", 0);
    // The base constructor reads this same key into dollarEquivalent, so 4.99 lands in both
    // members.
    equivalent = GetDoubleOrDefault(node, "equivalent", 0.0);
    name = GetStringOrDefault(node, "name", "");
}

}  // namespace Korvel::OVRA
