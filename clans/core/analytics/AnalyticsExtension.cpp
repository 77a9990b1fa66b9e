/*
 * Sends clan events and counts to an analytics adapter that the caller passes in on each call. The
 * five clan event calls go through Post, which pairs a fixed event name with the clan's id and
 * name; the two user profile calls go through Count, which adds 1 to a named counter. Both helpers
 * hold the null check, so the public calls pass the pointer on unchecked, and nothing is kept
 * between calls.
 */
#include "clans/core/analytics/AnalyticsExtension.h"

namespace Clans::Analytics {

namespace {
void Post(IAnalyticsAdapter* analytics, const char* name, const std::string& clanId, const std::string& clanName) {
    if (analytics == nullptr) return;
    analytics->PostEvent(name, AnalyticsExtension::CreateClanData(clanId, clanName), AdditionalProps{false, false});
}
void Count(IAnalyticsAdapter* analytics, const char* counter) {
    if (analytics != nullptr) analytics->AddUserProfileCounter(counter, 1);
}
}  // namespace

void AnalyticsExtension::OnClanCreated(IAnalyticsAdapter* a, const std::string& id, const std::string& name) {
    Post(a, "doza_clans_clan_created", id, name);
}
void AnalyticsExtension::OnClanUpdated(IAnalyticsAdapter* a, const std::string& id, const std::string& name) {
    Post(a, "doza_clans_clan_updated", id, name);
}
void AnalyticsExtension::OnJoinToClan(IAnalyticsAdapter* a, const std::string& id, const std::string& name) {
    Post(a, "doza_clans_join_clan", id, name);
}
void AnalyticsExtension::OnDisbandClan(IAnalyticsAdapter* a, const std::string& id, const std::string& name) {
    Post(a, "doza_clans_disband_clan", id, name);
}
void AnalyticsExtension::OnLeaveClan(IAnalyticsAdapter* a, const std::string& id, const std::string& name) {
    Post(a, "doza_clans_leave_clan", id, name);
}

// The counters' names are the analytics profile's own (Russian) texts.
void AnalyticsExtension::AddClansMessageToUserProfile(IAnalyticsAdapter* a) { Count(a, "Сообщений в клане"); }
void AnalyticsExtension::AddClanResourceRequestToUserProfile(IAnalyticsAdapter* a) { Count(a, "Запросы ресурсов"); }

// Because every inner pair starts with a string, the braces build a JSON object, not an array; id
// "7" and name "Wolves" give {"clan_id":"7","clan_name":"Wolves"}.
nlohmann::ordered_json AnalyticsExtension::CreateClanData(const std::string& clanId, const std::string& clanName) {
    return nlohmann::ordered_json{{"clan_id", clanId}, {"clan_name", clanName}};
}

}  // namespace Clans::Analytics
