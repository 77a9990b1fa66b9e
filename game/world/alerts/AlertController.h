#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/core/Delegates.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"

class IClanCore;

namespace Korvel::Delvmar {
class Location;
}

namespace Korvel::Delvmar::Controllers {

// The game's own windows on the mine screen: not enough money, the next location, the mine UI's
// visibility, and a touch blocker while the clans screen is open.
class AlertController : public engine::Component {
public:
    engine::Ref<engine::GameObject> uiElements;
    engine::Ref<engine::GameObject> notEnoughtMoneyScreen;
    engine::Ref<ui::Button> mineButton;
    engine::Ref<ui::Text> notEnoughtMoneyCountText;
    std::array<engine::Ref<engine::GameObject>, 3> soSmallPackStateElement;  // small, medium, big pack
    engine::Ref<engine::GameObject> nextLocationScreen;
    engine::Ref<ui::Text> lvlText;
    engine::Ref<ui::Text> slowPercentText;
    std::array<engine::Ref<ui::Image>, 3> previewImages;  // background, first wall, second wall
    engine::Ref<engine::GameObject> untouchebleArea;
    // The packs' buy buttons' price texts (small, medium, big), the shop's price of pack i and its
    // purchase (through the shop, so a bought pack goes on with the waiting request).
    std::array<engine::Ref<ui::Text>, 3> packPriceTexts;
    std::function<std::string(size_t)> packPrice;
    Block<size_t> buyPack;
    // The clans facade; the clans feature's when not set.
    IClanCore* clanCore = nullptr;

    void Awake() override;
    void OnDestroy() override;

    void NotEnoughtMoney(double money);
    void NextLocation(const Location& location);
    void HideUIElements(bool isVisible);
    void CloseWinAdvBlockEventTrigger();
    // A pack's button: the window closes (the reward popup shows under it) and the purchase starts.
    void BuyPack(size_t index);

    // "+" and the rigidity in whole percent, cut toward zero in single precision.
    static std::string RigidityText(float rigidity);

private:
    IClanCore* subscribedCore_ = nullptr;
    uint64_t clansToken_ = 0;
};

}  // namespace Korvel::Delvmar::Controllers
