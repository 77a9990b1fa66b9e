/*
 * Builds the model of a clan top from its JSON. Build picks the class by looking at the data, the
 * base constructor reads the player's clan and the clan list, and the world top then adds its
 * countries.
 */
#include "clans/core/model/TopResponse.h"

#include "clans/core/JsonRead.h"

namespace Clans {

using JsonRead::At;

TopResponse::TopResponse(const Json* data, bool) {
    if (!JsonRead::Present(data)) return;
    if (const auto* user = At(data, "user_clan")) userClan = std::make_shared<Clan>(user);
    JsonRead::ForEachEntry(At(data, "clans"), [this](const Json& entry) { clans.push_back(std::make_shared<Clan>(&entry)); });
}

std::shared_ptr<TopResponse> TopResponse::Build(const Json* data, bool clansIsDictionary) {
    if (WorldTopResponse::IsDataForWorldTop(data)) return std::make_shared<WorldTopResponse>(data, clansIsDictionary);
    return std::make_shared<TopResponse>(data, clansIsDictionary);
}

WorldTopResponse::WorldTopResponse(const Json* data, bool clansIsDictionary) : TopResponse(data, clansIsDictionary) {
    JsonRead::ForEachElement(At(data, "country_top"), [this](const Json& entry) { countries.emplace_back(&entry); });
}

// Only an array counts, so an object under "country_top" still gives a plain TopResponse.
bool WorldTopResponse::IsDataForWorldTop(const Json* data) {
    const auto* countries = At(data, "country_top");
    return countries != nullptr && countries->is_array();
}

}  // namespace Clans
