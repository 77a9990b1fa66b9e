/*
 * Runs the game server connection against a local fake server and checks both the form fields it
 * sends and the values its callbacks deliver. A test scripts an answer for a path, makes a call,
 * runs frames until a callback has fired, and then inspects the last recorded request. Signed
 * calls carry a random key and an MD5 over that key, the call's own values and the shared secret,
 * which the tests recompute from the recorded request. The connection is reached through static
 * Init, Instance and Dispose, so the fixture opens and closes it around each test.
 */
#include "backend/gameserver/ServerConnection.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/core/Security.h"
#include "tests/fixtures/FakeServer.h"
#include "tests/framework/OutsideHarness.h"

namespace {

using fixtures::Answer;
using fixtures::FakeServer;
using fixtures::Fields;
using fixtures::RecordedRequest;
using GameServer::ServerConnection;
using Korvel::Utils::Security;
using nlohmann::ordered_json;

constexpr const char* kSecret = "GameServerTestSecret";

// Uses the same hash helper as the program, so the signature checks prove which texts are joined
// and in what order, not the hash itself.
std::string Md5(const std::string& text) { return Security::GetMD5Hash(text, Security::MD5Format::lower); }

// Supplies the concrete player type for the entries of an answer. Calls that return server players
// fail without an injected manager.
class TestPlayers : public PlayersManager {
public:
    ServerPlayerPtr CreateInstance() override { return std::make_shared<ServerPlayer>(); }
};

struct Failure {
    int64_t code = 0;
    std::string message;
};

// Holds the frame loop, the fake server and the one live connection. The last failure is kept in a
// member so that a test can wait for it and then read it.
class GameServerTest : public ::testing::Test {
protected:
    GameServerTest() {
        GameServerConfiguration configuration;
        configuration.secret = kSecret;
        GameServerParams parameters;
        parameters.server = server.Url("/api");
        connection = ServerConnection::Init(configuration, parameters);
        connection->Inject(&players);
    }
    // The destructor body runs before the members are destroyed, so the connection is gone before
    // the players manager whose plain pointer it was given.
    ~GameServerTest() override { ServerConnection::Dispose(); }

    // Waits for the next request's callback.
    RecordedRequest Wait(const std::function<bool()>& done) {
        // A timeout marks the test as failed but does not stop it, so the request returned then
        // may be an older one.
        EXPECT_TRUE(framework.FramesUntil(done));
        return server.Last();
    }
    // The callback writes into the fixture and overwrites an earlier failure. A test that expects
    // a second failure resets the member first, otherwise it would see the old one.
    FailBlock RecordFailure() {
        return [this](int64_t code, const std::string& message) { failure = Failure{code, message}; };
    }
    // Sets just the three values that an update signs: id, score and private key.
    static std::shared_ptr<LocalPlayer> Player42() {
        auto player = std::make_shared<LocalPlayer>();
        player->SetId("42");
        player->SetScore(1234);
        player->SetPrivateKey("pk");
        return player;
    }

