/*
 * Builds the flying currency icons of clan drops and decides which receiver a drop belongs to.
 * Start loads both currency icon packs, and TakeItem then turns drop data into a view, taken from
 * the pool when it offers one and built from scratch otherwise. Both the receiver and the builder
 * cast the incoming data to the clan type first, so other drops carrying the same tag are refused.
 */
#include "clans/screens/dropitems/ClanDropItems.h"

#include "foundation/assets/UICache.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/coredefaults/CoreDefaultsFeature.h"
#include "framework/startup/ServiceCanvasController.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiFactory.h"

namespace Clans::UI {

bool ClanDropItemReceiver::TypeEquals(const DropItemData& itemData) const {
    const auto* clanItem = dynamic_cast<const ClanDropItemData*>(&itemData);
    return clanItem != nullptr && clanItem->DropType == dropType;
}

// Loads both packs or neither: without the framework defaults the two optionals stay empty, and
// SpriteFor then gives null for each type.
void ClanDropItemViewBuilder::TakeIconPacks() {
    auto* defaults = FeatureStorageUtils::Get<CoreDefaultsFeature>();
    auto atlas = Korvel::GameCore::Graphic::UICache::Instance().TakeAtlas("core");
    if (defaults == nullptr) return;
    softCurrencyIconPack = SpritePack::FromJson(defaults->SoftCurrencyIconPack(), atlas.get());
    hardCurrencyIconPack = SpritePack::FromJson(defaults->HardCurrencyIconPack(), atlas.get());
}

void ClanDropItemViewBuilder::Start() {
    dropTag = ClanDropItemData::dropTag;
    TakeIconPacks();
    DropItemViewBuilder::Start();
}

ui::SpritePtr ClanDropItemViewBuilder::SpriteFor(ClanDropItemType type) const {
    if (!softCurrencyIconPack || !hardCurrencyIconPack) return nullptr;
    switch (type) {
        case ClanDropItemType::SoftCurrency: return softCurrencyIconPack->smallIcon;
        case ClanDropItemType::HardCurrency: return hardCurrencyIconPack->smallIcon;
    }
    return nullptr;
}

// Returns null for data that is not a clan drop, or when there is nowhere to put a new view.
// parentRect matters only for a newly built view and falls back to the builder's own parent.
DropItemViewPtr ClanDropItemViewBuilder::TakeItem(const DropItemData& itemData, ui::RectTransform* parentRect) {
    const auto* clanItem = dynamic_cast<const ClanDropItemData*>(&itemData);
    if (clanItem == nullptr) return nullptr;
    DropItemViewPtr view = TakeFromPool();
    if (!view) {
        ui::RectTransform* under = parentRect != nullptr ? parentRect : parent.Get();
        if (under == nullptr) return nullptr;
        auto* rect = ui::CreateRect("DropItem", under);
        rect->GetGameObject()->SetLocalScale({1, 1, 1});
        auto* group = rect->GetGameObject()->AddComponent<ui::CanvasGroup>();
        auto* main = ui::CreateRect("Main", rect);
        auto* image = ui::AddImage(main);
        view = std::make_shared<DropItemView>(rect->GetGameObject(), rect, image, group);
    }
    if (!view->gameObject || !view->mainImage) return nullptr;
    // From here on new and pooled views are treated alike, so a reused view loses the icon, size
    // and alpha of its previous drop.
    view->gameObject->SetActive(true);
    ui::Image* image = view->mainImage.Get();
    image->SetSprite(SpriteFor(clanItem->DropType));
    image->SetNativeSize();
    // Without a sprite the size is left alone. A 128x64 sprite at 2 pixels per unit gives a 64x32
    // rect.
    if (const auto& sprite = image->GetSprite()) {
        const float ppu = image->PixelsPerUnit();
        image->GetRectTransform()->SetSizeDelta({sprite->rect.width / ppu, sprite->rect.height / ppu});
    }
    image->raycastTarget = false;
    image->SetColor(engine::Color::White());
    // The view is handed out fully transparent; whoever animates it has to raise the alpha.
    if (auto* group = view->canvasGroup.Get()) group->alpha = 0;
    return view;
}

namespace ClanDropItems {

ClanDropItemViewBuilder* AddViewBuilder(GameCore::ServiceCanvasController* canvas) {
    if (canvas == nullptr || canvas->FlyoutRoot() == nullptr) return nullptr;
    auto* holder = ui::CreateStretchedRect("ClanDropItems", canvas->FlyoutRoot()->GetGameObject());
    auto* builder = holder->GetGameObject()->AddComponent<ClanDropItemViewBuilder>();
    // The holder doubles as the fallback parent that TakeItem uses when its caller passes none.
    builder->parent = holder;
    builder->SetEnabled(false);
    canvas->dropItemViewBuilder = builder;
    return builder;
}

}  // namespace ClanDropItems

}  // namespace Clans::UI
