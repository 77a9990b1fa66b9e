#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "clans/core/config/ClanParams.h"
#include "clans/core/config/IconContainers.h"
#include "clans/core/config/TemplateSets.h"
#include "clans/core/events/ClanEventsSettings.h"
#include "foundation/assets/Atlas.h"
#include "framework/core/ClansServices.h"
#include "framework/spritepacks/SpritePack.h"

namespace Clans {

// The clans settings: request secret and API version, templates, predefined icons, flags,
// event switches, the join score range and platform switches.
class ClansConfiguration {
public:
    std::string secret;  // request signing; never logged
    std::string serverApiVersion = "1.0.0";
    ClanPanels panels;
    ClanFragments fragments;
    ClanExternalFragments externalFragments;
    MessagePrefabsContainer messages;
    PredefinedIconsContainer profileIcons;
    PredefinedIconsContainer clanIcons;
    CountriesContainer countries;
    ClanEventsSettings clanEvents;
    double minScoreInviteRequirement = 0;
    double maxScoreInviteRequirement = 0;
    double stepScoreInviteRequirement = 0;
    bool gameCenterEnabled = false;  // no reader in this game
    bool gplayEnabled = false;       // the cards strip's play-services cards
    bool appStoreEnabled = false;    // the cards strip's store card
    TemplateRef gameSection;         // the game's own landing section; optional

    const std::string& Secret() const { return secret; }
    const std::string& ServerApiVersion() const { return serverApiVersion; }
    const ClanPanels& Panels() const { return panels; }
    const ClanFragments& Fragments() const { return fragments; }
    ClanExternalFragments& ExternalFragments() { return externalFragments; }
    const MessagePrefabsContainer& Messages() const { return messages; }
    const PredefinedIconsContainer& ProfileIcons() const { return profileIcons; }
    const PredefinedIconsContainer& ClanIcons() const { return clanIcons; }
    const CountriesContainer& Countries() const { return countries; }
    const ClanEventsSettings& ClanEvents() const { return clanEvents; }
    double MinScoreInviteRequirement() const { return minScoreInviteRequirement; }
    double MaxScoreInviteRequirement() const { return maxScoreInviteRequirement; }
    double StepScoreInviteRequirement() const { return stepScoreInviteRequirement; }
    bool GameCenterEnabled() const { return gameCenterEnabled; }
    bool GplayEnabled() const { return gplayEnabled; }
    bool AppStoreEnabled() const { return appStoreEnabled; }
    engine::GameObject* GameSection() const { return gameSection.Get(); }

    // The settings object: members named as the fields; sprites by name from the atlas. What is
    // missing or of another type keeps its default; the templates stay empty.
    static ClansConfiguration FromJson(const nlohmann::ordered_json* json, const Korvel::Dodevirur::Atlas* atlas);
};

// What the clans system is built from: the settings, the parameters and the framework's icons.
class ClanFullSettings {
public:
    std::shared_ptr<ClansConfiguration> configuration;
    ClanParams parameters;
    std::optional<SpritePack> softCurPack;
    std::optional<SpritePack> hadrCurPack;
    std::optional<SpritePack> scoreIconPack;
    SubscriptionSpritesContainer subsSprites;

    ClanFullSettings(std::shared_ptr<ClansConfiguration> configurationValue, ClanParams parametersValue,
                     std::optional<SpritePack> softCurrency, std::optional<SpritePack> hardCurrency,
                     std::optional<SpritePack> scoreIcon, SubscriptionSpritesContainer subscriptionSprites);

    // From what the clans feature hands over, sprites by name from the atlas.
    static ClanFullSettings FromSource(const ClanSettingsSource& source, const Korvel::Dodevirur::Atlas* atlas);
};

}  // namespace Clans
