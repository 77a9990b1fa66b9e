/*
 * Drives the static AttributionEvents operations against a recording SDK and compares the tokens,
 * revenue and currency that arrive there. The fixture installs the recorder for the length of a
 * test and resets the static state before and after it, since tokens set by Configure would
 * otherwise reach the next test. Level events are checked for levels that have a token and for
 * their silent neighbours, the other operations for the order of sending. The last test leaves the
 * SDK aside and checks how a token set is read from JSON, with its defaults and problem reports.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/core/attribution/AttributionEvents.h"
#include "platform/sdk/attribution/AttributionSdk.h"

namespace {

using Events = Korvel::Delvmar::AttributionEvents;
using Korvel::Delvmar::AttributionTokens;
using Json = nlohmann::ordered_json;

class AttributionEvents : public ::testing::Test {
protected:
    void SetUp() override { Events::ResetForTests(); }
    void TearDown() override { Events::ResetForTests(); }
    std::shared_ptr<sdk::attribution::RecordingAttributionSdk> sdk =
        std::make_shared<sdk::attribution::RecordingAttributionSdk>();
    // Declared after sdk, because members are built in order of declaration and the scope needs
    // the finished recorder. It is destroyed first for the same reason.
    sdk::attribution::ScopedAttribution scoped{sdk};
};

TEST_F(AttributionEvents, LevelsPickTheirTokensAndOtherLevelsSendNothing) {
    const AttributionTokens& t = Events::Tokens();
    struct Case {
        bool engine;
        int lvl;
        std::string token;  // empty: nothing sent
    };
    // The two tables differ: level 10 has a token for the player and none for the engine, level 9
    // the other way round. A lookup in the wrong table therefore fails here.
    const Case cases[] = {
        {false, 2, t.lvl_2player},  {false, 3, t.lvl_3player},  {false, 10, t.lvl_10player}, {false, 15, t.lvl_15player},
        {false, 1, ""},             {false, 4, ""},             {false, 9, ""},              {false, 16, ""},
        {false, -2, ""},            {true, 2, t.lvl_2engine},   {true, 3, t.lvl_3engine},    {true, 6, t.lvl_6engine},
        {true, 9, t.lvl_9engine},   {true, 15, t.lvl_15engine}, {true, 1, ""},               {true, 4, ""},
        {true, 5, ""},              {true, 10, ""},             {true, 0, ""},
    };
    for (const Case& c : cases) {
        sdk->events.clear();
        if (c.engine)
            Events::EngineLvlEvent(c.lvl);
        else
            Events::PlayerLvlEvent(c.lvl);
        SCOPED_TRACE((c.engine ? "engine " : "player ") + std::to_string(c.lvl));
        if (c.token.empty()) {
            EXPECT_TRUE(sdk->events.empty());
        } else {
            // Stops the test unless exactly one event was sent, since events[0] on an empty list
            // would read past the end.
            ASSERT_EQ(sdk->events.size(), 1u);
            EXPECT_EQ(sdk->events[0].token, c.token);
            EXPECT_FALSE(sdk->events[0].revenue.has_value());
        }
    }
}

TEST_F(AttributionEvents, ALevelTokenNullSendsNothingWhileOtherTokensSendAsTheyAre) {
    AttributionTokens tokens;
    tokens.lvl_6engine = "null";
    tokens.lvl_2player = "null";
    tokens.RW_start = "null";  // not a level: sent as it is
    Events::Configure(tokens);
    Events::EngineLvlEvent(6);
    Events::PlayerLvlEvent(2);
    EXPECT_TRUE(sdk->events.empty());
    Events::RewardedStartEvent();
    EXPECT_EQ(sdk->Tokens(), std::vector<std::string>{"null"});
}

TEST_F(AttributionEvents, EachOperationSendsItsTokenAndRevenueCarriesItsCurrency) {
    Events::InterstitialStartEvent();
    Events::InterstitialFinishEvent();
    Events::InterstitialClickEvent();
    Events::RewardedStartEvent();
    Events::RewarderFinishEvent();
    Events::RewardedClickEvent();
    Events::RevenueAllEvent(4.99, "USD");
    Events::UniquePlayerEvent();
    const AttributionTokens& t = Events::Tokens();
    EXPECT_EQ(sdk->Tokens(), (std::vector<std::string>{t.IT_start, t.IT_finish, t.IT_click, t.RW_start, t.RW_finish,
                                                       t.RW_click, t.revenue_all, t.unique_pu}));
    // Index 6 is RevenueAllEvent, the seventh call above. The optional must hold a value before it
    // is dereferenced.
    ASSERT_TRUE(sdk->events[6].revenue.has_value());
    EXPECT_DOUBLE_EQ(*sdk->events[6].revenue, 4.99);
    EXPECT_EQ(sdk->events[6].currency, "USD");
    for (size_t i = 0; i < sdk->events.size(); ++i)
        if (i != 6) {
            EXPECT_FALSE(sdk->events[i].revenue.has_value());
        }
}

TEST_F(AttributionEvents, WithoutAnSdkNothingHappens) {
    // The inner scope takes the place of the fixture's recorder, so both calls run with no SDK.
    // The recorder must stay empty even for a level that has a token.
    sdk::attribution::ScopedAttribution none(nullptr);
    Events::EngineLvlEvent(6);
    Events::RevenueAllEvent(1.0, "USD");
    EXPECT_TRUE(sdk->events.empty());
}

TEST(AttributionEventsSettings, PlaceholdersAreSixCharactersAndTheSectionReplacesThem) {
    const AttributionTokens defaults;
    for (const std::string* token :
         {&defaults.IT_start, &defaults.IT_finish, &defaults.IT_click, &defaults.RW_start, &defaults.RW_click,
          &defaults.RW_finish, &defaults.revenue_all, &defaults.unique_pu, &defaults.lvl_2player, &defaults.lvl_3player,
          &defaults.lvl_10player, &defaults.lvl_15player, &defaults.lvl_2engine, &defaults.lvl_3engine,
          &defaults.lvl_6engine, &defaults.lvl_9engine, &defaults.lvl_15engine}) {
        EXPECT_EQ(token->size(), 6u) << *token;
        EXPECT_EQ(token->find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789"), std::string::npos) << *token;
    }

    std::vector<std::string> problems;
    const AttributionTokens read =
        AttributionTokens::From(Json{{"lvl_6engine", "abc123"}, {"IT_click", 7}, {"unknown", "x"}}, &problems);
    EXPECT_EQ(read.lvl_6engine, "abc123");
    EXPECT_EQ(read.IT_click, defaults.IT_click);  // not a text: the placeholder stays
    // There are 17 tokens and one was read. The 15 absent keys and the number given for IT_click
    // make 16; the unknown key adds none.
    EXPECT_EQ(problems.size(), 16u);

    problems.clear();
    // A section of the wrong kind counts as one problem, not one for each token.
    EXPECT_EQ(AttributionTokens::From(Json::array(), &problems), defaults);
    EXPECT_EQ(problems.size(), 1u);
}

}  // namespace
