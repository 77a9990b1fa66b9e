/*
 * Works out what happened in the mine while the player was away. A fetch points the controller at
 * the saved lists, CalcOfflineDeep replays the absence second by second (production, drilling,
 * beams and spawn timers), and LoadGame sends the outcome in one event. The same replay, run over
 * a fixed horizon, predicts the times for the notifications; there SkipQuietSeconds can take long
 * uniform stretches in one go. Both uses share the member fields and the fetched lists, so a fetch
 * has to succeed before a replay, and a replay has to run before LoadGame.
 */
#include "game/core/offline/OfflineController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/core/JSONNodeExtension.h"
#include "game/core/events/EventManager.h"
#include "game/core/offline/GameNotifications.h"
#include "game/core/offline/ReplaySteps.h"
#include "game/core/save/GameSave.h"
#include "game/core/state/GameData.h"
#include "game/core/state/SaveKeys.h"
#include "game/core/text/DelvmarLocalizator.h"
#include "platform/engine/Log.h"

namespace Korvel::Delvmar {

using Managers::EventManager;
using Save::SaveCreator;
namespace J = JSONNodeExtension;

namespace {
constexpr int32_t kNoBoundary = std::numeric_limits<int32_t>::max();
// 2^31 as a float: one more than the boundary of the last location.
constexpr float kEndlessHealth = 2147483648.0f;
constexpr double kNever = std::numeric_limits<double>::infinity();

// Cuts toward zero and clamps before the cast, because converting an out-of-range double to an
// integer is undefined in C++. So 2.9 gives 2 and 1e12 gives 2147483647; NaN, which clamp would
// let through, gives 0.
int32_t ToInt(double value) {
    if (std::isnan(value)) return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
}

// The value of the first item of a list holding key; null when none does.
const nlohmann::ordered_json* First(const nlohmann::ordered_json& list, std::string_view key) {
    // The result points into the list itself, so it is good only as long as the list is kept.
    if (!list.is_array()) return nullptr;
    for (const auto& item : list) {
        if (const auto* value = J::Member(item, key)) return value;
    }
    return nullptr;
}

// A resource's stored count, whether its values are one object or a list of one-key objects.
double StoredCount(const nlohmann::ordered_json& values) {
    if (const auto* count = J::Member(values, SaveKeys::countKey)) return std::trunc(J::GetDoubleOrDefault(count, 0.0));
    if (const auto* count = First(values, SaveKeys::countKey)) return std::trunc(J::GetDoubleOrDefault(count, 0.0));
    return 0.0;
}
}  // namespace

OfflineController::OfflineController(int64_t seconds, const GameConfigurationManager& config) : config_(config) {
    // Negative seconds count as no absence, and kMaxTick bounds how many seconds are replayed.
    tick = static_cast<int32_t>(std::clamp<int64_t>(seconds, 0, kMaxTick));
    if (InitSaveData()) {
        isReload = false;
        CalcOfflineDeep(false);
        LoadGame();
    } else {
        EventManager::ColdStartEvent();
    }
    EventManager::SetNotifications.Subscribe(lifetime_, [this] { CalcTimeFromNotifications(); });
}

void OfflineController::ReloadGame(int64_t seconds) {
    if (GameData::AdvertiseLoad || GameData::BuyLoad) return;
    tick = static_cast<int32_t>(std::clamp<int64_t>(seconds, 0, kMaxTick));
    // With a list missing, the running game is left as it is; unlike the constructor, a reload
    // sends no cold start event.
    if (!InitResaveData()) return;
    isReload = true;
    CalcOfflineDeep(false);
    LoadGame();
}

bool OfflineController::InitSaveData() { return Fetch(false); }
bool OfflineController::InitResaveData() { return Fetch(true); }

bool OfflineController::Fetch(bool reload) {
    // The lists are read where the entry keeps them (every save's notification run reads them):
    // the entry is held until the next fetch.
    const auto get = [this, reload](const std::string& key) {
        return reload ? &SaveCreator::ReloadList(key, fetched_) : &SaveCreator::LoadList(key, fetched_);
    };
    loadDrillData_ = get(SaveKeys::drillSaveKey);
    loadGameControllerData_ = get(SaveKeys::gameControllerSaveKey);
    loadShopData_ = get(SaveKeys::shopSaveKey);
    loadLocationsData_ = get(SaveKeys::locationSaveKey);
    loadStorageData_ = get(SaveKeys::storageSaveKey);
    loadSpawnData_ = get(SaveKeys::spawnTimeControllerSaveKey);
    beamSpawnerData_ = get(SaveKeys::beamSpawnerSaveKey);
    loadGarageData_ = get(SaveKeys::garageSaveKey);
    // The garage list is not required: without it no ladle level is found, the multiplier is 0,
    // and the replay drills without producing anything.
    return loadDrillData_->is_array() && loadGameControllerData_->is_array() && loadShopData_->is_array() &&
           loadLocationsData_->is_array() && loadStorageData_->is_array() && loadSpawnData_->is_array() &&
           beamSpawnerData_->is_array();
}

float OfflineController::GetActualBoerSpeed() const {
    return J::GetFloatOrDefault(First(*loadDrillData_, SaveKeys::actualBoerSpeedKey), 0.0f);
}

float OfflineController::GetActualLadlesBoost() const {
    const auto* level = First(*loadGarageData_, SaveKeys::ladleLvlDataKey);
    if (level == nullptr) return 0.0f;
    const int64_t lvl = J::GetLongOrDefault(level, 0);
    const auto& rows = config_.detailData.ladle;
    // A level outside the rows produces nothing.
    if (lvl < 1 || static_cast<uint64_t>(lvl) > rows.size()) return 0.0f;
    // Levels count from 1, so level 1 reads row 0.
    return rows[static_cast<size_t>(lvl - 1)].multiplier;
}

void OfflineController::GetGCData() {
    // If several items hold the key, the last one wins; if none does, the field keeps the value it
    // had before this call. The shop values below follow the same rule.
    for (const auto& item : *loadGameControllerData_) {
        if (const auto* v = J::Member(item, SaveKeys::deepDataKey)) actualDeep = ToInt(J::GetDoubleOrDefault(v, 0.0));
    }
    if (!(*loadShopData_).is_array()) return;
    for (const auto& item : *loadShopData_) {
        if (const auto* v = J::Member(item, SaveKeys::chestDelayDataKey)) chestDelay = J::GetIntOrDefault(v, 0);
        if (const auto* v = J::Member(item, SaveKeys::ladleBoostTimeDataKey)) ladleBoostTime = J::GetIntOrDefault(v, 0);
        if (const auto* v = J::Member(item, SaveKeys::ladleChangesDataKey)) ladleChanges = J::GetIntOrDefault(v, 0);
        if (const auto* v = J::Member(item, SaveKeys::ladleRefreshTimeDataKey)) ladleRefreshTime = J::GetIntOrDefault(v, 0);
    }
}

int32_t OfflineController::LastLocation() const {
    const size_t n = config_.locationData.allLocationArray.size();
    return n == 0 ? 0 : static_cast<int32_t>(std::min<size_t>(n - 1, kNoBoundary));
}

const LocationData::Location& OfflineController::LocationAt(int32_t index) const {
    return RowAt(config_.locationData.allLocationArray, static_cast<size_t>(std::clamp(index, 0, LastLocation())));
}

void OfflineController::GetLocationDataSave() {
    actualLocationNumber = 0;
    if (const auto* v = First(*loadLocationsData_, SaveKeys::actualLocationDataKey)) {
        // A location beyond the list is the last one.
        actualLocationNumber = std::clamp(J::GetIntOrDefault(v, 0), 0, LastLocation());
    }
}

void OfflineController::GetSpawnData() {
    int bstk = 0;
    // An item sets at most one timer, since the keys are tried in turn and the first one found
    // ends the chain.
    for (const auto& item : *loadSpawnData_) {
        if (const auto* v = J::Member(item, SaveKeys::smallBeamSpawnTimeKey)) {
            smallBeamSpawnTick = J::GetIntOrDefault(v, 0);
        } else if (const auto* c = J::Member(item, SaveKeys::chestsSpawnTimeKey)) {
            chestSpawnTick = J::GetIntOrDefault(c, 0);
        } else if (const auto* b = J::Member(item, SaveKeys::boxesSpawnTimeKey)) {
            // The list holds "bstk" twice: the box timer first, the booster timer second.
            if (bstk++ == 0) boxesSpawnTick = J::GetIntOrDefault(b, 0);
            else boostSpawnTick = J::GetIntOrDefault(b, 0);
        }
    }
}

void OfflineController::CalcBigChestSpawnDeep(float deep) {
    // Takes the first listed kilometre that lies deeper than deep, so the list must run upward for
    // this to be the nearest one. With 1 and 3 listed, a depth of 1000 gives 3000, because 1000 is
    // not deeper than itself.
    for (int32_t km : RowAt(config_.dropData.drop, DropData::bigChestRow).spawnKM) {
        if (static_cast<double>(km) * 1000.0 > deep) {
            bigChestSpawnDeep = static_cast<double>(km) * 1000.0;
            return;
        }
    }
    // Past the last listed kilometre no further big chest is due.
    bigChestSpawnDeep = kNever;
}

// The replay's working values, shared with the stretches a notification run takes at once.
struct OfflineController::Working {
    // The references write straight into the locals of CalcOfflineDeep, while the const members
    // are a snapshot, so this is built anew for each skip. It is filled by position: a member
    // added or moved here must be added or moved in the braces of skipQuiet too.
    float& d;
    const float speed, rigidity, ladle;
    const int32_t boundary;
    bool &bigSet, &smallSet;
    float &bigHealth, &smallHealth, &gas;
    const float fullBigHealth;
    int32_t& smallTimer;
    double& filled;
    const double free;
    const std::vector<double>* const production;
    const double rowLow, rowHigh, futureMin, chestStart, boosterStart, boxesStart;
    std::vector<double>& amounts;  // the production list times the ladle multiplier
    const std::vector<double>*& amountsFor;
};

// Each replayed second first produces, then does exactly one of three things: stand at the big
// beam, stand at a small beam, or drill. A normal run leaves its outcome in the fields that
// LoadGame reads; a notification run only measures the nf times and returns before those fields
// are written.
void OfflineController::CalcOfflineDeep(bool notificationCalc) {
    if (notificationCalc) {
        nfFullStorTime = nfNewResTime = nfKingOfBeamTime = 0.0;
        nfFullStorTimeIsCalc = nfNewResTimeIsCalc = nfKingOfBeamTimeIsCalc = false;
    }
    float speed = GetActualBoerSpeed();
    // A damaged speed (endless, negative) drills nothing rather than upward or to nowhere.
    if (!std::isfinite(speed) || speed < 0) speed = 0.0f;
    const float ladle = GetActualLadlesBoost();
    GetGCData();
    GetLocationDataSave();
    float rigidity = LocationAt(actualLocationNumber).rigidity;

    savedBigBeam_ = J::GetBoolOrDefault(First(*beamSpawnerData_, SaveKeys::bigBeamStateKey), false);
    savedSmallBeam_ = J::GetBoolOrDefault(First(*beamSpawnerData_, SaveKeys::smallBeamStateKey), false);
    savedBeamHealth_ = J::GetFloatOrDefault(First(*beamSpawnerData_, SaveKeys::beamHealthKey), 0.0f);
    for (const auto& item : *beamSpawnerData_) {
        if (const auto* v = J::Member(item, SaveKeys::gasTimeKey)) bigBeamGasTime = J::GetFloatOrDefault(v, 0.0f);
    }

    const int32_t last = LastLocation();
    // The big beam stands where the next location starts: a startKm of 5 gives a boundary of 5000.
    // The last location has no next one and gets a boundary that stands for none.
    const auto boundaryAfter = [&](int32_t location) {
        return location >= last ? kNoBoundary
                                : ToInt(static_cast<double>(LocationAt(location + 1).startKm) * 1000.0);
    };
    int32_t boundary = boundaryAfter(actualLocationNumber);

    const SpawnData& spawn = config_.spawnData;
    const int32_t beamSpawnTime = spawn.beamSpawnTime;
    GetSpawnData();
    int32_t smallTimer = smallBeamSpawnTick;

    float fullBigHealth = kEndlessHealth;
    bigBeamGasTimeStart = kEndlessHealth;
    if (actualLocationNumber < last) {
        bigBeamGasTimeStart = LocationAt(actualLocationNumber + 1).bigBeamFuckupTime;
        fullBigHealth = static_cast<float>(LocationAt(actualLocationNumber + 1).kingBeamHealth);
    }
    bool bigSet = savedBigBeam_;
    bool smallSet = savedSmallBeam_;
    // The save holds a single beam health, which belongs to whichever beam is marked as set. A
    // saved 0 is read as no health stored, and the beam then starts with its full health.
    float bigHealth = bigSet && savedBeamHealth_ != 0.0f ? savedBeamHealth_ : fullBigHealth;
    float smallHealth = smallSet && savedBeamHealth_ != 0.0f
                            ? savedBeamHealth_
                            : static_cast<float>(LocationAt(actualLocationNumber).smallBeamHealth);
    // A big beam reached during the replay starts with its full gas time, not a count left over.
    float gas = bigSet ? bigBeamGasTime : bigBeamGasTimeStart;

    double stored = 0.0, capacity = 0.0;
    for (const auto& item : *loadStorageData_) {
        if (const auto* r = J::Member(item, SaveKeys::resourceKey)) {
            stored = 0.0;
            if (const auto* kinds = J::Member(*r, SaveKeys::resourceKey); kinds != nullptr && kinds->is_array()) {
                // Each kind is an object with one key, the resource, whose value holds the count.
                // Entries of another shape add nothing to the stored total.
                for (const auto& kind : *kinds) {
                    if (kind.is_object() && kind.size() == 1) stored += StoredCount(kind.begin().value());
                }
            }
        }
        if (const auto* v = J::Member(item, SaveKeys::storageStockKey)) capacity = std::trunc(J::GetDoubleOrDefault(v, 0.0));
        if (const auto* v = J::Member(item, SaveKeys::setBigChestKey)) bigChestIsSet = J::GetBoolOrDefault(v, false);
    }
    // This can be zero or negative when the storage is full or overfull; the replay then produces
    // nothing, because filled starts at 0 and is not below it.
    freeStorageSpace = capacity - stored;

    float d = static_cast<float>(actualDeep);
    std::vector<double> startList;
    futureList_.clear();
    for (const auto& res : config_.resourcesData.resources) {
        // Resources opened above the current depth produce from the start; the others are kept as
        // depths still to be reached. The comparison is strict, so with a depth of 3000 a resource
        // opening at 3 km still counts as future.
        if (static_cast<double>(res.openDeep) * 1000.0 < d) startList.push_back(res.startCount);
        else futureList_.push_back(static_cast<float>(res.openDeep));
    }
    resCounts.assign(startList.size() + 1, 0.0);
    CalcBigChestSpawnDeep(d);

    // The depth-change rows as doubles, with the row in force cached until the depth passes the
    // next row's start.
    const auto& rows = config_.resourcesDeepChangeData.resourcesData;
    std::vector<std::vector<double>> rowLists;
    rowLists.reserve(rows.size());
    for (const auto& row : rows) rowLists.emplace_back(row.resourcesCountArr.begin(), row.resourcesCountArr.end());
    static const std::vector<double> kEmpty;
    const std::vector<double>* production = &startList;
    // These limits are the wrong way round on purpose: no depth fits between them, so the first
    // second deeper than 1000 has to pick a row.
    double rowLow = kNever, rowHigh = -kNever;  // the cached row holds for rowLow <= d < rowHigh
    const auto pickRow = [&] {
        ptrdiff_t found = -1;
        // Searching from the end finds the last listed row that the depth has reached, so all rows
        // after it start deeper. The smallest of their starts is therefore the depth at which the
        // choice must be made again.
        for (ptrdiff_t i = static_cast<ptrdiff_t>(rows.size()) - 1; i >= 0; --i) {
            if (static_cast<double>(rows[static_cast<size_t>(i)].kilometer) * 1000.0 <= d) {
                found = i;
                break;
            }
        }
        rowLow = found < 0 ? -kNever : static_cast<double>(rows[static_cast<size_t>(found)].kilometer) * 1000.0;
        rowHigh = kNever;
        for (size_t j = static_cast<size_t>(found + 1); j < rows.size(); ++j)
            rowHigh = std::min(rowHigh, static_cast<double>(rows[j].kilometer) * 1000.0);
        // Deeper than 1000 with no row reached, nothing is produced; the starting list is not used
        // as a substitute.
        production = found < 0 ? &kEmpty : &rowLists[static_cast<size_t>(found)];
    };
    double futureMin = kNever;
    for (float v : futureList_) futureMin = std::min(futureMin, static_cast<double>(v) * 1000.0);

    const double chestStart = static_cast<double>(spawn.chestsKmSpawnStart) * 1000.0;
    const double boosterStart = static_cast<double>(spawn.boosterSpawnStart) * 1000.0;
    const double boxesStart = static_cast<double>(spawn.boxesKmSpawnStart) * 1000.0;
    const auto countDown = [](int32_t timer, float depth, double start, int32_t period) {
        // The -1 marks a timer whose depth is not reached yet. From there the period is loaded on
        // one second and counted down to 0 over the next ones, so a period of 3 runs 3, 2, 1, 0, 3
        // and repeats every 4 seconds.
        if (depth < start) return -1;
        return timer < 1 ? period : timer - 1;
    };

    double filled = 0.0;
    const double free = freeStorageSpace;
    const int32_t seconds = tick;
    std::vector<double> amounts;
    const std::vector<double>* amountsFor = nullptr;
    const auto skipQuiet = [&](int64_t limit) {
        return SkipQuietSeconds(limit, Working{d, speed, rigidity, ladle, boundary, bigSet, smallSet, bigHealth, smallHealth,
                                               gas, fullBigHealth, smallTimer, filled, free, production, rowLow, rowHigh,
                                               futureMin, chestStart, boosterStart, boxesStart, amounts, amountsFor});
    };
    for (int32_t s = 0; s < seconds; ++s) {
        if (notificationCalc && stepNotificationRuns) {
            // The seconds taken are added to s, and second s is then replayed by the body below,
            // unless the horizon has been reached.
            s += static_cast<int32_t>(skipQuiet(seconds - s));
            if (s >= seconds) break;
        }
        // On a first load the drill stops as soon as the storage is full. A beam it is standing at
        // is still played on, because the stop needs a running small-beam timer and no big beam. A
        // reload drills on with a full storage.
        if (smallTimer >= 1 && !bigSet && filled >= free && !isReload) break;
        if (notificationCalc && !nfNewResTimeIsCalc) {
            nfNewResTime += 1.0;
            // futureMin is the shallowest depth still ahead, so one comparison shows that nothing
            // has opened and the list is walked only in the second in which something has.
            if (d >= futureMin) {
                for (auto it = futureList_.begin(); it != futureList_.end(); ++it) {
                    if (static_cast<double>(*it) * 1000.0 <= d) {
                        nfNewResTimeIsCalc = true;
                        futureList_.erase(it);
                        break;
                    }
                }
                futureMin = kNever;
                for (float v : futureList_) futureMin = std::min(futureMin, static_cast<double>(v) * 1000.0);
            }
        }
        // Down to and including 1000 the starting list stays in force; deeper, a new row is looked
        // up only when the depth has left the range of the cached one.
        if (d > 1000.0f && !(d >= rowLow && d < rowHigh)) pickRow();
        if (resCounts.size() < production->size()) resCounts.resize(production->size(), 0.0);

        if (filled < free) {
            if (notificationCalc) nfFullStorTime += 1.0;
            const std::vector<double>& list = *production;
            for (size_t i = 0; i < list.size(); ++i) {
                const double amount = list[i] * static_cast<double>(ladle);
                if (amount == 0.0) continue;
                filled += amount;
                if (filled >= free) {
                    // Only the part that still fits is counted. With 10 free, 8 filled and an
                    // amount of 5, filled becomes 13, the overshoot is 3 and the resource gets 2.
                    // Resources later in the list get nothing in that second.
                    resCounts[i] += amount - (filled - free);
                    filled = free;
                    if (notificationCalc) {
                        nfFullStorTimeIsCalc = true;
                        // A full storage ends the prediction, so a new resource or a big beam that
                        // would come later is not announced.
                        return;
                    }
                    break;
                }
                resCounts[i] += amount;
            }
        }

        // The rigidity is the share of the speed that the rock takes away, and the speed is per
        // minute: a speed of 60 with a rigidity of 0.2 leaves 48, which is 0.8 deeper per second.
        const float effective = speed - speed * rigidity;
        const float next = d + effective / 60.0f;
        if (bigSet || next > static_cast<float>(boundary)) {
            if (notificationCalc && !nfKingOfBeamTimeIsCalc) {
                // The drill stands at the big beam after the seconds replayed so far.
                nfKingOfBeamTimeIsCalc = true;
                nfKingOfBeamTime = static_cast<double>(s);
            }
            // The gas is spent before the drill hits, and the second in which it runs out restores
            // the beam instead of damaging it. With gas 3, health 100 and a damage of 40, the
            // health goes 60, 20 and back to 100, so this beam holds for good; a health of 80
            // would break on the second hit.
            gas -= 1.0f;
            if (gas <= 0.0f) {
                gas = bigBeamGasTimeStart;
                bigHealth = fullBigHealth;
                d = static_cast<float>(boundary);
                bigSet = true;
            } else {
                // The damage is the whole part of the effective speed, so a drill slower than 1
                // does none.
                bigHealth -= std::trunc(effective);
                if (bigHealth > 0.0f) {
                    d = static_cast<float>(boundary);
                    bigSet = true;
                } else {
                    // Kept because boundary moves on to the next location below, while the drill
                    // has to go on from the beam it has just broken.
                    const int32_t oldBoundary = boundary;
                    actualLocationNumber = std::min(actualLocationNumber + 1, last);
                    // The next big beam is the new location's own: its health, the health a gas
                    // reset restores and its full gas time.
                    if (actualLocationNumber >= last) {
                        boundary = kNoBoundary;
                        bigHealth = kEndlessHealth;
                        bigBeamGasTimeStart = kEndlessHealth;
                    } else {
                        boundary = boundaryAfter(actualLocationNumber);
                        bigHealth = static_cast<float>(LocationAt(actualLocationNumber + 1).kingBeamHealth);
                        bigBeamGasTimeStart = LocationAt(actualLocationNumber + 1).bigBeamFuckupTime;
                    }
                    fullBigHealth = bigHealth;
                    gas = bigBeamGasTimeStart;
                    rigidity = LocationAt(actualLocationNumber).rigidity;
                    bigSet = false;
                    d = static_cast<float>(oldBoundary);
                }
            }
        } else if (smallTimer <= 0) {
            // A small beam loses 1 health per second whatever the drill's speed: with a health of
            // 5 it stands for four seconds and breaks in the fifth. Meanwhile the depth and the
            // chest, booster and box timers stand still.
            smallHealth -= 1.0f;
            if (smallHealth <= 0.0f) {
                smallSet = false;
                smallTimer = beamSpawnTime;
                smallHealth = static_cast<float>(LocationAt(actualLocationNumber).smallBeamHealth);
            } else {
                smallSet = true;
            }
        } else {
            // One big chest waits at a time: while one is set, passing the next depth changes
            // nothing. The next depth is chosen as soon as a chest is set.
            if (d >= bigChestSpawnDeep && !bigChestIsSet) {
                bigChestIsSet = true;
                CalcBigChestSpawnDeep(d);
            }
            chestSpawnTick = countDown(chestSpawnTick, d, chestStart, spawn.chestsSpawnTime);
            boostSpawnTick = countDown(boostSpawnTick, d, boosterStart, spawn.boosterSpawnTime);
            smallTimer -= 1;
            boxesSpawnTick = countDown(boxesSpawnTick, d, boxesStart, spawn.boxesSpawnTime);
            // The depth moves last, because the chest check and the timers above go by the depth
            // at which the second began. SkipQuietSeconds keeps to the same order.
            d = next;
        }
    }
    smallBeamSpawnTick = smallTimer;
    if (notificationCalc) return;

    offlineDeepL = ToInt(d);
    bigBeamHealthL = bigHealth;
    smallBeamHealthL = smallHealth;
    bigBeamIsSetL = bigSet;
    smallBeamIsSetL = smallSet;
    smallBeamTimeL = std::max(smallTimer, 0);
    const auto minusTick = [this](int32_t value) {
        // The whole absence is taken off, even if the replay stopped early at a full storage: a
        // delay of 100 after 30 seconds leaves 70, and after 200 seconds leaves 0. The subtraction
        // is done in 64 bits so that it cannot overflow.
        return static_cast<int32_t>(std::max<int64_t>(static_cast<int64_t>(value) - tick, 0));
    };
    chestDelay = minusTick(chestDelay);
    ladleBoostTime = minusTick(ladleBoostTime);
    ladleRefreshTime = minusTick(ladleRefreshTime);
    bigBeamGasTimeL = gas;
}

// Seconds in which each one does the same as the one before (drilling between two depths that
// matter, standing at a beam, whole small-beam or gas cycles, production inside one binade of
// the filled amount), taken at once with the results of taking them one by one. Returns how many
// were taken; the next second is then done on its own.
int64_t OfflineController::SkipQuietSeconds(int64_t limit, const Working& w) {
    namespace R = ReplaySteps;
    float& d = w.d;
    if (limit <= 0) return 0;
    // Picking a row, and below it enlarging resCounts, is left to the plain loop; returning 0
    // makes it replay one second, after which skipping can go on.
    if (d > 1000.0f && !(d >= w.rowLow && d < w.rowHigh)) return 0;
    const std::vector<double>& list = *w.production;
    if (resCounts.size() < list.size()) return 0;
    // The multiplied amounts are kept between calls and rebuilt only when another production list
    // is in force.
    if (w.amountsFor != w.production) {
        w.amounts.clear();
        for (double e : list) w.amounts.push_back(e * static_cast<double>(w.ladle));
        w.amountsFor = w.production;
    }
    const bool producing = w.filled < w.free;
    int64_t window = limit;
    if (producing) {
        // A trial on a copy tells how many seconds of production can be taken at once. The real
        // amount moves only at the end, by the seconds actually taken, since drilling or a beam
        // may cut the stretch shorter.
        double probe = w.filled;
        window = R::QuietProduction(probe, w.amounts, w.free, limit);
        if (window == 0) return 0;
    }

    const float effective = w.speed - w.speed * w.rigidity;
    const float step = effective / 60.0f;
    const float boundary = static_cast<float>(w.boundary);
    // The walk stops at a depth that is not below its limit, while the drill may still stand
    // exactly on the boundary. The next double above the boundary turns the strict test into one
    // that includes it.
    const double atMostBoundary = std::nextafter(static_cast<double>(boundary), kNever);
    const int32_t beamSpawnTime = config_.spawnData.beamSpawnTime;
    const float smallFull = static_cast<float>(LocationAt(actualLocationNumber).smallBeamHealth);
    const SpawnData& spawn = config_.spawnData;
    constexpr float kExactHealth = 8388608.0f;  // below 2^23 whole decrements stay exact
    // How many steps of the drill from d keep the depth below stop, at most cap.
    const auto stepsBelow = [&](double stop, int64_t cap) {
        float x = d;
        return R::Walk(x, step, stop, cap);
    };
    const auto drill = [&](int64_t k) {
        // The timers go by the depth before the move. One test serves for all k seconds, because
        // the caller ends the stretch at any start depth still ahead, so no timer switches on
        // halfway through.
        const float from = d;
        R::Walk(d, step, kNever, k);
        const auto timer = [&](int32_t& t, double start, int32_t period) {
            t = from < start ? -1 : R::CountDown(t, period, k);
        };
        timer(chestSpawnTick, w.chestStart, spawn.chestsSpawnTime);
        timer(boostSpawnTick, w.boosterStart, spawn.boosterSpawnTime);
        timer(boxesSpawnTick, w.boxesStart, spawn.boxesSpawnTime);
    };

    int64_t done = 0;
    // Several stretches can follow each other in one window, such as the rest of a small beam and
    // then the drilling after it; each pass starts from the state the last one left.
    while (done < window) {
        const int64_t left = window - done;
        if (w.smallTimer >= 1 && !w.bigSet && !producing && !isReload) break;  // the early stop
        // Up to and including 1000 the starting list holds, hence the next double above it;
        // deeper, the stretch must end where the next row starts. Until the new-resource time is
        // found, it must also end at the shallowest resource still ahead.
        double stopEvery = d > 1000.0f ? w.rowHigh : std::nextafter(1000.0, kNever);
        if (!nfNewResTimeIsCalc) stopEvery = std::min(stopEvery, w.futureMin);
        if (!(static_cast<double>(d) < stopEvery)) break;
        int64_t n = 0;
        if (w.bigSet) {
            // The first second at the beam belongs to the plain loop, which records the arrival
            // time and puts the depth on the boundary.
            if (d != boundary || !nfKingOfBeamTimeIsCalc) break;
            const float damage = std::trunc(effective);
            // Within these limits the repeated subtractions can be replaced by one multiplication;
            // outside them, and for NaN, the plain loop does the work.
            if (!(damage >= 0.0f && damage < 16777216.0f) || !(w.gas >= 1.0f && w.gas < kExactHealth)) break;
            if (damage > 0.0f && !(w.bigHealth > 0.0f && w.bigHealth < 16777216.0f)) break;
            // Seconds in which the health stays above 0 (from health h), and in which the gas does.
            const auto healthy = [&](float h) {
                // Without damage the beam holds without limit. Otherwise the hits that leave some
                // health are counted: a health of 100 with a damage of 40 gives 2, as the third
                // hit would leave -20.
                if (damage == 0.0f) return std::numeric_limits<int64_t>::max();
                return R::CountLeading(static_cast<R::Wide>(h) / damage, std::numeric_limits<int32_t>::max(), [&](int64_t j) {
                    return static_cast<double>(h) - static_cast<double>(j + 1) * static_cast<double>(damage) > 0.0;
                });
            };
            // The second in which the gas reaches 0 is not quiet: gas 3 gives 2 quiet seconds, and
            // so does gas 2.5.
            const int64_t gasQuiet = static_cast<int64_t>(std::ceil(w.gas)) - 1;
            const int64_t healthQuiet = healthy(w.bigHealth);
            const auto standFor = [&](int64_t k) {
                w.gas = static_cast<float>(static_cast<double>(w.gas) - static_cast<double>(k));
                w.bigHealth = static_cast<float>(static_cast<double>(w.bigHealth) -
                                                 static_cast<double>(k) * static_cast<double>(damage));
            };
            // If the health gives out first, the stretch ends before the breaking hit, which
            // changes the location and is left to the plain loop. Equal counts go to the restart
            // instead, because the gas is checked before the hit lands.
            if (healthQuiet < gasQuiet || gasQuiet >= left) {
                n = std::min({healthQuiet, gasQuiet, left});
                standFor(n);
            } else {
                // The quiet seconds, the one in which the gas restarts the beam, then whole cycles.
                n = gasQuiet + 1;
                w.gas = bigBeamGasTimeStart;
                w.bigHealth = w.fullBigHealth;
                const float g = w.gas;
                if (g >= 1.0f && g < kExactHealth && (damage == 0.0f || (w.bigHealth > 0.0f && w.bigHealth < 16777216.0f))) {
                    const int64_t cycle = static_cast<int64_t>(std::ceil(g));
                    // A beam that outlives one full gas time is restored again and again, and each
                    // cycle ends in the state it began with, so only the seconds need adding. With
                    // gas 2, a full gas of 3 and 20 seconds left, the restart takes 2 seconds and
                    // six cycles take the other 18.
                    if (healthy(w.bigHealth) >= cycle - 1) n += (left - n) / cycle * cycle;
                }
            }
        } else if (d + step > boundary) {
            // The second that would cross the boundary starts the big beam, which is the plain
            // loop's job.
            break;
        } else if (w.smallTimer <= 0) {
            const float h = w.smallHealth;
            if (std::isnan(h) || !(h < kExactHealth)) break;
            // The seconds before the one that breaks the beam: a health of 5 gives 4, so n becomes
            // 5 when the break fits into the window. A health below 1 breaks in the next second.
            const int64_t quiet = h >= 1.0f ? static_cast<int64_t>(std::ceil(h)) - 1 : 0;
            if (quiet >= left) {
                n = left;
                w.smallHealth = static_cast<float>(static_cast<double>(h) - static_cast<double>(n));
                w.smallSet = true;
            } else {
                n = quiet + 1;
                w.smallSet = false;
                w.smallTimer = beamSpawnTime;
                w.smallHealth = smallFull;
            }
        } else {
            if (!(step >= 0.0f)) break;
            // Drilling must stop short of any depth where the rules change: another production
            // row, a new resource, a big chest that is due, or the start of a timer.
            double stopDrill = stopEvery;
            if (!bigChestIsSet) stopDrill = std::min(stopDrill, bigChestSpawnDeep);
            for (double start : {w.chestStart, w.boosterStart, w.boxesStart})
                if (static_cast<double>(d) < start) stopDrill = std::min(stopDrill, start);
            // Whole cycles from a small beam just broken: the drilling, then the beam.
            if (w.smallTimer == beamSpawnTime && w.smallHealth == smallFull && smallFull < kExactHealth) {
                // This is at least 1, because the branch is reached only with a running small-beam
                // timer and that timer equals it here; the divisions below rely on that.
                const int64_t drilling = beamSpawnTime;
                const int64_t cycle = drilling + (smallFull >= 1.0f ? static_cast<int64_t>(std::ceil(smallFull)) : 1);
                // With a spawn time of 60 and a full health of 5, a cycle lasts 65 seconds, 60 of
                // which move the drill. If 200 seconds are left, 3 cycles fit.
                const int64_t most = left / cycle;
                if (most >= 1) {
                    // The depths from which the seconds start, and the one after the last, count.
                    const int64_t cap = most * drilling + 2;
                    const int64_t below = stepsBelow(stopDrill, cap);
                    const int64_t inside = stepsBelow(atMostBoundary, cap);
                    // The scarcest of time, rule changes and boundary decides. With 3 cycles
                    // fitting in time, 130 depths below the stop and 182 inside the boundary, the
                    // limits are 3, 129 / 60 = 2 and 180 / 60 = 3, so 2 cycles are taken.
                    const int64_t cycles = std::min({most, (below - 1) / drilling, (inside - 2) / drilling});
                    if (cycles >= 1) {
                        drill(cycles * drilling);
                        // Set back to the values a cycle starts with, since the last one ended
                        // with the beam breaking.
                        w.smallTimer = beamSpawnTime;
                        w.smallHealth = smallFull;
                        w.smallSet = false;
                        n = cycles * cycle;
                    }
                }
            }
            if (n == 0) {
                const int64_t most = std::min<int64_t>(w.smallTimer, left);
                // The stop limits where a second begins, but the boundary limits where it ends, so
                // one more step is asked for against the boundary and one is taken off.
                n = std::min(stepsBelow(stopDrill, most), stepsBelow(atMostBoundary, most + 1) - 1);
                if (n <= 0) break;
                drill(n);
                w.smallTimer -= static_cast<int32_t>(n);
            }
        }
        // Nothing could be taken, for instance when the next hit breaks the big beam; without this
        // exit the loop would not end.
        if (n <= 0) break;
        done += n;
    }
    if (done == 0) return 0;
    if (producing) {
        R::QuietProduction(w.filled, w.amounts, w.free, done);
        nfFullStorTime += static_cast<double>(done);
        for (size_t i = 0; i < w.amounts.size(); ++i) {
            // Adds the amount done times rather than multiplying once, because a product can round
            // differently from the repeated additions of the plain loop. Zero amounts are passed
            // over there too.
            if (w.amounts[i] != 0.0) R::Walk(resCounts[i], w.amounts[i], kNever, done);
        }
    }
    if (!nfNewResTimeIsCalc) nfNewResTime += static_cast<double>(done);
    return done;
}

// Reads what the last normal replay left behind, so CalcOfflineDeep(false) has to come first. The
// chest and ladle times already have the absence taken off.
void OfflineController::LoadGame() {
    OfflineCalcData ocd;
    ocd.deep = offlineDeepL;
    ocd.bigBeamHealth = bigBeamHealthL;
    ocd.smallBeamHealth = smallBeamHealthL;
    ocd.smallBeamSpawnTime = smallBeamTimeL;
    ocd.bigBeamIsSet = bigBeamIsSetL;
    ocd.smallBeamIsSet = smallBeamIsSetL;
    ocd.resourcesCount = resCounts;
    ocd.locationNumber = actualLocationNumber;
    ocd.chestSpawnTick = chestSpawnTick;
    ocd.boxesSpawnTick = boxesSpawnTick;
    ocd.boosterSpawnTick = boostSpawnTick;
    ocd.chestDelay = chestDelay;
    ocd.bigChestIsSet = bigChestIsSet;
    ocd.ladleBoostTime = ladleBoostTime;
    ocd.ladleChanges = ladleChanges;
    ocd.ladleRefreshTime = ladleRefreshTime;
    ocd.bigBeamGasTime = bigBeamGasTimeL;
    EventManager::LoadGameEvent(ocd);
}

// Replaces the whole schedule on each call. The old notifications are cleared before anything is
// checked, so if the lists cannot be used or the storage is full, none remain.
void OfflineController::CalcTimeFromNotifications() {
    if (GameData::AdvertiseLoad || GameData::BuyLoad) return;
    IGameNotifications* notifications = GameNotifications::Current();
    if (notifications != nullptr) notifications->ClearAllNotif();
    // The replay takes its length from tick, so the horizon is lent to it and the real absence is
    // put back afterwards, whether or not the fetch succeeded.
    const int32_t savedTick = tick;
    tick = kNotificationHorizon;
    const bool ready = InitResaveData();
    if (ready) CalcOfflineDeep(true);
    tick = savedTick;
    // A storage already full at the save has nothing to announce until the player is back.
    if (!ready || !(freeStorageSpace > 0)) return;
    const auto push = [notifications](const char* log, const char* title, const char* body, double seconds) {
        engine::LogInfo(log);
        // Without a manager the times are still worked out and logged, but nothing is scheduled.
        if (notifications == nullptr) return;
        notifications->SetNotification(DelvmarLocalizator::GetLocalizationString(title, Modificator::ToUpperFirst),
                                       DelvmarLocalizator::GetLocalizationString(body, Modificator::ToUpperFirst),
                                       seconds);
    };
    // An unset flag means the event was not met within the predicted seconds, so its time is only
    // a count of seconds and must not be used.
    if (nfFullStorTimeIsCalc && nfFullStorTime > 0)
        push("NOTIFICATION. FULL STORAGE - PUSH", "NOTIF_FULL_TITLE", "NOTIF_FULL_BODY", nfFullStorTime);
    // The count includes the second in which the resource is found, so 1 means its depth was
    // already reached at the save, as with a depth of 3000 and a resource opening at 3 km. That is
    // no news to announce.
    if (nfNewResTimeIsCalc && nfNewResTime > 1)
        push("NOTIFICATION. NEW RESOURCE - PUSH", "NOTIF_RES_TITLE", "NOTIF_RES_BODY", nfNewResTime);
    // A time of 0 means that the drill was at the big beam from the first replayed second, which
    // the player has already seen or is about to.
    if (nfKingOfBeamTimeIsCalc && nfKingOfBeamTime > 0)
        push("NOTIFICATION. BEAM - PUSH", "NOTIF_BEAM_TITLE", "NOTIF_BEAM_BODY", nfKingOfBeamTime);
}

}  // namespace Korvel::Delvmar