    // Declared first, so it is built before the server and destroyed after it. The empty function
    // adds no features.
    outside::Framework framework{[](outside::FeatureList&, IAppEvents&) {}};
    FakeServer server;
    TestPlayers players;
    ServerConnection* connection = nullptr;
    std::optional<Failure> failure;
};

TEST_F(GameServerTest, CreateSendsOnlyTheSigningFieldsAndFillsTheSamePlayer) {
    server.Always("/api/player/create", Answer::Envelope({{"player_id", "42"}, {"privk", "pk42"}}));
    auto player = std::make_shared<LocalPlayer>();
    std::shared_ptr<LocalPlayer> created;
    connection->CreatePlayer(player, [&](std::shared_ptr<LocalPlayer> p) { created = std::move(p); }, RecordFailure());
    // The request is read after the callback has run, so by then the player has been filled from
    // the answer.
    const auto request = Wait([&] { return created != nullptr; });
    EXPECT_EQ(request.FormKeys(), (std::vector<std::string>{"rand_key", "key", "os"}));
    // The random key differs between requests, so it is taken from the recorded form to rebuild
    // the signature.
    EXPECT_EQ(request.Field("key"), Md5(*request.Field("rand_key") + kSecret));
    EXPECT_EQ(request.Field("os"), "and");
    // Compares pointers: the callback receives the very object that was passed in, not a copy.
    EXPECT_EQ(created, player);
    EXPECT_EQ(player->Id(), "42");
    EXPECT_EQ(player->PrivateKey(), "pk42");
}

TEST_F(GameServerTest, UpdateSignsIdScoreAndPrivateKeyAndSendsTheFieldsInOrder) {
    server.Always("/api/player/update", Answer::Envelope({{"recalc_id", "r9"}, {"score", 1300}}));
    auto player = Player42();
    player->SetNick("Nick");
    player->SetCountry("DE");
    player->SetIcon(R"({"id":3})");
    player->SetHardCurrency(7);
    player->SetSubscriptionId("sub1");
    // A single update gives a window of one day, so the weekly score sent below is 0.
    player->UpdateWeeklyScore(86400 * 100);
    std::optional<UpdatePlayerData> answer;
    connection->UpdatePlayer(player, std::string("r1"), std::string("u1"), [&](UpdatePlayerData d) { answer = d; },
                             RecordFailure());
    const auto request = Wait([&] { return answer.has_value(); });
    EXPECT_EQ(request.FormKeys(),
              (std::vector<std::string>{"rand_key", "key", "Player[player_id]", "Player[nick]", "Player[icon]",
                                        "Player[country]", "Player[crystals]", "Player[score]", "Player[data]", "os",
                                        "recalc_id", "update_id"}));
    // The id "42" and the score "1234" are joined without a separator, followed by the private key
    // and the secret.
    EXPECT_EQ(request.Field("key"), Md5(*request.Field("rand_key") + "421234" + "pk" + kSecret));
    EXPECT_EQ(request.Field("Player[score]"), "1234");
    EXPECT_EQ(request.Field("Player[crystals]"), "7");
    // Compared as text, so the zero has to be written as 0 and not as 0.0, and the order of the
    // members matters too.
    EXPECT_EQ(request.Field("Player[data]"), R"({"core_weekly_score":0,"subscription_id":"sub1"})");
    EXPECT_EQ(request.Field("recalc_id"), "r1");
    EXPECT_EQ(request.Field("update_id"), "u1");
    EXPECT_EQ(answer->RecalcId, "r9");
    EXPECT_EQ(answer->Score, 1300);
}

TEST_F(GameServerTest, AnEmptyUpdateIdBecomesAUuidAndTheAnswerReplacesThePresets) {
    server.Always("/api/player/update", Answer::Envelope(ordered_json::object()));
    struct Case {
        std::optional<std::string> updateId;
        const char* expected;  // null: a new UUID
    };
    // An empty id asks for a new one, while a given id goes out unchanged, even one that looks
    // like a number.
    const Case cases[] = {{std::string(), nullptr}, {std::string("u7"), "u7"}, {std::string("42"), "42"}};
    for (const auto& c : cases) {
        // Declared inside the loop, so the wait below ends with this turn's answer and not with an
        // earlier one.
        std::optional<UpdatePlayerData> answer;
        connection->UpdatePlayer(Player42(), std::string("r1"), c.updateId, [&](UpdatePlayerData d) { answer = d; },
                                 RecordFailure());
        const auto request = Wait([&] { return answer.has_value(); });
        const auto sent = request.Field("update_id").value_or("");
        if (c.expected) {
            EXPECT_EQ(sent, c.expected);
        } else {
            // A UUID has groups of 8, 4, 4, 4 and 12 digits with four dashes, 36 characters in
            // all. Index 14 is the first digit of the third group (8 + 1 + 4 + 1), which holds the
            // version, here 4.
            EXPECT_EQ(sent.size(), 36u) << sent;
            EXPECT_EQ(sent[14], '4') << sent;
        }
        EXPECT_EQ(answer->RecalcId, "");  // missing in the answer
        EXPECT_EQ(answer->Score, 0);
    }
}

TEST_F(GameServerTest, MissingTextsAreLeftOutAndLinkedAccountsCountFromZero) {
    server.Always("/api/player/update", Answer::Envelope(ordered_json::object()));
    // Has no id, nick, country, icon or private key, so those fields must be absent from the form
    // rather than empty.
    auto player = std::make_shared<LocalPlayer>();
    player->AddNetwork(nullptr);  // an empty entry
    player->AddNetwork(std::make_shared<SocialNetworkData>(std::string("fb"), std::string("fb-1")));
    connection->Inject(nullptr);  // no game data without the game's manager
    bool done = false;
    connection->UpdatePlayer(player, std::nullopt, std::nullopt, [&](UpdatePlayerData) { done = true; }, RecordFailure());
    const auto request = Wait([&] { return done; });
    // Crystals and score are numbers and are sent even when nobody set them. The two absent ids
    // leave out recalc_id and update_id.
    EXPECT_EQ(request.FormKeys(),
              (std::vector<std::string>{"rand_key", "key", "Player[crystals]", "Player[score]",
                                        "Player[soc][0][network]", "Player[soc][0][soc_id]", "os"}));
    // The missing id and private key add nothing to the signed text, so between the random key and
    // the secret stands just the default score "0".
    EXPECT_EQ(request.Field("key"), Md5(*request.Field("rand_key") + "0" + kSecret));
    EXPECT_EQ(request.Field("Player[soc][0][soc_id]"), "fb-1");
}

TEST_F(GameServerTest, EachLinkedAccountHasItsOwnIndexInTheListsOrder) {
    server.Always("/api/player/update", Answer::Envelope(ordered_json::object()));
    auto player = std::make_shared<LocalPlayer>();
    player->AddNetwork(std::make_shared<SocialNetworkData>(std::string("fb"), std::string("fb-1")));
    // The gap sits between real accounts to show that indexes count what is sent, not list
    // positions: "vk" is third in the list but goes out as 1. The second "fb" shows that accounts
    // of one network are not merged.
    player->AddNetwork(nullptr);
    player->AddNetwork(std::make_shared<SocialNetworkData>(std::string("vk"), std::string("vk-2")));
    player->AddNetwork(std::make_shared<SocialNetworkData>(std::string("fb"), std::string("fb-3")));
    connection->Inject(nullptr);
    bool done = false;
    connection->UpdatePlayer(player, std::nullopt, std::nullopt, [&](UpdatePlayerData) { done = true; }, RecordFailure());
    const auto request = Wait([&] { return done; });
    const struct {
        int index;
        const char *network, *id;
    } sent[] = {{0, "fb", "fb-1"}, {1, "vk", "vk-2"}, {2, "fb", "fb-3"}};
    for (const auto& s : sent) {
        SCOPED_TRACE(s.index);
        const std::string at = "Player[soc][" + std::to_string(s.index) + "]";
        EXPECT_EQ(request.Field(at + "[network]"), s.network);
        EXPECT_EQ(request.Field(at + "[soc_id]"), s.id);
    }
    EXPECT_EQ(request.Field("Player[soc][3][network]"), std::nullopt);
}

TEST_F(GameServerTest, PlayersAreFetchedByIdsInOrder) {
    // Enqueue covers the first request, and the Always answer set further down serves the second
    // one on the same path.
    server.Enqueue("/api/player/getByIds",
                   Answer::Envelope({{"players",
                                      {{{"player_id", "a"}, {"nick", "A"}, {"score", 10.5}, {"time", 77},
                                        {"data", {{"core_weekly_score", 4}, {"subscription_id", "s"}}}},
                                       {{"player_id", "b"}, {"nick", nullptr}}}}}));
    std::optional<PlayerList> list;
    connection->GetPlayersByIds({"a", "b"}, [&](PlayerList l) { list = std::move(l); }, RecordFailure());
    auto request = Wait([&] { return list.has_value(); });
    EXPECT_EQ(request.FormKeys(), (std::vector<std::string>{"player_ids[0]", "player_ids[1]", "os"}));
    EXPECT_EQ(request.Field("player_ids[0]"), "a");
    EXPECT_EQ(request.Field("player_ids[1]"), "b");
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0]->Nick(), "A");
    EXPECT_EQ((*list)[0]->Score(), 10.5);
    EXPECT_EQ((*list)[0]->RegisterDate(), 77);
    EXPECT_EQ((*list)[0]->WeeklyScore(), 4);
    EXPECT_EQ((*list)[0]->SubscriptionId(), "s");
    EXPECT_EQ((*list)[1]->Id(), "b");
    // A null nick reads as no value, not as an empty text.
    EXPECT_EQ((*list)[1]->Nick(), std::nullopt);
    EXPECT_EQ((*list)[1]->Score(), 0);  // no "score"
    EXPECT_EQ((*list)[1]->WeeklyScore(), 0);  // no "data"
    EXPECT_EQ((*list)[1]->SubscriptionId(), std::nullopt);

    server.Always("/api/player/getByIds", Answer::Envelope({{"players", ordered_json::array()}}));
    bool answered = false;
    // Starts as a real player, so the null checked at the end must have come from the callback.
    std::shared_ptr<IPlayer> one = std::make_shared<ServerPlayer>();
    connection->GetPlayerById(
        std::string("c"),
        [&](std::shared_ptr<IPlayer> p) {
            one = std::move(p);
            answered = true;
        },
        RecordFailure(), std::string("me"));
    // Waits on a separate flag, because the expected result is null and could not be told from no
    // answer yet.
    request = Wait([&] { return answered; });
    // The last argument of the call becomes curuser_id and comes ahead of the list. A single id
    // still travels as a list of one.
    EXPECT_EQ(request.FormKeys(), (std::vector<std::string>{"curuser_id", "player_ids[0]", "os"}));
    EXPECT_EQ(one, nullptr);
}

