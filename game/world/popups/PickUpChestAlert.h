#pragma once

#include <array>
#include <string>
#include <vector>

#include "foundation/core/Delegates.h"
#include "game/core/storage/IChestPopup.h"
#include "game/core/storage/IResourcePopup.h"
#include "game/world/popups/MoveCoin.h"
#include "game/world/popups/RewardedAdvert.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/render2d/Animator.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"

namespace Korvel::Delvmar {

// What a bought part chest gives the parts as they stand: levels up to the cap, and for every part
// the chest would carry past the cap 0.4 x that part's top-level price in gold instead of the excess.
struct PartChestReward {
    std::array<int32_t, 4> asked{};  // the chest's levels, engine, drill bit, ladles, storage
    std::array<int32_t, 4> added{};  // what the garage gets: never past the cap
    double gold = 0.0;               // whole coins
    static PartChestReward For(const std::vector<int32_t>& detailsLvl);
    std::vector<int32_t> Levels() const { return {added.begin(), added.end()}; }
};

// The popup that hands over a reward: gold chests and packs fly coins to the gold counter; the
// part chest shows the levels it adds and the gold that replaces levels past the cap. A bought
// product is booked before the popup opens, so the popup only shows it; every payout is the
// caller's.
class PickUpChestAlert : public engine::Component, public IChestPopup {
public:
    static constexpr float kSmallCatchDelay = 0.8f;
    static constexpr const char* kOpenTrigger = "OpenChest";

    float pack1CoinCount = 6, pack2CoinCount = 10, pack3CoinCount = 16, chestCoinCount = 8;
    engine::Ref<MoveCoin> chestMoveCoin, packMoveCoin;

    engine::Ref<engine::GameObject> alert, moneyTopLabel, innerBar, ChestImageAnim, ChestImageGold, goldElement,
        smallBtnContainer;
    engine::Ref<ui::Button> smallCatchBtn, smallAdvBtn, catchButton;
    engine::Ref<ui::Text> smallCatchText, goldCountInButton;
    // 0 engine, 1 drill bit, 2 ladles, 3 storage, 4 gold.
    std::array<engine::Ref<engine::GameObject>, 5> elementsInChest;
    engine::Ref<ui::Image> chestImage;
    ui::SpritePtr smallChestSprite, mediumChestSprite, bigChestSprite, detailChestSprite, adsChestSprite,
        smallPackSprite, mediumPackSprite, bigPackSprite, rouletteGoldSprite, rouletteRandomDetailSprite;
    engine::Vector2 usualSize{420, 420}, smallChestSize{300, 300};
    IRewardedAdvert* advertise = nullptr;

    // Found at creation: the popup root's animation controller, the first text under reward
    // elements 0 to 3, element 4 and goldElement.
    engine::Ref<render2d::Animator> alertAnimator;
    std::array<engine::Ref<ui::Text>, 4> lvlTexts;
    engine::Ref<ui::Text> moneyCount, moneyCountGoldChest;

    void Awake() override;
    void Update() override;

    void OpenChestWithGold(ChestType chestType, bool withAdvert, const std::string& goldCount, Block<> action,
                           Block<> advAction, const std::string& goldCountX6) override;
    // Shows a part chest as it would be booked for the parts' levels now.
    void OpenChestWithFullDetails(const std::vector<int32_t>& detailsLvl, Block<> action);
    // Shows a part chest already booked.
    void ShowPartChest(const PartChestReward& reward, Block<> action);
    void OpenChestWithRandomDetail(int32_t detailIndex, int32_t detailLvl, Block<> action);
    void OpenChestWithSomeDetailsAndGold(int32_t detailIndex, int32_t detailLvl, const std::string& goldCount,
                                         Block<> action);

    void OpenAlert();
    void ClearAll();
    void HideAllButtons();
    void AddListenerToButton(Block<> action, bool isGold);
    // Finds the animator and the texts under the reward elements (again, after the scene parts
    // are set).
    void FindTexts();

    // Seconds until smallCatchBtn shows again; <= 0 when nothing waits.
    float SmallCatchPending() const { return smallCatchIn_; }
    bool IsOpen() const { return alert && alert->ActiveSelf(); }

private:
    static void Show(const engine::Ref<engine::GameObject>& part, bool show);
    void ShowButton(const engine::Ref<ui::Button>& button, bool show);
    void SetChestSize(engine::Vector2 size);
    std::string LevelText(int32_t lvl) const;
    void Fly(const engine::Ref<MoveCoin>& mover, float coins);

    float smallCatchIn_ = 0.0f;
};

// The small popup that announces a newly unlocked resource.
class ResAlert : public engine::Component, public IResourcePopup {
public:
    engine::Ref<ui::Image> resImage;
    engine::Ref<ui::Text> resName;
    engine::Ref<engine::GameObject> alert;
    engine::Ref<ui::Button> storageButton;

    void ShowResAlert(const ui::SpritePtr& resSprite, const std::string& name) override;
    void PressStorageButton();
};

}  // namespace Korvel::Delvmar
