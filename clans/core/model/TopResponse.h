#pragma once

#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "clans/core/model/Clan.h"
#include "clans/core/model/ClanModels.h"

namespace Clans {

// The answer of the world, local and newcomers' tops and of the recommendations.
class TopResponse {
public:
    using Json = nlohmann::ordered_json;

    std::shared_ptr<Clan> userClan;  // the player's clan, when the answer names it
    std::vector<std::shared_ptr<Clan>> clans;

    // "clans" may be an object (its member values) or an array whatever the flag says.
    TopResponse(const Json* data, bool clansIsDictionary);
    virtual ~TopResponse() = default;

    // A world top when "country_top" is an array.
    static std::shared_ptr<TopResponse> Build(const Json* data, bool clansIsDictionary);
    static std::shared_ptr<TopResponse> Build(const Json& data, bool clansIsDictionary) { return Build(&data, clansIsDictionary); }
};

class WorldTopResponse : public TopResponse {
public:
    std::vector<CountryTopEntry> countries;  // answer order

    WorldTopResponse(const Json* data, bool clansIsDictionary);
    static bool IsDataForWorldTop(const Json* data);
};

}  // namespace Clans
