#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/core/ImmutableList.h"

namespace Clans {

// One clan's entry in a battle.
class BattleClanData {
public:
    using Json = nlohmann::ordered_json;
    static constexpr const char* idKey = "id";
    static constexpr const char* scoreKey = "score";
    static constexpr const char* updateTimeKey = "time_upd";

    std::string id;  // the clan id
    double Score = 0;
    int64_t UpdateTime = 0;  // when the server last changed the score

    explicit BattleClanData(const Json* json);
    explicit BattleClanData(const Json& json) : BattleClanData(&json) {}
    bool IsDataForThisClan(const Json* json) const;
    // Takes the entry's score unless it is older than the one held.
    void Synchronize(const Json* json);
};

// One clan battle with its clans, kept in ranking order.
class Battle {
public:
    using Json = nlohmann::ordered_json;
    using ClanEntry = std::shared_ptr<BattleClanData>;
    static constexpr const char* idKey = "id";
    static constexpr const char* startDateKey = "start_date";
    static constexpr const char* endDateKey = "end_date";
    static constexpr const char* clansDataKey = "clans";

    int64_t id = 0;
    int64_t StartDate = 0;
    int64_t EndDate = 0;
    bool FinalBattleDataWasLoaded = false;  // an answer arrived at or after the end

    Battle();
    explicit Battle(const Json* data);
    explicit Battle(const Json& data) : Battle(&data) {}
    Battle(const Battle&) = delete;
    Battle& operator=(const Battle&) = delete;

    // False, changing nothing, for an absent node or another battle's id. Clans that stay keep
    // their entry objects.
    bool FromJson(const Json* json);
    bool FromJson(const Json& json) { return FromJson(&json); }
    const ImmutableList<ClanEntry>& ClansData() const { return clansDataImmutable; }
    bool IsOnProcess(int64_t actualTime) const { return StartDate <= actualTime && actualTime <= EndDate; }

    // Higher score first, then the earlier update, then the id's FNV-1a hash (the same order on
    // every device). Absent entries and ids go last.
    static int SortByScore(const BattleClanData* x, const BattleClanData* y);
    static uint64_t IdHash(const std::string& id);

private:
    std::vector<ClanEntry> clansData;
    ImmutableList<ClanEntry> clansDataImmutable;
};

}  // namespace Clans
