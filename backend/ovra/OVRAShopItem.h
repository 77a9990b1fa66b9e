#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace Korvel::OVRA {

namespace Modules::Purchasing {

enum class ProductType : int { Consumable = 0, NonConsumable = 1, Subscription = 2 };

// One purchasable item, read from a JSON object.
class PurchaseOVRAItem {
public:
    // playerId and currency are the purchase payload; nothing reads them back.
    PurchaseOVRAItem(const nlohmann::ordered_json& node, const std::string& playerId, const std::string& currency);
    virtual ~PurchaseOVRAItem() = default;

    ProductType type = ProductType::Consumable;  // "product_type"
    std::string iapName;                         // "iap": the store product id
    std::string iosIapName;                      // "iap_ios"
    std::string androidIapName;                  // "iap_android"
    double dollarEquivalent = 0;                 // "equivalent"
    std::string defaultPrice;                    // "default_price"
};

}  // namespace Modules::Purchasing

// One item of the game's store.
class OVRAShopItem : public Modules::Purchasing::PurchaseOVRAItem {
public:
    OVRAShopItem(const nlohmann::ordered_json& node, const std::string& playerId, const std::string& currency = "USD");

    int id = 0;               // "id"
    double equivalent = 0;    // "equivalent", dollars
    std::string name;         // "name"
};

}  // namespace Korvel::OVRA
