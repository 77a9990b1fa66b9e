/*
 * Fills and opens the mine screen's alert windows when game events ask for them. Awake subscribes
 * to those events and to the clans screen's state; the handlers then set texts, pictures and
 * visibility through Refs and skip the empty ones, so the controller also works with no windows
 * built. OnDestroy gives the clans subscription back. Prices and purchases go through the
 * packPrice and buyPack callbacks, so nothing here depends on the shop.
 */
#include "game/world/alerts/AlertController.h"

#include <cmath>
#include <string>

#include "framework/clans/ClansFeature.h"
#include "framework/core/ClansServices.h"
#include "framework/core/FeatureStorageUtils.h"
#include "game/core/events/EventManager.h"
#include "game/core/state/GameData.h"
#include "game/core/text/DelvmarLocalizator.h"
#include "game/core/text/DrillFormatter.h"
#include "game/world/locations/Location.h"
#include "platform/engine/GameObject.h"

namespace Korvel::Delvmar::Controllers {

using Managers::EventManager;

namespace {
void SetLabel(const engine::Ref<ui::Text>& text, const std::string& value) {
    if (auto* t = text.Get()) t->text = value;
}
}  // namespace

std::string AlertController::RigidityText(float rigidity) {
    // The product is rounded to single precision before the cut: 0.29f is just under 0.29, yet
    // times 100 it rounds to 29 and shows +29%, where a double product would be cut to 28.
    const float percent = rigidity * 100.0f;
    const double whole = std::isfinite(percent) ? std::trunc(static_cast<double>(percent)) : 0.0;
    // Values that are not finite, or of 1e15 and more, show as 0, which keeps the cast to int64_t
    // in range.
    return "+" + std::to_string(static_cast<int64_t>(std::fabs(whole) < 1e15 ? whole : 0.0)) + "%";
}

void AlertController::Awake() {
    EventManager::NotEnoughtMoney.Subscribe(this, [this](double money, const Block<>&, const Block<>&) { NotEnoughtMoney(money); });
    EventManager::NextLocation.Subscribe(this, &AlertController::NextLocation);
    EventManager::HideUIElements.Subscribe(this, &AlertController::HideUIElements);
    IClanCore* core = clanCore;
    if (core == nullptr)
        if (auto* clans = FeatureStorageUtils::Get<ClansFeature>()) core = clans->Core();
    if (core != nullptr) {
        // Kept so that OnDestroy unsubscribes from this same core even if clanCore has been set
        // anew.
        subscribedCore_ = core;
        clansToken_ = core->AddOnClansShowStateChanged(
            engine::Guarded(engine::Ref<AlertController>(this),
                            [this](bool shown) { engine::SetActiveIfAlive(untouchebleArea, shown); }));
    }
}

void AlertController::OnDestroy() {
    if (subscribedCore_ != nullptr && clansToken_ != 0) subscribedCore_->RemoveOnClansShowStateChanged(clansToken_);
    subscribedCore_ = nullptr;
}

void AlertController::NotEnoughtMoney(double money) {
    EventManager::CloseWinAdvBlockEvent();
    if (auto* button = mineButton.Get()) button->OnClick().Invoke();
    engine::SetActiveIfAlive(notEnoughtMoneyScreen, true);
    SetLabel(notEnoughtMoneyCountText, DrillFormatter::MoneyKFormatter(money));
    const double packs[3] = {GameData::smallGoldPackGoldCount, GameData::mediumGoldPackGoldCount,
                             GameData::bigGoldPackGoldCount};
    // A pack that exactly covers the sum is not marked: with 500 missing a pack of 500 stays
    // clear, with 501 missing it is marked.
    for (size_t i = 0; i < 3; ++i) engine::SetActiveIfAlive(soSmallPackStateElement[i], money > packs[i]);
    // Prices are asked for at each opening, so the texts follow a price that changes in between.
    if (packPrice)
        for (size_t i = 0; i < 3; ++i)
            if (auto* text = packPriceTexts[i].Get()) text->SetText(packPrice(i));
}

void AlertController::BuyPack(size_t index) {
    if (index >= 3) return;
    engine::SetActiveIfAlive(notEnoughtMoneyScreen, false);
    if (buyPack) buyPack(index);
}

void AlertController::NextLocation(const Location& location) {
    engine::SetActiveIfAlive(nextLocationScreen, true);
    const auto sides = location.GetSides();
    const ui::SpritePtr pictures[3] = {location.GetBackgroundImage(), sides[0], sides[1]};
    for (size_t i = 0; i < 3; ++i)
        if (auto* image = previewImages[i].Get()) image->SetSprite(pictures[i]);
    SetLabel(slowPercentText, RigidityText(location.EarthRigidity));
    // locationNumber counts from 0, so 1 shows as 2.
    SetLabel(lvlText, std::to_string(GameData::locationNumber + 1) + " " +
                          DelvmarLocalizator::GetLocalizationString("MAIN_LVL", Modificator::ToUpper));
}

void AlertController::HideUIElements(bool isVisible) {
    if (!isVisible) EventManager::HideStorageAlertEvent();
    engine::SetActiveIfAlive(uiElements, isVisible);
}

void AlertController::CloseWinAdvBlockEventTrigger() { EventManager::CloseWinAdvBlockEvent(); }

}  // namespace Korvel::Delvmar::Controllers
