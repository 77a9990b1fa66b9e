#pragma once

#include <cstdint>

#include "game/core/drop/UniqRes.h"
#include "game/core/state/OfflineCalcData.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"

namespace Korvel::Delvmar {

// The rare gem's slot in the storage window: at most one gem, sold plainly or for more after a
// rewarded advert, both prices in coins per second and following them every frame.
class StorageBrillUnit : public engine::Component {
public:
    engine::Ref<Drop::UniqRes> uniqResLoad;  // the template a restored gem is made of
    engine::Ref<engine::GameObject> elementInStor;
    engine::Ref<ui::Text> usualPrice, usualPrice2;
    engine::Ref<ui::Text> advertisePrice;
    engine::Ref<ui::Button> usualSaleBtn;
    engine::Ref<ui::Button> advertiseSaleBtn;
    int64_t actualSalePrice = 0;
    int64_t actualAdvSalePrice = 0;
    bool inDaStor = false;
    engine::Ref<Drop::UniqRes> uniqResActual;
    // Seconds after a gem arrives until the plain-sale button shows again; below 0 never.
    float plainSaleRevealDelay = -1.0f;

    void Awake() override;
    void Update() override;

    void PickUpUniq(Drop::UniqRes* uniqRes);
    void Save();
    // Only the first load of the process puts a saved gem back.
    void Load(const OfflineCalcData& ocd);

private:
    void ClearButtonListeners();
    void Prices();
    void Sell(int64_t price);

    // The gem's times are kept: the tapped gem's object may be gone while it waits here.
    float usualGameTime_ = 0.0f;
    float advGameTime_ = 0.0f;
    float revealIn_ = -1.0f;
};

}  // namespace Korvel::Delvmar
