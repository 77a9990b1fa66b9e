#pragma once

#include <optional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"

namespace Korvel::Delvmar {

// The view of one drill part in the garage window.
class GarageCell : public engine::Component {
public:
    engine::Ref<ui::Text> upText;
    engine::Color redyTextColor{1, 1, 1, 1};
    engine::Color lockTextColor{0.5f, 0.5f, 0.5f, 1};
    engine::Ref<ui::Image> progressImage;
    engine::Ref<ui::Slider> detailProgress;
    engine::Ref<ui::Button> idleAdsUpButton;
    engine::Ref<ui::Button> button;
    engine::Ref<ui::Text> lvlText, nameText, priceText, adsText;
    engine::Ref<engine::GameObject> inactiveBtnState, inactiveBackImage, needEngineBackImage, activeBackImage, adsBtnState,
        moneyBar, engineLvlLable;
    engine::Ref<ui::Text> engineLvlText;

    void SetInactiveBtnState(bool state);
    void SetBtnStatus(int32_t index, bool ready) {
        (void)index;
        SetInactiveBtnState(!ready);
    }
    void SetNeedEngineLvlState(bool state, int32_t needLvl);
    void SetAdsUpgradeState(bool state);
    // The need-engine label is up.
    bool NeedEngineShown() const;

private:
    // The level word, looked up once: a waiting cell names its level every frame.
    std::optional<std::string> levelWord_;
};

}  // namespace Korvel::Delvmar
