#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "game/world/locations/Location.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Graphics.h"

namespace Korvel::Delvmar {

class OfflineCalcData;
class GameConfigurationManager;

// Keeps the current location: applies its conditions to the mining loop, asks for the big beam at
// (or past) the next location's start kilometre, follows the location of every replay, draws the next location behind that beam and moves the game
// on when it breaks. Hands in the save list "LC".
class LocationController : public engine::Component {
public:
    static constexpr const char* kSaveKey = "LC";

    std::vector<engine::Ref<Location>> locations;
    engine::Ref<engine::GameObject> backgroundObj;
    // The mining loop's object (parent of the next location's background) and its conditions call.
    engine::Ref<engine::GameObject> gameControllerObject;
    std::function<void(const Location::States&)> setLocationConditions;
    // The attribution level event, with the new location number + 1.
    std::function<void(int32_t)> playerLvlEvent;
    engine::Ref<engine::GameObject> fakeSides;
    engine::Ref<ui::Image> startPosImage, pointPosImage, startPosInBeamImage, pointPosInBeamImage;
    engine::Ref<ui::Text> pointText, startPosText, actualLocationText, startPosTextInBeam, pointLocationTextInBeam;
    const GameConfigurationManager* gameConfigurationManager = nullptr;
    engine::Ref<engine::GameObject> fakeBG, fakeSidesForSpawn;
    bool loadBeamSpawn = false;
    int32_t lvl = 1;
    int32_t locationNumber = 0;
    bool isBigBeam = false;

    void Start() override;

    void Save();
    void Load(const OfflineCalcData& ocd);
    void CheckBigBeamSpawn();
    void BeamCreate(bool isBig, bool isLoad);
    void BeamKill();

private:
    const GameConfigurationManager& Config() const;
    Location* At(int32_t index) const;
    void SetLocationConditions();
    void SetAllPreview();
    void SetPointText();
    void NextLocationNumber();
    // A later load: moves on to the replayed location when it grew.
    void FollowReplay(int32_t number, bool bigBeamIsSet);
};

}  // namespace Korvel::Delvmar
