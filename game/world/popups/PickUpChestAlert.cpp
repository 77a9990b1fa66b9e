/*
 * Fills and opens the reward window for gold chests, part chests and roulette prizes, and shows a
 * resource alert. Each opener begins with ClearAll, directly or through another opener, then wires
 * the buttons, shows the rows it needs and opens the window. Part rewards close on the catch tap,
 * while gold goes through Fly, which keeps the window open until the coins have landed. Amounts
 * arrive as ready texts or a computed reward; the payment itself is left to the caller's actions.
 */
#include "game/world/popups/PickUpChestAlert.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "game/core/config/GameConfiguration.h"
#include "game/core/events/EventManager.h"
#include "game/core/state/GameData.h"
#include "game/core/text/DelvmarLocalizator.h"
#include "game/core/text/DrillFormatter.h"
#include "platform/engine/Time.h"
#include "platform/ui/RectTransform.h"

namespace Korvel::Delvmar {

using Managers::EventManager;

namespace {

void Put(const engine::Ref<ui::Text>& text, std::string value) {
    if (text) text->text = std::move(value);
}

ui::Text* FirstText(const engine::Ref<engine::GameObject>& part) {
    return part ? part->GetComponentInChildren<ui::Text>(true) : nullptr;
}

// The top-level price of a part's table (row maxDetailsLvl - 1); 0 when the table is shorter.
double TopPrice(size_t part, int32_t maxLvl) {
    const auto& detail = GameConfigurationManager::Instance().detailData;
    if (maxLvl < 1) return 0.0;
    const auto row = static_cast<size_t>(maxLvl - 1);
    // The case numbers are the same part indices that PartChestReward::For uses for lvlDetails,
    // asked and added, and that pick the rows and level texts. Reordering one means reordering all
    // of them.
    switch (part) {
        case 0: return row < detail.engine.size() ? detail.engine[row].price : 0.0;
        case 1: return row < detail.boer.size() ? detail.boer[row].price : 0.0;
        case 2: return row < detail.ladle.size() ? detail.ladle[row].price : 0.0;
        case 3: return row < detail.storage.size() ? detail.storage[row].price : 0.0;
        default: return 0.0;
    }
}

}  // namespace

void PickUpChestAlert::Awake() {
    FindTexts();
    EventManager::RewardedAdvertiseStatus.Subscribe(this, [this](bool state) {
        if (smallAdvBtn) smallAdvBtn->SetInteractable(state);
    });
}

void PickUpChestAlert::FindTexts() {
    if (alert) alertAnimator = alert->GetComponent<render2d::Animator>();
    // Element i carries the level text of part i, and element 4 is the money row. The openers rely
    // on this layout.
    for (size_t i = 0; i < lvlTexts.size(); ++i) lvlTexts[i] = FirstText(elementsInChest[i]);
    moneyCount = FirstText(elementsInChest[4]);
    moneyCountGoldChest = FirstText(goldElement);
}

void PickUpChestAlert::Update() {
    // Zero or less means no reveal is pending. The value crosses zero once per countdown, so the
    // button is shown once and later frames return here.
    if (smallCatchIn_ <= 0.0f) return;
    smallCatchIn_ -= static_cast<float>(engine::Time::DeltaTime());
    if (smallCatchIn_ <= 0.0f) ShowButton(smallCatchBtn, true);
}

void PickUpChestAlert::Show(const engine::Ref<engine::GameObject>& part, bool show) {
    if (part) part->SetActive(show);
}

void PickUpChestAlert::ShowButton(const engine::Ref<ui::Button>& button, bool show) {
    if (button) button->GetGameObject()->SetActive(show);
}

void PickUpChestAlert::SetChestSize(engine::Vector2 size) {
    if (!chestImage) return;
    if (auto* rect = chestImage->GetGameObject()->GetComponent<ui::RectTransform>()) rect->SetSizeDelta(size);
}

std::string PickUpChestAlert::LevelText(int32_t lvl) const {
    return "+" + std::to_string(lvl) + " " + DelvmarLocalizator::GetLocalizationString("BEAM_PRE_LVL", Modificator::ToUpper);
}

// Must run before an opener adds its listeners. They are added, not replaced, so without this the
// previous chest's action would run again on the next catch.
void PickUpChestAlert::ClearAll() {
    Show(innerBar, true);
    Show(ChestImageAnim, true);
    Show(ChestImageGold, false);
    Show(goldElement, false);
    SetChestSize(usualSize);
    for (auto& element : elementsInChest) Show(element, false);
    if (catchButton) catchButton->onClick.RemoveAllListeners();
    ShowButton(catchButton, false);
    Show(moneyTopLabel, false);
    if (smallCatchBtn) smallCatchBtn->onClick.RemoveAllListeners();
    if (smallAdvBtn) smallAdvBtn->onClick.RemoveAllListeners();
    Show(smallBtnContainer, false);
    // Cancels a pending reveal, so a countdown from the last chest cannot show the small catch
    // button in this one.
    smallCatchIn_ = 0.0f;
}

void PickUpChestAlert::AddListenerToButton(Block<> action, bool isGold) {
    // The listener holds the window and not this component, so closing does not depend on the
    // component.
    const engine::Ref<engine::GameObject> root = alert;
    for (ui::Button* button : {catchButton.Get(), smallCatchBtn.Get()}) {
        if (button == nullptr) continue;
        button->onClick.AddListener([action] {
            if (action) action();
        });
        // Part chests close on the tap itself. Gold chests leave closing to Fly, because hiding
        // the window here would cut off the coin flight.
        if (!isGold) button->onClick.AddListener([root] { Show(root, false); });
    }
}

void PickUpChestAlert::HideAllButtons() {
    Show(smallBtnContainer, false);
    ShowButton(catchButton, false);
}

void PickUpChestAlert::OpenAlert() {
    Show(alert, true);
    if (alertAnimator) alertAnimator->SetTrigger(kOpenTrigger);
}

void PickUpChestAlert::Fly(const engine::Ref<MoveCoin>& mover, float coins) {
    // Hidden before the coins start, so the catch cannot be tapped again while the window is still
    // open for the flight.
    HideAllButtons();
    const engine::Ref<engine::GameObject> root = alert;
    Block<> close = [root] { Show(root, false); };
    // The window closes as the animation's end action, after the last coin. Without a mover it
    // closes within this call.
    if (mover) mover->StartMoveCoinAnimation(close, coins);
    else close();
}

void PickUpChestAlert::OpenChestWithGold(ChestType chestType, bool withAdvert, const std::string& goldCount,
                                         Block<> action, Block<> advAction, const std::string& goldCountX6) {
    ClearAll();
    // The reward action is wired first and the coin flight is added near the end of this method,
    // once the mover and count are known.
    AddListenerToButton(std::move(action), true);
    if (moneyCount) Put(moneyCount, goldCount);
    if (moneyCountGoldChest) Put(moneyCountGoldChest, goldCount);
    Show(elementsInChest[4], true);
    Show(moneyTopLabel, true);

    float coins = 0.0f;
    bool flies = true;  // roulette gold and the types without a row fly no coin at all
    const ui::SpritePtr* sprite = nullptr;
    engine::Vector2 size = usualSize;
    bool small = false, big = false;
    switch (chestType) {
        case ChestType::SmallChest: small = true, size = smallChestSize, sprite = &smallChestSprite, coins = pack1CoinCount; break;
        case ChestType::MediumChest: big = true, size = smallChestSize, sprite = &mediumChestSprite, coins = pack2CoinCount; break;
        case ChestType::BigChest: big = true, sprite = &bigChestSprite, coins = pack3CoinCount; break;
        case ChestType::GoldPackSmall: big = true, sprite = &smallPackSprite, coins = pack1CoinCount; break;
        case ChestType::GoldPackMedium: big = true, sprite = &mediumPackSprite, coins = pack2CoinCount; break;
        case ChestType::GoldPackBig: big = true, sprite = &bigPackSprite, coins = pack3CoinCount; break;
        case ChestType::RouletteGold: big = true, sprite = &rouletteGoldSprite, flies = false; break;
        default: flies = false; break;
    }
    Show(smallBtnContainer, small);
    ShowButton(catchButton, big);
    SetChestSize(size);
    // Types without a row above leave sprite null, and the image keeps the picture it had.
    if (sprite != nullptr && chestImage) chestImage->SetSprite(*sprite);

    engine::Ref<MoveCoin> mover = packMoveCoin;
    // The advert variant overrides the choice made by chest type: it takes the chest's own mover
    // and count, and coins fly even for roulette gold.
    if (withAdvert) {
        Show(innerBar, false);
        Show(ChestImageAnim, false);
        Show(ChestImageGold, true);
        Show(goldElement, true);
        if (smallCatchText)
            Put(smallCatchText, DelvmarLocalizator::GetLocalizationString("BTN_CATCH", Modificator::ToUpper) + " " + goldCount);
        if (goldCountInButton) Put(goldCountInButton, goldCountX6);
        if (smallAdvBtn) {
            // The alert may be gone by the time the advert's callback runs, so it is checked again
            // there. advAction runs either way, and only the coin flight needs the alert.
            const engine::Ref<PickUpChestAlert> self(this);
            smallAdvBtn->onClick.AddListener([self, advAction] {
                if (!self) return;
                ShowRewardedAdvert(self->advertise, [self, advAction] {
                    if (advAction) advAction();
                    if (self) self->Fly(self->chestMoveCoin, self->chestCoinCount * 2.0f);
                });
            });
        }
        ShowButton(smallCatchBtn, false);
        // Update shows the plain catch button after this delay, so the advert button is offered
        // alone at first.
        smallCatchIn_ = kSmallCatchDelay;
        coins = chestCoinCount;
        mover = chestMoveCoin;
        flies = true;
    }
    // A count of 0 would not do, since MoveCoin still spawns one coin for it. A null mover makes
    // Fly close the window at once.
    if (!flies) mover = nullptr;
    const engine::Ref<PickUpChestAlert> self(this);
    for (ui::Button* button : {catchButton.Get(), smallCatchBtn.Get()}) {
        if (button == nullptr) continue;
        button->onClick.AddListener([self, mover, coins] {
            if (self) self->Fly(mover, coins);
        });
    }
    // Opened directly and not through OpenAlert, so the open trigger is not set for gold.
    Show(alert, true);
}

// Works from the levels at the time of the call, so compute it before they are raised. With cap
// 50, level 48 and 5 asked, 2 are added; once the level is 50, the same request would add 0.
// Entries beyond the size of asked are ignored.
PartChestReward PartChestReward::For(const std::vector<int32_t>& detailsLvl) {
    PartChestReward reward;
    const auto& levels = GameData::lvlDetails;
    const int32_t cap = GameData::maxDetailsLvl;
    double gold = 0.0;
    for (size_t i = 0; i < detailsLvl.size() && i < reward.asked.size(); ++i) {
        // A negative request becomes 0, which also keeps the upper bound of the clamp below from
        // falling under its lower bound.
        const int32_t ask = std::max(detailsLvl[i], 0);
        const int32_t now = i < levels.size() ? levels[i] : 0;
        reward.asked[i] = ask;
        reward.added[i] = std::clamp(cap - now, 0, ask);
        // Paid once per part that passes the cap, however many levels are left over. For level 48,
        // cap 50, 5 asked and a top price of 1000 this adds about 400.
        if (now + ask > cap) gold += static_cast<double>(0.4f) * TopPrice(i, cap);
    }
    // Only the sum is cut to a whole number, so fractions of several parts can add up: top prices
    // of 101 and 104 give about 40.4 + 41.6, which pays 82 and not 81.
    reward.gold = std::trunc(gold);
    return reward;
}

void PickUpChestAlert::OpenChestWithFullDetails(const std::vector<int32_t>& detailsLvl, Block<> action) {
    ShowPartChest(PartChestReward::For(detailsLvl), std::move(action));
}

void PickUpChestAlert::ShowPartChest(const PartChestReward& reward, Block<> action) {
    ClearAll();
    AddListenerToButton(std::move(action), false);
    ShowButton(catchButton, true);
    for (size_t i = 0; i < reward.added.size(); ++i) {
        // A part already at its cap adds 0 and its row stays hidden; what it brings then shows
        // only as gold.
        Show(elementsInChest[i], reward.added[i] > 0);
        if (lvlTexts[i]) Put(lvlTexts[i], LevelText(reward.added[i]));
    }
    if (reward.gold > 0.0) {
        if (moneyCount) Put(moneyCount, DrillFormatter::MoneyKFormatter(reward.gold));
        Show(elementsInChest[4], true);
    }
    if (chestImage) chestImage->SetSprite(detailChestSprite);
    OpenAlert();
}

void PickUpChestAlert::OpenChestWithRandomDetail(int32_t detailIndex, int32_t detailLvl, Block<> action) {
    ClearAll();
    AddListenerToButton(std::move(action), false);
    ShowButton(catchButton, true);
    // The row check allows every element, the money row included, while the level text exists for
    // indices 0 to 3 only. An index outside both still opens the window, just without a row.
    if (detailIndex >= 0 && detailIndex < static_cast<int32_t>(elementsInChest.size()))
        Show(elementsInChest[static_cast<size_t>(detailIndex)], true);
    if (detailIndex >= 0 && detailIndex < 4 && lvlTexts[static_cast<size_t>(detailIndex)])
        Put(lvlTexts[static_cast<size_t>(detailIndex)], LevelText(detailLvl));
    if (chestImage) chestImage->SetSprite(rouletteRandomDetailSprite);
    OpenAlert();
}

void PickUpChestAlert::OpenChestWithSomeDetailsAndGold(int32_t detailIndex, int32_t detailLvl, const std::string& goldCount,
                                                       Block<> action) {
    // This call clears the window, so the money row and the sprite have to be set after it. The
    // buttons are wired as for parts, so the catch closes at once and no coins fly.
    OpenChestWithRandomDetail(detailIndex, detailLvl, std::move(action));
    if (moneyCount) Put(moneyCount, goldCount);
    Show(elementsInChest[4], true);
    if (chestImage) chestImage->SetSprite(adsChestSprite);
}

void ResAlert::ShowResAlert(const ui::SpritePtr& resSprite, const std::string& name) {
    if (resImage) resImage->SetSprite(resSprite);
    if (resName) Put(resName, name);
    if (alert) alert->SetActive(true);
}

void ResAlert::PressStorageButton() {
    // Runs whatever listeners storageButton carries, as ResAlert adds none of its own here.
    if (storageButton) storageButton->onClick.Invoke();
}

}  // namespace Korvel::Delvmar
