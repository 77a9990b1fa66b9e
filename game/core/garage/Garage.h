#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/core/config/GameConfiguration.h"
#include "game/core/garage/GarageCell.h"
#include "game/core/garage/IGarageDrill.h"
#include "game/core/state/OfflineCalcData.h"
#include "game/core/timers/CountupTimer.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Controls.h"

namespace Korvel::Delvmar {

class GameController;

// The garage: the levels of the four drill parts (0 engine, 1 drill bit, 2 ladles, 3 storage),
// their prices and readiness, upgrades for money, for an advert or (engine) for several adverts,
// part packs, the swaps on the drill and its picture, list "G" and the engine-level attribution.
class Garage : public engine::Component {
public:
    static constexpr const char* kTag = "Garage";

    engine::Ref<engine::Component> drill;  // an IGarageDrill: the drill and the garage's drill picture
    engine::Ref<ui::Button> mineButton;
    engine::Ref<engine::GameObject> soSmallEngineLvlAlert;
    engine::Ref<GameController> gameController;
    std::vector<engine::Ref<GarageCell>> cells;

    static const std::array<int32_t, 32> swapDetailLvls;
    static const std::array<int32_t, 29> secondDetailLvls;
    static const std::array<int32_t, 29> thirdDetailLvls;

    std::array<int32_t, 4> lvlList{1, 1, 1, 1};
    int32_t maxLvl = 0;
    int32_t redyUpdates = 0;
    engine::Ref<CountupTimer> lastupgradeTimer, lastupgradeOnlineTimer;
    int32_t redyAdsCount = 0;

    void Awake() override;
    void Update() override;

    void UpgradeGold(int32_t index);
    void UpgradeAdv(int32_t index);
    void UpgradeEngine();
    void SetDetailOfChest(const std::vector<int32_t>& newlvlList);
    void IdleAdsDetail();
    void Load(const OfflineCalcData& ocd);
    void Save();
    void CreateInfo();
    void CheckRedyUpdates();
    void CheckDetailProgress();
    void ResetButtonEventsToAdvUp(int32_t index);
    // Whether the part's next level stays within what the current engine allows
    // ("max_other_detail_lvl": the engine's own level in the shipped data).
    bool CheckUpgrade(int32_t index) const;
    // The lowest engine level that lets the part go one level up.
    int32_t NeededEngineLvl(int32_t index) const;
    // Shows soSmallEngineLvlAlert for kSmallLvlAlertSeconds, then hides it. Nothing in the game
    // starts it.
    engine::Routine SmallLvlAlert();
    static constexpr double kSmallLvlAlertSeconds = 1.5;
    // The price of the part's next level; a part at its last level has none (0).
    double NextPrice(int32_t index) const;
    // The adverts the next engine level costs (0: it costs money).
    int32_t NextEngineAdverts() const;

    // The new level gets the full (animated) swap.
    static bool IsFullSwapLevel(int32_t newLvl);
    // The progress bar of a part at lvl: its new value, or nullopt-like -1 to keep it.
    static float ProgressFor(int32_t lvl);
    // "G" read back: levels within 1..maxLvl, "tlut" whole seconds, "fgas"; values of the wrong
    // type are skipped.
    struct SavedGarage {
        std::array<int32_t, 4> levels{1, 1, 1, 1};
        int64_t lastUpgrade = 0;
        bool firstGarageAlertShow = true;
    };
    static SavedGarage ReadSaved(const nlohmann::ordered_json& list, int32_t maxLvl);
    // Animated swaps waiting for the running one's end.
    size_t QueuedSwaps() const { return swapQueue_.size(); }
    bool SwapRunning() const { return swapRunning_; }

private:
    void VarInit();
    void BindButtons();
    void ResetEngineButton();
    void Upgrade(int32_t index, bool forAdv);
    void SwapBetteryAndHullAndEngine(bool silentOrFull, int32_t oldLvl);
    void UpStorageAction(bool full, int32_t oldLvl);
    void SwapPart(int32_t index, int32_t oldLvl, bool full);
    void SetDetailOnLoad();
    void StartSetDetails();
    void RestartTimers();
    void ShowAdvertButton(int32_t index, bool show);
    void PauseLoop();
    void CloseGarage();
    // Runs an animated swap now, or after the running one has ended. fn returns whether it
    // started one (which ends with UpgradeState(false)).
    void RunSwap(std::function<bool()> fn);
    void SwapEnded();
    engine::Routine NextSwap();
    IGarageDrill* Drill() const;
    GarageCell* Cell(int32_t index) const;
    int32_t Rows(int32_t index) const;
    // What the engine of that level allows the other parts to reach (0 for a level without a row).
    int32_t EngineAllows(int32_t engineLvl) const;

    DetailData config_;
    std::deque<std::function<bool()>> swapQueue_;
    bool swapRunning_ = false;
};

}  // namespace Korvel::Delvmar
