#pragma once

#include <optional>
#include <string>

#include "framework/dropitems/DropItemData.h"
#include "framework/dropitems/DropItemViews.h"
#include "framework/spritepacks/SpritePack.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Graphics.h"

namespace GameCore {
class ServiceCanvasController;
}

namespace Clans::UI {

enum class ClanDropItemType : int { SoftCurrency = 0, HardCurrency = 1 };

// A drop of the clans screens: always tagged "core", carrying the currency it shows.
class ClanDropItemData : public DropItemData {
public:
    static constexpr const char* dropTag = "core";

    ClanDropItemData(ClanDropItemType type, engine::Vector3 globalPos, DropCameraPtr targetCamera, float separationRadius,
                     float pauseBetweenItems)
        : DropItemData(dropTag, globalPos, std::move(targetCamera), separationRadius, pauseBetweenItems), DropType(type) {}

    ClanDropItemType DropType;
};

// The soft-currency shower of a donation: 5 to 9 icons.
class SoftCurrencyClanDropItemData : public ClanDropItemData {
public:
    explicit SoftCurrencyClanDropItemData(engine::Vector3 globalPos, DropCameraPtr targetCamera = nullptr)
        : ClanDropItemData(ClanDropItemType::SoftCurrency, globalPos, std::move(targetCamera), 0, -1) {}

    int MinItemsCount() const override { return 5; }
    int MaxItemsCount() const override { return 10; }
};

// Takes only clan drops of its own currency.
class ClanDropItemReceiver : public DropItemReceiver {
public:
    ClanDropItemType dropType = ClanDropItemType::SoftCurrency;
    std::string dropTag = ClanDropItemData::dropTag;

    std::string DropTag() const override { return dropTag; }
    bool TypeEquals(const DropItemData& itemData) const override;
};

// Makes the currency icons of clan drops under its parent.
class ClanDropItemViewBuilder : public DropItemViewBuilder {
public:
    std::string dropTag = ClanDropItemData::dropTag;
    engine::Ref<ui::RectTransform> parent;
    std::optional<SpritePack> softCurrencyIconPack;
    std::optional<SpritePack> hardCurrencyIconPack;

    std::string DropTag() const override { return dropTag; }
    ui::RectTransform* Parent() const override { return parent.Get(); }
    void Start() override;
    DropItemViewPtr TakeItem(const DropItemData& itemData, ui::RectTransform* parentRect) override;

    // The icon of a drop type: none without both packs.
    ui::SpritePtr SpriteFor(ClanDropItemType type) const;
    // The framework defaults' currency packs from the "core" atlas (none without either).
    void TakeIconPacks();
};

namespace ClanDropItems {
// Adds the disabled builder under the service canvas's fly-out root; the clans feature enables it.
ClanDropItemViewBuilder* AddViewBuilder(GameCore::ServiceCanvasController* canvas);
}  // namespace ClanDropItems

}  // namespace Clans::UI
