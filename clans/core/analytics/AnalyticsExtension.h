#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "framework/core/GameInterfaces.h"

namespace Clans::Analytics {

// The clan analytics calls. Every call does nothing without an adapter.
struct AnalyticsExtension {
    static void OnClanCreated(IAnalyticsAdapter* analytics, const std::string& clanId, const std::string& clanName);
    static void OnClanUpdated(IAnalyticsAdapter* analytics, const std::string& clanId, const std::string& clanName);
    static void OnJoinToClan(IAnalyticsAdapter* analytics, const std::string& clanId, const std::string& clanName);
    static void OnDisbandClan(IAnalyticsAdapter* analytics, const std::string& clanId, const std::string& clanName);
    static void OnLeaveClan(IAnalyticsAdapter* analytics, const std::string& clanId, const std::string& clanName);
    // A chat message was sent.
    static void AddClansMessageToUserProfile(IAnalyticsAdapter* analytics);
    // The server accepted a resource request.
    static void AddClanResourceRequestToUserProfile(IAnalyticsAdapter* analytics);

    // {"clan_id", "clan_name"}.
    static nlohmann::ordered_json CreateClanData(const std::string& clanId, const std::string& clanName);
};

}  // namespace Clans::Analytics
