/*
 * Reads small clan records out of server JSON through the JsonRead helpers, and gives the clan
 * search its hash and the country top its order. The hash takes in the same four fields that the
 * defaulted equality compares, so equal searches hash alike; a field added to one must count in
 * the other.
 */
#include "clans/core/model/ClanModels.h"

#include "clans/core/JsonRead.h"

namespace Clans {

Model::ClanData::ClanData(const nlohmann::ordered_json* node)
    : id(JsonRead::Text(node, "clan_id")), title(JsonRead::Text(node, "title")),
      icon(Icon::Build(JsonRead::At(node, "icon"))) {}

size_t ClanSearch::GetHashCode() const {
    size_t h = std::hash<std::string>{}(search);
    const auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(std::hash<std::string>{}(country));
    mix(publicOnly ? 1 : 0);
    mix(canJoin ? 2 : 0);
    return h;
}

ClanTop::ClanTop(const nlohmann::ordered_json* node)
    : rewardDate(JsonRead::Long(node, "date_reward")), rewardPlace(JsonRead::Int(node, "place_reward")) {}

CountryTopEntry::CountryTopEntry(const nlohmann::ordered_json* node)
    : name(JsonRead::Text(node, "country")), total(JsonRead::Double(node, "total")) {}

int CountryTopEntry::CompareTo(const CountryTopEntry* other) const {
    if (other == nullptr) return 1;
    // Total 5 against 3 gives -1, so the larger total goes first.
    return total > other->total ? -1 : (total < other->total ? 1 : 0);
}

}  // namespace Clans
