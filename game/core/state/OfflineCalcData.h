#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace Korvel::Delvmar {

// The state restored by one offline replay, handed to every LoadGame subscriber. Times are
// seconds; a negative spawn tick means that timer does not run yet.
class OfflineCalcData {
public:
    OfflineCalcData() = default;
    // Arguments in the replay's order (which differs from the declaration order below).
    OfflineCalcData(double subscribeTime, double deep, double bigBeamHealth, double smallBeamHealth,
                    double smallBeamSpawnTime, double resourcesInStorage, bool bigBeamIsSet, bool smallBeamIsSet,
                    std::vector<double> resourcesCount, int32_t locationNumber, double chestSpawnTick,
                    double boxesSpawnTick, double chestDelay, double kmIdForRes, bool bigChestIsSet,
                    double ladleBoostTime, double ladleChanges, double ladleRefreshTime, double boosterSpawnTick,
                    double bigBeamGasTime)
        : chestDelay(chestDelay),
          subscribeTime(subscribeTime),
          deep(deep),
          bigBeamHealth(bigBeamHealth),
          smallBeamHealth(smallBeamHealth),
          smallBeamSpawnTime(smallBeamSpawnTime),
          resourcesInStorage(resourcesInStorage),
          locationNumber(locationNumber),
          bigBeamIsSet(bigBeamIsSet),
          smallBeamIsSet(smallBeamIsSet),
          resourcesCount(std::move(resourcesCount)),
          chestSpawnTick(chestSpawnTick),
          boxesSpawnTick(boxesSpawnTick),
          kmIdForRes(kmIdForRes),
          bigChestIsSet(bigChestIsSet),
          ladleBoostTime(ladleBoostTime),
          ladleChanges(ladleChanges),
          ladleRefreshTime(ladleRefreshTime),
          boosterSpawnTick(boosterSpawnTick),
          bigBeamGasTime(bigBeamGasTime) {}

    double chestDelay = 0.0;          // the shop's chest delay left
    double subscribeTime = 0.0;       // subscription seconds left (read by nothing)
    double deep = 0.0;                // whole metres
    double bigBeamHealth = 0.0;
    double smallBeamHealth = 0.0;
    double smallBeamSpawnTime = 0.0;  // seconds left on the small-beam timer
    double resourcesInStorage = 0.0;  // the replay's stored amount (read by nothing)
    int32_t locationNumber = 0;
    bool bigBeamIsSet = false;
    bool smallBeamIsSet = false;
    std::vector<double> resourcesCount;  // per resource kind, by position
    double chestSpawnTick = 0.0;
    double boxesSpawnTick = 0.0;
    double kmIdForRes = 0.0;  // row of the depth-change table in force (read by nothing)
    bool bigChestIsSet = false;
    double ladleBoostTime = 0.0;
    double ladleChanges = 0.0;
    double ladleRefreshTime = 0.0;
    double boosterSpawnTick = 0.0;
    double bigBeamGasTime = 0.0;
};

}  // namespace Korvel::Delvmar
