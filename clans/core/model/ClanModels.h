#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "clans/core/model/Icon.h"

namespace Clans {

namespace Model {
// The short clan record of the players-clans answer.
struct ClanData {
    std::string id;
    std::string title;
    std::shared_ptr<Icon> icon;

    explicit ClanData(const nlohmann::ordered_json* node);
};
}  // namespace Model

// What the clan search looks for.
struct ClanSearch {
    std::string search;
    std::string country;
    bool publicOnly = false;
    bool canJoin = false;  // only clans whose join requirement the player's score meets

    ClanSearch(std::string searchText, std::string countryCode, bool onlyPublic, bool onlyJoinable)
        : search(std::move(searchText)), country(std::move(countryCode)), publicOnly(onlyPublic), canJoin(onlyJoinable) {}
    bool operator==(const ClanSearch&) const = default;
    size_t GetHashCode() const;
};

// The local player's clan-top reward, from the "top" member of the main info.
struct ClanTop {
    int64_t rewardDate = 0;
    int rewardPlace = 0;

    ClanTop() = default;
    explicit ClanTop(const nlohmann::ordered_json* node);
};

// One country in the world top.
struct CountryTopEntry {
    std::string name;  // country code
    double total = 0;

    CountryTopEntry() = default;
    explicit CountryTopEntry(const nlohmann::ordered_json* node);
    // Higher total first; equal totals compare equal; an absent other sorts first.
    int CompareTo(const CountryTopEntry* other) const;
};

}  // namespace Clans

template <>
struct std::hash<Clans::ClanSearch> {
    size_t operator()(const Clans::ClanSearch& s) const { return s.GetHashCode(); }
};
