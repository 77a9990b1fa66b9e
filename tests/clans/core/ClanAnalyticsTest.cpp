/*
 * Checks what the clan analytics helpers send by giving them a recording adapter and reading back
 * its list of calls. Events and profile counters land in the same list, in call order, so one size
 * check also shows that nothing extra was sent. Each helper that takes an adapter is also called
 * with a null one, which must do nothing.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "clans/core/analytics/AnalyticsExtension.h"

using Clans::Analytics::AnalyticsExtension;

namespace {

// Holds both kinds of call in one struct: an event fills data and props and leaves delta 0, a
// counter leaves data null and props at their defaults and fills delta.
struct RecordingAdapter : IAnalyticsAdapter {
    struct Call {
        std::string name;
        nlohmann::ordered_json data;
        AdditionalProps props;
        double delta = 0;
    };
    void PostEvent(const std::string& eventName, const nlohmann::ordered_json& data, AdditionalProps props) override {
        calls.push_back({eventName, data, props, 0});
    }
    void AddUserProfileCounter(const std::string& attributeKey, double delta) override {
        calls.push_back({attributeKey, nullptr, {}, delta});
    }
    std::vector<Call> calls;
};

using EventCall = std::function<void(IAnalyticsAdapter*, const std::string&, const std::string&)>;

}  // namespace

TEST(ClanAnalytics, ClanEventsCarryExactlyTheClanIdAndTitleWithBothSwitchesOff) {
    struct Case {
        EventCall call;
        const char* name;
    };
    const Case cases[] = {
        {AnalyticsExtension::OnClanCreated, "doza_clans_clan_created"},
        {AnalyticsExtension::OnClanUpdated, "doza_clans_clan_updated"},
        {AnalyticsExtension::OnJoinToClan, "doza_clans_join_clan"},
        {AnalyticsExtension::OnDisbandClan, "doza_clans_disband_clan"},
        {AnalyticsExtension::OnLeaveClan, "doza_clans_leave_clan"},
    };
    for (const auto& c : cases) {
        RecordingAdapter adapter;
        c.call(&adapter, "c42", "Deep Diggers");
        c.call(&adapter, "c43", "");
        // With no adapter the call returns quietly, so the three calls of a row leave two records.
        c.call(nullptr, "c44", "ignored");
        ASSERT_EQ(adapter.calls.size(), 2u) << c.name;
        EXPECT_EQ(adapter.calls[0].name, c.name);
        // Comparing the dumped text pins the key order and rules out further keys, since
        // ordered_json keeps insertion order. The empty title of the second call still gets its
        // clan_name key.
        EXPECT_EQ(adapter.calls[0].data.dump(), R"({"clan_id":"c42","clan_name":"Deep Diggers"})") << c.name;
        EXPECT_EQ(adapter.calls[1].data.dump(), R"({"clan_id":"c43","clan_name":""})") << c.name;
        EXPECT_FALSE(adapter.calls[0].props.day);
        EXPECT_FALSE(adapter.calls[0].props.currentSession);
    }
    EXPECT_EQ(AnalyticsExtension::CreateClanData("1", "T").dump(), R"({"clan_id":"1","clan_name":"T"})");
}

TEST(ClanAnalytics, CountersRaiseTheirProfileAttributesByOne) {
    RecordingAdapter adapter;
    AnalyticsExtension::AddClansMessageToUserProfile(&adapter);
    AnalyticsExtension::AddClanResourceRequestToUserProfile(&adapter);
    // Two calls with the adapter and two without must leave two records, the message first and the
    // resource request second.
    AnalyticsExtension::AddClansMessageToUserProfile(nullptr);
    AnalyticsExtension::AddClanResourceRequestToUserProfile(nullptr);
    ASSERT_EQ(adapter.calls.size(), 2u);
    EXPECT_EQ(adapter.calls[0].name,
              "\xD0\xA1\xD0\xBE\xD0\xBE\xD0\xB1\xD1\x89\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xB9 \xD0\xB2 "
              "\xD0\xBA\xD0\xBB\xD0\xB0\xD0\xBD\xD0\xB5");  // "Сообщений в клане"
    EXPECT_EQ(adapter.calls[1].name,
              "\xD0\x97\xD0\xB0\xD0\xBF\xD1\x80\xD0\xBE\xD1\x81\xD1\x8B "
              "\xD1\x80\xD0\xB5\xD1\x81\xD1\x83\xD1\x80\xD1\x81\xD0\xBE\xD0\xB2");  // "Запросы ресурсов"
    EXPECT_EQ(adapter.calls[0].delta, 1);
    EXPECT_EQ(adapter.calls[1].delta, 1);
}