// These callbacks run inside the call itself, so no frames are needed before checking them. The
// request count near the end covers every call made up to that point.
TEST_F(GameServerTest, CallsThatCannotBeSentAnswerAtOnce) {
    std::optional<PlayerList> list;
    // An empty id list is no error: it gives an empty list through the success callback.
    connection->GetPlayersByIds({}, [&](PlayerList l) { list = std::move(l); }, RecordFailure());
    ASSERT_TRUE(list.has_value());
    EXPECT_TRUE(list->empty());
    int nobody = 0;
    // Adds 1 when the player is null, so the check also shows that the callback ran once.
    connection->GetPlayerById(std::nullopt, [&](std::shared_ptr<IPlayer> p) { nobody += p == nullptr; }, RecordFailure());
    EXPECT_EQ(nobody, 1);

    connection->CreatePlayer(nullptr, [](std::shared_ptr<LocalPlayer>) {}, RecordFailure());
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->code, -1);
    EXPECT_EQ(failure->message, "Player is 'null'");
    failure.reset();
    // The null player is reported through the failure callback even though the success callback is
    // null as well.
    connection->UpdatePlayer(nullptr, std::nullopt, std::string(), nullptr, RecordFailure());
    EXPECT_EQ(failure->message, "Player is 'null'");

    // Here the callbacks themselves are missing, so there is nobody to report to and the call
    // throws instead.
    EXPECT_THROW(connection->CreatePlayer(Player42(), nullptr, nullptr), std::invalid_argument);
    EXPECT_THROW(connection->GetPlayersByIds({"a"}, nullptr, nullptr), std::invalid_argument);
    EXPECT_THROW(connection->GetPlayerById(std::string("a"), nullptr, nullptr), std::invalid_argument);

    connection->Inject(nullptr);
    failure.reset();
    connection->GetPlayersByIds({"a"}, [](PlayerList) {}, RecordFailure());
    EXPECT_EQ(failure->message, "PlayersManager is not injected");
    EXPECT_EQ(server.RequestCount(), 0u);

    // A second Init while a connection is open, here with empty settings, gives null and leaves
    // the open connection in place.
    EXPECT_EQ(ServerConnection::Init(GameServerConfiguration{}, GameServerParams{}), nullptr);
    EXPECT_EQ(ServerConnection::Instance(), connection);
}

