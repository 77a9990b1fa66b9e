#pragma once

#include <cstdint>
#include <functional>

#include "foundation/core/Delegates.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"

namespace Korvel::Delvmar {

class Beam;
class OfflineCalcData;
class GameConfigurationManager;

// Turns BeamSpawn into a beam in the shaft: makes the small or the big beam from its template with
// the location's configured health and advert share, swaps the mine HUD for the beam HUD, restores
// the beam from LoadGame, hands in the save list "BSC" and puts the HUD back on BeamCrash.
class BeamSpawner : public engine::Component {
public:
    static constexpr const char* kSaveKey = "BSC";

    engine::Vector3 bigBeamSpawnPos{};
    engine::Vector3 smallBeamSpawnPos{};
    engine::Ref<engine::GameObject> boostBar, smallBeamGrounds, grounds;
    engine::Ref<Beam> smallBeam, bigBeam;
    engine::Ref<ui::Button> breakBeamButton, adsBreakBeamButton;
    engine::Ref<ui::Text> breakBeamText;
    // Runs an action after a completed rewarded advert (the advert pacing).
    std::function<void(Block<>)> showRewardedAdvert;
    engine::Ref<ui::Slider> beamProgress, bigBeamProgress, gasProgress;
    engine::Ref<ui::Text> breakBigBeamText, gasText;
    engine::Ref<engine::GameObject> smallBeamContainer, bigBeamContainer, beamTapBar;
    engine::Ref<engine::GameObject> mainTapBar, mainCounterBar, mainMoneyContainer, mainSettingsButton;
    engine::Ref<ui::Text> textinAdsButton, bigBeamTimeText;
    engine::Ref<engine::GameObject> startGasAlert, fuckupGasAlert, alertEffect;
    // The parsed configuration; the process's one when not set.
    const GameConfigurationManager* gameConfigurationManager = nullptr;

    bool bigBeamState = false;
    bool smallBeamState = false;
    engine::Ref<Beam> actualBeam;
    double actualHealth = 0.0;
    double actualGasTime = 0.0;
    bool beamIsSet = false;

    void Start() override;

    void BeamCreate(bool isBig, bool isLoad);
    void BeamKill();
    void Load(const OfflineCalcData& ocd);
    void Save();
    void SetBeamHealthInfo(const std::string& health, bool isBig, const std::string& gas);

private:
    void CreateBigBeam();
    void CreateSmallBeam();
    void HideButtons();
    const GameConfigurationManager& Config() const;

    int64_t keptFrame_ = -1;  // the frame of the first load that kept a small beam's health
    int64_t resumeKeptFrame_ = -1;  // the frame of a later load that kept a big beam's health
};

}  // namespace Korvel::Delvmar
