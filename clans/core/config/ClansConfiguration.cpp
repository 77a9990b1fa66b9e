/*
 * Turns the settings JSON into typed members and bundles them with the parameters and the icon
 * packs. FromSource is the entry: it runs each part's own reader with the same atlas, then moves
 * the results into the bundle. The configuration sits behind a shared pointer, so copies of the
 * bundle share one configuration but hold their own parameters and packs.
 */
#include "clans/core/config/ClansConfiguration.h"

#include "clans/core/JsonRead.h"
#include "foundation/core/JSONNodeExtension.h"

namespace Clans {

using namespace JSONNodeExtension;
using JsonRead::At;

// Starts from a default object and overwrites a plain member only when its key holds the right
// type: "serverApiVersion": 2 is a number, so the version stays "1.0.0".
ClansConfiguration ClansConfiguration::FromJson(const nlohmann::ordered_json* json,
                                                const Korvel::Dodevirur::Atlas* atlas) {
    ClansConfiguration c;
    const auto text = [&](const char* key, std::string& field) {
        const auto* value = At(json, key);
        if (value != nullptr && value->is_string()) field = value->get<std::string>();
    };
    // Whole numbers count as well as fractions, so 100 reads as 100.0, while the quoted "100"
    // leaves the default.
    const auto number = [&](const char* key, double& field) {
        const auto* value = At(json, key);
        if (value != nullptr && value->is_number()) field = value->get<double>();
    };
    // Only true and false are taken; 1 or "true" leaves the default.
    const auto flag = [&](const char* key, bool& field) {
        const auto* value = At(json, key);
        if (value != nullptr && value->is_boolean()) field = value->get<bool>();
    };
    text("secret", c.secret);
    text("serverApiVersion", c.serverApiVersion);
    c.profileIcons = PredefinedIconsContainer::FromJson(At(json, "profileIcons"), atlas);
    c.clanIcons = PredefinedIconsContainer::FromJson(At(json, "clanIcons"), atlas);
    c.countries = CountriesContainer::FromJson(At(json, "countries"), atlas);
    c.clanEvents = ClanEventsSettings::FromJson(At(json, "clanEvents"));
    number("minScoreInviteRequirement", c.minScoreInviteRequirement);
    number("maxScoreInviteRequirement", c.maxScoreInviteRequirement);
    number("stepScoreInviteRequirement", c.stepScoreInviteRequirement);
    flag("gameCenterEnabled", c.gameCenterEnabled);
    flag("gplayEnabled", c.gplayEnabled);
    flag("appStoreEnabled", c.appStoreEnabled);
    return c;
}

ClanFullSettings::ClanFullSettings(std::shared_ptr<ClansConfiguration> configurationValue, ClanParams parametersValue,
                                   std::optional<SpritePack> softCurrency, std::optional<SpritePack> hardCurrency,
                                   std::optional<SpritePack> scoreIcon, SubscriptionSpritesContainer subscriptionSprites)
    : configuration(std::move(configurationValue)),
      parameters(std::move(parametersValue)),
      softCurPack(std::move(softCurrency)),
      hadrCurPack(std::move(hardCurrency)),
      scoreIconPack(std::move(scoreIcon)),
      subsSprites(std::move(subscriptionSprites)) {}

// A pack whose reader yields nothing stays an empty optional here, unlike in the icon containers,
// which replace it with a pack without sprites.
ClanFullSettings ClanFullSettings::FromSource(const ClanSettingsSource& source, const Korvel::Dodevirur::Atlas* atlas) {
    return ClanFullSettings(std::make_shared<ClansConfiguration>(ClansConfiguration::FromJson(&source.configuration, atlas)),
                            ClanParams::FromSettings(source.parameters), SpritePack::FromJson(source.softCurPack, atlas),
                            SpritePack::FromJson(source.hadrCurPack, atlas), SpritePack::FromJson(source.scoreIconPack, atlas),
                            SubscriptionSpritesContainer::FromJson(source.subsSprites, atlas));
}

}  // namespace Clans