TEST_F(GameServerTest, RefusalsAndTransportErrorsReachTheFailureCallback) {
    server.Always("/api/player/getByIds", Answer::Refusal(7, "banned"));
    // The server's own code and text arrive unchanged, and the success callback must stay silent.
    connection->GetPlayersByIds({"a"}, [](PlayerList) { ADD_FAILURE(); }, RecordFailure());
    Wait([&] { return failure.has_value(); });
    EXPECT_EQ(failure->code, 7);
    EXPECT_EQ(failure->message, "banned");

    // Without the reset the next wait would end at once on the old failure.
    failure.reset();
    connection->CreatePlayer(Player42(), [](std::shared_ptr<LocalPlayer>) { ADD_FAILURE(); }, RecordFailure());
    Wait([&] { return failure.has_value(); });  // not scripted: 404
    EXPECT_EQ(failure->code, 404);
}

TEST_F(GameServerTest, TheUnusedCommandsSignAndReadTheirAnswers) {
    server.Always("/api/player/activate-leagues", Answer::Envelope({{"success", true}}));
    std::optional<NetworkSuccessAnswer> activated;
    // Behaviour gives access to commands that are called with plain values instead of a player
    // object. The score is signed in its shortest form, so the text is "42", "12.5" and "pk"
    // joined together.
    connection->Behaviour()->ActivateLeagues("42", 12.5, "pk", [&](NetworkSuccessAnswer a) { activated = a; },
                                             RecordFailure());
    auto request = Wait([&] { return activated.has_value(); });
    EXPECT_EQ(request.FormKeys(), (std::vector<std::string>{"rand_key", "key", "player_id", "score", "os"}));
    EXPECT_EQ(request.Field("key"), Md5(*request.Field("rand_key") + "4212.5pk" + kSecret));
    EXPECT_EQ(*activated, NetworkSuccessAnswer::Success);

    server.Always("/api/player/get-league",
                  Answer::Envelope({{"players", {{{"player_id", "x"}}}},
                                    {"league_num", 3},
                                    {"league_type", 2},
                                    {"flags_delta", {1, -1}},
                                    {"leagues_boundaries", {{{"type", 1}, {"start_bound", 5}, {"end_bound", 9}}}},
                                    {"next_recalc_time", 99}}));
    std::shared_ptr<LeagueResponse> league;
    // Without an id the request carries no player field and no signature, just the platform.
    connection->Behaviour()->GetLeague(std::nullopt, [&](std::shared_ptr<LeagueResponse> l) { league = std::move(l); },
                                       RecordFailure());
    request = Wait([&] { return league != nullptr; });
    EXPECT_EQ(request.FormKeys(), (std::vector<std::string>{"os"}));
    ASSERT_EQ(league->PlayersList.size(), 1u);
    EXPECT_EQ(league->PlayersList[0]->Id(), "x");
    EXPECT_EQ(league->LeagueNum, 3);
    EXPECT_EQ(league->FlagsDelta, (std::vector<int>{1, -1}));
    ASSERT_EQ(league->leagueBoundaries.size(), 1u);
    EXPECT_EQ(league->leagueBoundaries[0].EndBound, 9);
    EXPECT_EQ(league->NextRecalcTime, 99);

    server.Always("/api/player/getBySoc", Answer::Envelope(ordered_json::object()));
    std::optional<PlayerList> list;
    // The network is sent once and the ids follow as an indexed list in the order given.
    connection->Behaviour()->GetPlayersBySocialIds("fb", {"1", "2"}, [&](PlayerList l) { list = std::move(l); },
                                                   RecordFailure());
    request = Wait([&] { return list.has_value(); });
    EXPECT_EQ(request.FormKeys(), (std::vector<std::string>{"network", "soc_id[0]", "soc_id[1]", "os"}));
    EXPECT_TRUE(list->empty());  // no "players"
}

}  // namespace
