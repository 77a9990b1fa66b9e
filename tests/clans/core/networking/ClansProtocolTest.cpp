/*
 * Runs the clan client against a fake server and checks both directions: the form fields and
 * signature of each request, and the callback and value made from each answer. A test queues
 * answers on the fake, sends a command with callbacks from a Probe, runs engine frames until its
 * Calls has counted one, and then checks what arrived. Answers come back only while frames run,
 * whereas bad input is reported within the call itself. Answers have to be queued before the
 * command is sent, and the player key has to be known before a player-signed command if the fake
 * is to accept the signature.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <any>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "clans/core/networking/NetworkInvalidateCodes.h"
#include "clans/core/networking/ServerConnection.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "tests/fixtures/ClansServerFake.h"
#include "tests/fixtures/NetworkFrames.h"

namespace {

using namespace std::chrono_literals;
using fixtures::Answer;
using fixtures::ClansServerFake;
using fixtures::Fields;
using Json = nlohmann::ordered_json;
using Sig = fixtures::ClansSignature;
using Networking::ConnectionBehaviour;
using Networking::ServerConnection;

// What one command reported.
struct Calls {
    // Counters rather than flags, so that a callback which runs twice shows as 2 and a command
    // that reports both ways shows in Count().
    int successes = 0;
    int failures = 0;
    // The code and message belong to the latest failure. After a success alone they stay 0 and
    // empty, so a code of 0 means something only when failures is above 0.
    int64_t code = 0;
    std::string message;
    // Held as std::any so that one struct serves commands with quite different answer types.
    std::any value;
    // Tests wait on this sum instead of on successes, so a command that fails ends the wait at
    // once and the later checks can show its code and message.
    int Count() const { return successes + failures; }
    // The cast needs exactly the type given to Ok(), and throws std::bad_any_cast for another type
    // or when no success was stored. Tests therefore assert the success before they read the
    // value.
    template <class T>
    T Value() const { return std::any_cast<T>(value); }
};

// Hands a command its callbacks; a dropped success callback is the null one.
struct Probe {
    // A reference, so the Calls object has to outlive every callback that may still run. The Probe
    // itself need not: tests pass temporaries such as Probe{calls}.
    Calls& calls;
    bool dropSuccess = false;
    template <class T>
    Block<T> Ok() const {
        // Only the success side can be dropped; Fail() still gives a working callback, so the test
        // for null callbacks can see that no failure was reported in place of the exception.
        if (dropSuccess) return nullptr;
        // The capture binds to the Calls object behind the member and not to this Probe, which is
        // often gone by the time the answer arrives.
        return [&c = calls](T value) {
            ++c.successes;
            c.value = std::move(value);
        };
    }
    // Several callbacks may share one Calls object; each failure overwrites the code and message
    // of the one before, while the counter keeps the number of them.
    FailBlock Fail() const {
        return [&c = calls](int64_t code, const std::string& message) {
            ++c.failures;
            c.code = code;
            c.message = message;
        };
    }
};

using Answered = NetworkSuccessAnswer;
using Networking::BattlePtr;
using Networking::ClanDataUnionPtr;
using Networking::ClanList;
using Networking::ClanPtr;
using Networking::ClanUsers;
using Networking::SharedClanUsers;
using Networking::TopResponsePtr;

// Builds a complete edit in one expression. The icon is always a predefined one, so icon 4 is
// expected on the wire as {"t":0,"id":4}; a case that wants no icon sets the field to null
// afterwards.
std::shared_ptr<Clans::ClanEdit> Edit(std::string admin, std::string title, std::string description, bool isPublic,
                                      int icon, std::string country, double requirement) {
    auto edit = std::make_shared<Clans::ClanEdit>(std::move(admin));
    edit->Title = std::move(title);
    edit->Description = std::move(description);
    edit->IsPublic = isPublic;
    edit->Icon = std::make_shared<Clans::PredefinedIcon>(icon);
    edit->Country = std::move(country);
    edit->JoinRequirement = requirement;
    return edit;
}

class ClansProtocol : public ::testing::Test {
protected:
    // The order matters: the connection puts a game object into a scene, so the engine has to
    // exist first, and the key is handed over before any test body can send a player-signed
    // command.
    void SetUp() override {
        // The process id and the test name make the directory unique, so tests run side by side in
        // several processes don't write into, or delete, each other's data.
        dir_ = std::filesystem::temp_directory_path() /
               ("delvmar_clans_protocol_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        engine::EngineOptions options;
        options.dataDir = dir_ / "data";
        options.cacheDir = dir_ / "cache";
        engine_ = std::make_unique<engine::Engine>(options);
        connection_ = std::make_unique<ServerConnection>(Settings(fake_.Address()));
        connection_->PlayerKeyAcquired(ClansServerFake::kPlayerKey);
        // Two seconds is less than the three that RunUntil waits by default, so a request without
        // an answer ends in the client's own failure callback before the wait gives up.
        Behaviour().SetTimeout(2s);
    }

    // Takes things down in the reverse order of SetUp: the connection goes while the engine that
    // holds its object still runs, and the directory is deleted only once the engine no longer
    // uses it.
    void TearDown() override {
        connection_.reset();
        engine_.reset();
        std::filesystem::remove_all(dir_);
    }

    // The secret and the API version are the fake's own constants. The secret goes into every
    // signature, and the version is expected in each request's app_version field. Only the server
    // address varies, so a test can point a second connection at its own fake.
    static Clans::ClanFullSettings Settings(const std::string& server) {
        auto configuration = std::make_shared<Clans::ClansConfiguration>();
        configuration->secret = ClansServerFake::kSecret;
        configuration->serverApiVersion = ClansServerFake::kApiVersion;
        Clans::ClanParams parameters;
        parameters.server = server;
        return Clans::ClanFullSettings(configuration, parameters, std::nullopt, std::nullopt, std::nullopt, {});
    }

    // Gives direct access to the component behind the connection, for setting the time-out and for
    // the commands that the tests call on it rather than on the connection.
    ConnectionBehaviour& Behaviour() { return *connection_->Behaviour(); }

    // Runs frames until the condition holds or the limit passes. Callers that need the condition
    // assert the result, since otherwise a hanging request would surface only as confusing values
    // later.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 3s) {
        return fixtures::RunFramesUntil(*engine_, done, limit);
    }
    // Frames for a while, so a second callback or a late request would show.
    void Settle(std::chrono::milliseconds time = 60ms) {
        // The condition is never met, so the whole time passes, and the result is of no interest.
        RunUntil([] { return false; }, time);
    }

    std::filesystem::path dir_;
    std::unique_ptr<engine::Engine> engine_;
    // Declared before the connection, so it is destroyed after it and the client never outlives
    // the server it talks to. It is also ready, with its address known, when SetUp runs.
    ClansServerFake fake_;
    std::unique_ptr<ServerConnection> connection_;
};

// ---- the commands

// One command as the client sends it: its own fields and how it is signed.
struct CommandCase {
    const char* name;
    // Receives both the connection and its behaviour because some commands, such as the newbies
    // top and the battle reward, are called on the behaviour. Each case uses the one it needs.
    std::function<void(ServerConnection&, ConnectionBehaviour&, const Probe&)> send;
    // Without the leading slash; the test adds it when comparing with the path the fake received.
    std::string path;
    Fields fields;  // before "rand_key", "key", "os" and "app_version"
    // Player mixes the player key into the digest, Secret uses an empty text in its place, and
    // None means that the request carries neither rand_key nor key.
    Sig signature;
    // The text that starts the digest, made by joining values without a separator. Its order is
    // part of the protocol and often differs from the order of the fields.
    std::string signingInput;
};

// The table is the protocol in short form: one entry for each command, and more where an argument
// changes which fields are sent or how they are signed. A new command needs an entry here, or the
// path count in the test that walks the table no longer matches.
std::vector<CommandCase> CommandCases() {
    const std::string icon4 = R"({"t":0,"id":4})";
    const std::string icon2 = R"({"t":0,"id":2})";
    return {
        {"create, the game's fields first and replaced by the own one",
         [](ServerConnection& s, ConnectionBehaviour&, const Probe& p) {
             // The edit dies when the lambda returns, long before the answer arrives, so
             // CreateClan has to read everything it needs within the call.
             auto edit = Edit("a1", "Deep Diggers", "", true, 4, "de", 1500.5);
             // The game's fields go first and a clash keeps its place but takes the client's
             // value: clan[title] stays second, ahead of clan[player_id], and reads "Deep Diggers"
             // instead of "game title". In the next case, without game fields, the title follows
             // the player id.
             s.CreateClan(edit.get(), Json{{"extra", "x"}, {"clan[title]", "game title"}}, p.Ok<ClanPtr>(), p.Fail());
         },
         "clan/create",
         {{"extra", "x"}, {"clan[title]", "Deep Diggers"}, {"clan[player_id]", "a1"}, {"clan[description]", ""},
          {"clan[is_public]", "1"}, {"clan[icon]", icon4}, {"clan[country]", "de"},
          {"clan[join_requirement]", "1500.5"}},
         Sig::Player, "a1"},
        {"create without an icon",
         [](ServerConnection& s, ConnectionBehaviour&, const Probe& p) {
             auto edit = Edit("a1", "T", "d", false, 0, "de", 0);
             // A null icon leaves the clan[icon] field out altogether; it is not sent empty. An
             // empty description, in contrast, is sent as an empty field in the case above.
             edit->Icon = nullptr;
             s.CreateClan(edit.get(), Json::object(), p.Ok<ClanPtr>(), p.Fail());
         },
         "clan/create",
         {{"clan[player_id]", "a1"}, {"clan[title]", "T"}, {"clan[description]", "d"}, {"clan[is_public]", "0"},
          {"clan[country]", "de"}, {"clan[join_requirement]", "0"}},
         Sig::Player, "a1"},
        {"update",
         [](ServerConnection& s, ConnectionBehaviour&, const Probe& p) {
             auto edit = Edit("a1", "New", "Our \"home\"", false, 2, "fr", 0);
             // The signing input is the clan id and then the admin id, "c1a1", although admin_id
             // is the first field sent.
             s.UdpateClan(edit.get(), std::make_shared<Clans::Clan>("c1"), p.Ok<ClanPtr>(), p.Fail());
         },
         "clan/update",
         {{"admin_id", "a1"}, {"clan[id]", "c1"}, {"clan[title]", "New"}, {"clan[description]", "Our \"home\""},
          {"clan[is_public]", "0"}, {"clan[icon]", icon2}, {"clan[country]", "fr"}, {"clan[join_requirement]", "0"}},
         Sig::Player, "c1a1"},
        {"delete",
         [](ServerConnection& s, ConnectionBehaviour&, const Probe& p) {
             // Here the admin id leads the signing input, "p1c1", the reverse of the update. The
             // parameters take the clan first, so swapping the two ids would show in both the
             // fields and the digest.
             s.DeleteClan("c1", "p1", p.Ok<Answered>(), p.Fail());
         },
         "clan/delete", {{"clan_id", "c1"}, {"admin_id", "p1"}}, Sig::Player, "p1c1"},
        {"pushes",
         [](ServerConnection& s, ConnectionBehaviour&, const Probe& p) {
             s.SwitchPushes("p1", true, p.Ok<Answered>(), p.Fail());
         },
         "clan-user/accept-pushes", {{"player_id", "p1"}, {"accept", "1"}}, Sig::Player, "p1"},
        {"world top",
         [](ServerConnection& s, ConnectionBehaviour&, const Probe& p) {
             s.GetWorldTop("c1", 2, p.Ok<TopResponsePtr>(), p.Fail());
         },
         "clan/top", {{"user_clan_id", "c1"}, {"page", "2"}}, Sig::Secret, "c1"},
        {"local top without a clan",
         [](ServerConnection& s, ConnectionBehaviour&, const Probe& p) {
             // An empty clan id is still sent as an empty field, and the signing input is then
             // empty as well, so the digest rests on the random key and the secret alone.
             s.GetLocalTop("", "ru", 0, p.Ok<TopResponsePtr>(), p.Fail());
         },
         "clan/local-top", {{"user_clan_id", ""}, {"page", "0"}, {"country", "ru"}}, Sig::Secret, ""},
        {"newbies top",
         [](ServerConnection&, ConnectionBehaviour& b, const Probe& p) {
             b.GetNewbiesTop("c1", 1, p.Ok<TopResponsePtr>(), p.Fail());
         },
         "clan/newbies-top", {{"user_clan_id", "c1"}, {"page", "1"}}, Sig::Secret, "c1"},
        {"recommended with a clan",
         [](ServerConnection& s, ConnectionBehaviour&, const Probe& p) {
             // Unsigned: besides its own fields the request has only os and app_version. The clan
             // id is sent last here, though it is the second argument.
             s.GetRecommendedClans("p1", "c1", "de", 1234.5, p.Ok<TopResponsePtr>(), p.Fail());
         },
         "clan/search-recommend", {{"country", "de"}, {"curuser_id", "p1"}, {"score", "1234.5"}, {"clan_id", "c1"}},
         Sig::None, ""},
        {"recommended without a clan",
         [](ServerConnection& s, ConnectionBehaviour&, const Probe& p) {
             // Without a clan the clan_id field is left out, unlike in the tops, where it is sent
             // empty. The score is a floating-point value, but a whole number is written without a
             // fraction: 10, not 10.0.
             s.GetRecommendedClans("p1", "", "de", 10, p.Ok<TopResponsePtr>(), p.Fail());
         },
         "clan/search-recommend", {{"country", "de"}, {"curuser_id", "p1"}, {"score", "10"}}, Sig::None, ""},
        {"search for joinable public clans",
         [](ServerConnection& s, ConnectionBehaviour&, const Probe& p) {
             s.SearchClan(Clans::ClanSearch("dig", "de", true, true), 99.25, 3, p.Ok<ClanList>(), p.Fail());
         },
         "clan/search", {{"search", "dig"}, {"country", "de"}, {"public", "1"}, {"score", "99.25"}, {"page", "3"}},
         Sig::None, ""},
        {"search for any clan",
         [](ServerConnection& s, ConnectionBehaviour&, const Probe& p) {
             // With both flags false the score field is left out even though 99.25 is passed,
             // while the empty search text and country are still sent.
             s.SearchClan(Clans::ClanSearch("", "", false, false), 99.25, 0, p.Ok<ClanList>(), p.Fail());
         },
         "clan/search", {{"search", ""}, {"country", ""}, {"public", "0"}, {"page", "0"}}, Sig::None, ""},
        {"view clan",
         [](ServerConnection& s, ConnectionBehaviour&, const Probe& p) {
             s.GetClan(std::make_shared<Clans::Clan>("c1"), p.Ok<ClanPtr>(), p.Fail());
         },
         "clan/view", {{"id", "c1"}}, Sig::Secret, "c1"},
        {"join requests",
         [](ServerConnection& s, ConnectionBehaviour&, const Probe& p) {
             // The signing input starts with the clan, "c1m1", while the fields start with the
             // admin.
             s.GetIncomingPlayers("m1", std::make_shared<Clans::Clan>("c1"), p.Ok<ClanUsers>(), p.Fail());
         },
         "clan/incoming-players", {{"admin_id", "m1"}, {"clan_id", "c1"}}, Sig::Secret, "c1m1"},
        {"players' clans",
         [](ServerConnection&, ConnectionBehaviour& b, const Probe& p) {
             // A list becomes one indexed field for each entry, ids[0] and ids[1]. The last
             // argument is a union to refill; null asks for a new one.
             b.GetClansByPlayersIds({"p1", "p2"}, p.Ok<ClanDataUnionPtr>(), p.Fail(), nullptr);
         },
         "clan/get-players-clans", {{"ids[0]", "p1"}, {"ids[1]", "p2"}}, Sig::None, ""},
        {"timeline",
         [](ServerConnection& s, ConnectionBehaviour&, const Probe& p) {
             s.GetTimeline("p1", "c1", 4, p.Ok<Networking::FeedItems>(), p.Fail());
         },
         "clan/get-timeline", {{"player_id", "p1"}, {"clan_id", "c1"}, {"page", "4"}}, Sig::Secret, "p1c1"},
        {"message",
         [](ServerConnection& s, ConnectionBehaviour&, const Probe& p) {
             s.SendMessage("p1", "hi & bye=1", p.Ok<Answered>(), p.Fail());
         },
         "clan-user/send-message", {{"player_id", "p1"}, {"message", "hi & bye=1"}}, Sig::Player, "p1"},
        {"resource request",
         [](ServerConnection& s, ConnectionBehaviour&, const Probe& p) {
             // The resource id is larger than a 32-bit integer can hold, so narrowing it anywhere
             // on the way would change the digits that arrive.
             s.RequestResource("p1", 3, 9000000000LL, 12.5, p.Ok<Answered>(), p.Fail());
         },
         "clan-user/request-resource",
         {{"player_id", "p1"}, {"resource_type", "3"}, {"resource_id", "9000000000"}, {"value", "12.5"}},
         Sig::Player, "p1"},
        {"give resource",
         [](ServerConnection& s, ConnectionBehaviour&, const Probe& p) {
             // The request id is the second argument but is sent after the resource fields, and it
             // joins the player id in the signing input: "p1" and "r7" give "p1r7".
             s.SendResource("p1", "r7", 3, 42, 0.5, p.Ok<Networking::ResourceTransitionPtr>(), p.Fail());
         },
         "clan-user/give-resource",
         {{"player_id", "p1"}, {"resource_type", "3"}, {"resource_id", "42"}, {"request_id", "r7"}, {"value", "0.5"}},
         Sig::Player, "p1r7"},
        {"check resources",
         [](ServerConnection& s, ConnectionBehaviour&, const Probe& p) {
             s.CheckResources("p1", p.Ok<Networking::ResourceRequests>(), p.Fail());
         },
         "clan-user/check-resource", {{"player_id", "p1"}}, Sig::Player, "p1"},
        {"grab donations",
         [](ServerConnection& s, ConnectionBehaviour&, const Probe& p) {
             s.GrabIncomingDonations("p1", {"d1", "d2"}, p.Ok<Answered>(), p.Fail());
         },
         "clan-user/grab-resources", {{"player_id", "p1"}, {"donations[0]", "d1"}, {"donations[1]", "d2"}},
         Sig::Player, "p1"},
        {"grab no donations",
         [](ServerConnection& s, ConnectionBehaviour&, const Probe& p) {
             // An empty list adds no donations field at all, and the request is still sent and
             // signed. It is not treated as missing input.
             s.GrabIncomingDonations("p1", {}, p.Ok<Answered>(), p.Fail());
         },
         "clan-user/grab-resources", {{"player_id", "p1"}}, Sig::Player, "p1"},
        {"main info",
         [](ServerConnection& s, ConnectionBehaviour&, const Probe& p) {
             s.GetUserMainInfo("p1", false, p.Ok<Networking::PlayerMainInfoPtr>(), p.Fail());
         },
         "clan-user/main-info", {{"player_id", "p1"}, {"with_top_reward", "0"}}, Sig::Secret, "p1"},
        {"update score, the game's score field replaced in place",
         [](ServerConnection& s, ConnectionBehaviour&, const Probe& p) {
             // The score appears twice, as a field and at the end of the signing input: "p1", "c1"
             // and "1234.5" give "p1c11234.5". Both have to use the same text for the number, or
             // the server's digest would differ.
             s.UpdateScore("p1", "c1", 1234.5, Json{{"depth", 77}, {"score", "game"}},
                           p.Ok<Networking::UpdateScoreAnswerPtr>(), p.Fail());
         },
         "clan-user/update-score", {{"depth", "77"}, {"score", "1234.5"}, {"player_id", "p1"}, {"clan_id", "c1"}},
         Sig::Player, "p1c11234.5"},
        {"own clan-user view",
         [](ServerConnection& s, ConnectionBehaviour&, const Probe& p) {
             // The two ids are equal, so the player asks about himself and the request is signed
             // with the player key.
             s.GetClanUser("p1", "p1", p.Ok<Networking::ClanUserAnswerPtr>(), p.Fail());
         },
         "clan-user/view", {{"player_id", "p1"}, {"cur_player_id", "p1"}}, Sig::Player, "p1"},
        {"another player's clan-user view",
         [](ServerConnection& s, ConnectionBehaviour&, const Probe& p) {
             // The ids differ, so the same path is signed without the player key, over the id of
             // the player who is viewed and not the one who asks.
             s.GetClanUser("p2", "p1", p.Ok<Networking::ClanUserAnswerPtr>(), p.Fail());
         },
         "clan-user/view", {{"player_id", "p2"}, {"cur_player_id", "p1"}}, Sig::Secret, "p2"},
        {"join",
         [](ServerConnection& s, ConnectionBehaviour&, const Probe& p) {
             // The game's number 1 becomes the text "1" in the form, and the game's fields again
             // come before the client's own.
             s.JoinToClan("p1", "c1", 1234.5, Json{{"extra", 1}}, p.Ok<Answered>(), p.Fail());
         },
         "clan-user/join-clan", {{"extra", "1"}, {"player_id", "p1"}, {"clan_id", "c1"}, {"score", "1234.5"}},
         Sig::Player, "p1c1"},
        {"leave",
         [](ServerConnection& s, ConnectionBehaviour&, const Probe& p) {
             s.LeaveClan("p1", "c1", p.Ok<Answered>(), p.Fail());
         },
         "clan-user/leave-clan", {{"player_id", "p1"}, {"clan_id", "c1"}}, Sig::Player, "p1c1"},
        {"kick",
         [](ServerConnection& s, ConnectionBehaviour&, const Probe& p) {
             // The player to be removed, p2, is sent as a field but has no part in the signing
             // input, which is the clan and the acting admin. Promote and demote follow the same
             // pattern.
             s.KickFromClan("p2", "m1", "c1", p.Ok<Answered>(), p.Fail());
         },
         "clan-user/kick-user", {{"player_id", "p2"}, {"admin_id", "m1"}, {"clan_id", "c1"}}, Sig::Player, "c1m1"},
        {"promote",
         [](ServerConnection& s, ConnectionBehaviour&, const Probe& p) {
             s.PromoteUser("p2", "m1", "c1", p.Ok<Answered>(), p.Fail());
         },
         "clan-user/promote-user", {{"player_id", "p2"}, {"admin_id", "m1"}, {"clan_id", "c1"}}, Sig::Player, "c1m1"},
        {"demote",
         [](ServerConnection& s, ConnectionBehaviour&, const Probe& p) {
             s.DemoteUser("p2", "m1", "c1", p.Ok<Answered>(), p.Fail());
         },
         "clan-user/demote-user", {{"player_id", "p2"}, {"admin_id", "m1"}, {"clan_id", "c1"}}, Sig::Player, "c1m1"},
        {"battle info",
         [](ServerConnection& s, ConnectionBehaviour&, const Probe& p) {
             // The explicit type picks the overload that takes an id. The other overload takes a
             // held battle, refreshes it and rejects an answer about a different one.
             s.GetBattleInfo(int64_t{77}, p.Ok<BattlePtr>(), p.Fail());
         },
         "clan-user/battle-info", {{"battle_id", "77"}}, Sig::Secret, "77"},
        {"battle top",
         [](ServerConnection& s, ConnectionBehaviour&, const Probe& p) {
             s.GetBattleTopUsers(77, p.Ok<SharedClanUsers>(), p.Fail(), nullptr);
         },
         "clan-user/battle-top-users", {{"battle_id", "77"}}, Sig::Secret, "77"},
        {"battle reward",
         [](ServerConnection&, ConnectionBehaviour& b, const Probe& p) {
             // The number follows the player id directly, so player p1 and battle 77 sign as
             // "p177".
             b.GrabBattleReward("p1", 77, p.Ok<Answered>(), p.Fail());
         },
         "clan-user/grab-battle-reward", {{"player_id", "p1"}, {"battle_id", "77"}}, Sig::Player, "p177"},
    };
}

// Sends every case in turn over one connection. Nothing is queued, so the fake's standing answers
// apply, and a success or a failure will do: what counts is a single callback and the exact form
// of the request.
TEST_F(ClansProtocol, EveryCommandSendsItsFieldsInOrderAndSignsItsInput) {
    const auto cases = CommandCases();
    std::vector<std::string> paths;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Calls calls;
        // The fake keeps its requests from earlier cases, so the check is for one more than before
        // and not for a fixed total.
        const size_t before = fake_.RequestCount();
        c.send(*connection_, Behaviour(), Probe{calls});
        ASSERT_TRUE(RunUntil([&] { return calls.Count() > 0; }));
        // A few more frames give a second callback or a repeated request the chance to appear
        // before the counts are checked.
        Settle(10ms);
        EXPECT_EQ(calls.Count(), 1);
        ASSERT_EQ(fake_.RequestCount(), before + 1);

        const auto got = fake_.Last();
        EXPECT_EQ(got.method, "POST");
        EXPECT_EQ(got.path, "/" + c.path);
        Fields expected = c.fields;
        // The random key can't be known beforehand, so it is taken from the request and used to
        // work out the digest that should go with it. If the field is absent this is empty; an
        // unsigned request that did carry one would fail the full comparison below.
        const std::string randKey = got.Field("rand_key").value_or("");
        if (c.signature != Sig::None) {
            const std::string playerKey = c.signature == Sig::Player ? ClansServerFake::kPlayerKey : "";
            expected.emplace_back("rand_key", randKey);
            expected.emplace_back("key",
                                  ClansServerFake::Digest(c.signingInput, randKey, playerKey, ClansServerFake::kSecret));
        }
        // These two end every request, signed or not. The comparison is of the whole list, so a
        // surplus field or a different order fails as well.
        expected.emplace_back("os", "and");
        expected.emplace_back("app_version", ClansServerFake::kApiVersion);
        EXPECT_EQ(got.formFields, expected);
        paths.push_back(c.path);
    }
    // Sorted first because std::unique removes only neighbouring duplicates. Paths such as
    // clan/create occur in several cases and must count once for the total to match the number of
    // known commands.
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    EXPECT_EQ(paths.size(), fixtures::ClansCommands().size());  // every command of the protocol
    // The fake checks each request on its own as well, so it has to agree with the expectations
    // worked out above.
    EXPECT_TRUE(fake_.TakeMismatches().empty());
}

// A missing success callback is a programming error and is reported by an exception, unlike
// missing data, which goes to the failure callback.
TEST_F(ClansProtocol, ANullSuccessCallbackThrowsBeforeAnythingIsBuilt) {
    for (const auto& c : CommandCases()) {
        SCOPED_TRACE(c.name);
        Calls calls;
        try {
            c.send(*connection_, Behaviour(), Probe{calls, true});
            // Reached only if the command returned normally, which makes the test fail without
            // stopping the remaining cases.
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "onSuccess block is \"null\"");
        }
        EXPECT_EQ(calls.Count(), 0);
    }
    // Before the inputs are tested too.
    Calls calls;
    // The edit is null too, which by itself would give a "Clan info is not valid" failure. The
    // exception and the zero count show that the callback is looked at first.
    EXPECT_THROW(Behaviour().CreateClan(nullptr, Json::object(), nullptr, Probe{calls}.Fail()), std::invalid_argument);
    EXPECT_EQ(calls.Count(), 0);
    // Frames have to run before the count is read, because a request that was started by mistake
    // would reach the fake only then.
    Settle();
    EXPECT_EQ(fake_.RequestCount(), 0u);
}

// Each case leaves out one required input and expects one failure with code -1. The message
// depends on the command, so the table pairs it with the call.
TEST_F(ClansProtocol, AMissingRequiredInputFailsAtOnceAndSendsNothing) {
    auto clan = std::make_shared<Clans::Clan>("c1");
    // An empty id counts as missing, just like a null clan, although the object itself exists.
    auto noId = std::make_shared<Clans::Clan>("");
    auto edit = Edit("a1", "t", "", true, 1, "de", 0);
    const std::string clanInfo = "Clan info is not valid", incorrect = "Incorrect input data",
                      noData = "No required data";
    using Send = std::function<void(ServerConnection&, const Probe&)>;
    // The lambdas are generic, so Ok needs the template keyword to be read as a member template of
    // a type not yet known. Those that capture by reference use the clan and edit objects above,
    // which live until the test ends.
    const std::vector<std::pair<std::string, Send>> cases{
        {clanInfo, [](auto& s, auto& p) { s.CreateClan(nullptr, Json::object(), p.template Ok<ClanPtr>(), p.Fail()); }},
        {incorrect, [&](auto& s, auto& p) { s.UdpateClan(nullptr, clan, p.template Ok<ClanPtr>(), p.Fail()); }},
        {incorrect, [&](auto& s, auto& p) { s.UdpateClan(edit.get(), nullptr, p.template Ok<ClanPtr>(), p.Fail()); }},
        {incorrect, [](auto& s, auto& p) { s.DeleteClan("", "p1", p.template Ok<Answered>(), p.Fail()); }},
        {incorrect, [](auto& s, auto& p) { s.DeleteClan("c1", "", p.template Ok<Answered>(), p.Fail()); }},
        {incorrect, [](auto& s, auto& p) { s.SwitchPushes("", false, p.template Ok<Answered>(), p.Fail()); }},
        {noData, [](auto& s, auto& p) { s.GetClan(nullptr, p.template Ok<ClanPtr>(), p.Fail()); }},
        {noData, [&](auto& s, auto& p) { s.GetClan(noId, p.template Ok<ClanPtr>(), p.Fail()); }},
        {noData, [&](auto& s, auto& p) { s.GetIncomingPlayers("", clan, p.template Ok<ClanUsers>(), p.Fail()); }},
        {noData, [&](auto& s, auto& p) { s.GetIncomingPlayers("m1", noId, p.template Ok<ClanUsers>(), p.Fail()); }},
        {noData, [](auto& s, auto& p) { s.GetIncomingPlayers("m1", nullptr, p.template Ok<ClanUsers>(), p.Fail()); }},
        {noData, [](auto& s, auto& p) { s.GetTimeline("", "c1", 0, p.template Ok<Networking::FeedItems>(), p.Fail()); }},
        {noData, [](auto& s, auto& p) { s.GetTimeline("p1", "", 0, p.template Ok<Networking::FeedItems>(), p.Fail()); }},
        {noData, [](auto& s, auto& p) { s.SendMessage("", "hi", p.template Ok<Answered>(), p.Fail()); }},
        {noData, [](auto& s, auto& p) { s.RequestResource("", 1, 2, 3, p.template Ok<Answered>(), p.Fail()); }},
        {noData, [](auto& s, auto& p) {
             s.SendResource("", "r1", 1, 2, 3, p.template Ok<Networking::ResourceTransitionPtr>(), p.Fail());
         }},
        {noData, [](auto& s, auto& p) {
             s.SendResource("p1", "", 1, 2, 3, p.template Ok<Networking::ResourceTransitionPtr>(), p.Fail());
         }},
        {noData, [](auto& s, auto& p) { s.CheckResources("", p.template Ok<Networking::ResourceRequests>(), p.Fail()); }},
        {noData, [](auto& s, auto& p) { s.GrabIncomingDonations("", {"d1"}, p.template Ok<Answered>(), p.Fail()); }},
        {noData, [](auto& s, auto& p) { s.GetUserMainInfo("", true, p.template Ok<Networking::PlayerMainInfoPtr>(), p.Fail()); }},
        {noData, [](auto& s, auto& p) {
             s.UpdateScore("", "c1", 1, Json::object(), p.template Ok<Networking::UpdateScoreAnswerPtr>(), p.Fail());
         }},
        {noData, [](auto& s, auto& p) {
             s.UpdateScore("p1", "", 1, Json::object(), p.template Ok<Networking::UpdateScoreAnswerPtr>(), p.Fail());
         }},
        {noData, [](auto& s, auto& p) { s.GetClanUser("", "p1", p.template Ok<Networking::ClanUserAnswerPtr>(), p.Fail()); }},
        {noData, [](auto& s, auto& p) { s.GetClanUser("p1", "", p.template Ok<Networking::ClanUserAnswerPtr>(), p.Fail()); }},
        {noData, [](auto& s, auto& p) { s.JoinToClan("", "c1", 1, Json::object(), p.template Ok<Answered>(), p.Fail()); }},
        {noData, [](auto& s, auto& p) { s.JoinToClan("p1", "", 1, Json::object(), p.template Ok<Answered>(), p.Fail()); }},
        {noData, [](auto& s, auto& p) { s.LeaveClan("", "c1", p.template Ok<Answered>(), p.Fail()); }},
        {noData, [](auto& s, auto& p) { s.LeaveClan("p1", "", p.template Ok<Answered>(), p.Fail()); }},
        {noData, [](auto& s, auto& p) { s.KickFromClan("", "m1", "c1", p.template Ok<Answered>(), p.Fail()); }},
        {noData, [](auto& s, auto& p) { s.PromoteUser("p2", "", "c1", p.template Ok<Answered>(), p.Fail()); }},
        {noData, [](auto& s, auto& p) { s.DemoteUser("p2", "m1", "", p.template Ok<Answered>(), p.Fail()); }},
        {"Incorrect incoming parameters",
         [](auto& s, auto& p) { s.GetBattleInfo(BattlePtr(), p.template Ok<BattlePtr>(), p.Fail()); }},
    };
    for (const auto& [message, send] : cases) {
        SCOPED_TRACE(message);
        Calls calls;
        // No frames run between the call and the checks, so a failure that was put off until later
        // would be counted as 0 here.
        send(*connection_, Probe{calls});
        EXPECT_EQ(calls.failures, 1);  // within the call
        EXPECT_EQ(calls.successes, 0);
        EXPECT_EQ(calls.code, -1);
        EXPECT_EQ(calls.message, message);
    }
    // A battle refresh without a battle and without a failure callback does nothing at all.
    Calls silent;
    // With a battle given, this overload would send a request. Without one it can only report a
    // failure, and here there is nobody to report it to, so it has to return without calling the
    // empty callback.
    connection_->GetBattleInfo(BattlePtr(), Probe{silent}.Ok<BattlePtr>(), nullptr);
    EXPECT_EQ(silent.Count(), 0);

    // Nothing went out: the one request that arrives is the last one sent.
    Calls last;
    // One valid command serves as a marker: had any earlier call sent something, the fake would
    // have counted more than one request by the time this one is answered.
    connection_->LeaveClan("p1", "c1", Probe{last}.Ok<Answered>(), Probe{last}.Fail());
    ASSERT_TRUE(RunUntil([&] { return last.Count() > 0; }));
    Settle();
    ASSERT_EQ(fake_.RequestCount(), 1u);
    EXPECT_EQ(fake_.Last().path, "/clan-user/leave-clan");
}

// ---- signing

TEST_F(ClansProtocol, TheSignatureIsTheDigestOfInputRandomKeyPlayerKeyAndSecret) {
    // The expected digests are fixed text, and both the client's and the fake's calculation are
    // held against them. Comparing the two only with each other would let a mistake they share go
    // unnoticed.
    struct Case {
        std::string input, playerKey, digest;
    };
    for (const auto& c : std::vector<Case>{
             {"p1c1", "K", "39c144047a565c162f5845c4d21ceb15"},          // player-signed
             {"p1", "", "0f7059014297ad7473d12e5e76cffcc4"},             // secret-signed
             {"", "", "018b92b90c5272d5156b59c41a3c55e7"},               // a top without a clan
             {"p1c11234.5", "K", "9fd2a67da78c0134a4a136395494235b"},    // a score update of 1234.5
         }) {
        // The random key and the secret are constants here, so the result can be repeated. An
        // empty player key or input simply adds nothing to the text that is digested.
        EXPECT_EQ(ConnectionBehaviour::Signature(c.input, "0a1b2c", c.playerKey, "S"), c.digest) << c.input;
        EXPECT_EQ(ClansServerFake::Digest(c.input, "0a1b2c", c.playerKey, "S"), c.digest) << c.input;
    }
}

TEST_F(ClansProtocol, EveryRequestDrawsANewRandomKey) {
    Calls first, second;
    // Both commands are sent before any frame runs and with equal arguments, so a random key that
    // was reused for requests made close together would show.
    connection_->SendMessage("p1", "same", Probe{first}.Ok<Answered>(), Probe{first}.Fail());
    connection_->SendMessage("p1", "same", Probe{second}.Ok<Answered>(), Probe{second}.Fail());
    ASSERT_TRUE(RunUntil([&] { return first.Count() > 0 && second.Count() > 0; }));
    const auto requests = fake_.Requests();
    ASSERT_EQ(requests.size(), 2u);
    const auto a = requests[0].Field("rand_key").value_or(""), b = requests[1].Field("rand_key").value_or("");
    EXPECT_NE(a, b);  // 1 in 16.7 million to fail by chance
    // Player, message, player key and secret are the same in both requests, so the random key is
    // what makes the two signatures differ.
    EXPECT_NE(requests[0].Field("key"), requests[1].Field("key"));
    EXPECT_TRUE(fake_.TakeMismatches().empty());  // 6 and 32 lower-case hex digits, checked by the fake
}

// The second fake expects an empty player key, and the new connection is never given one. The
// empty list of mismatches shows that the command goes out at once, signed over the empty key, and
// doesn't wait for a key.
TEST_F(ClansProtocol, BeforeThePlayerKeyIsKnownPlayerSignedCommandsSignOverTheEmptyKey) {
    ClansServerFake keyless(ClansServerFake::kSecret, "");
    ServerConnection fresh(Settings(keyless.Address()));
    // The fixture shortens the time-out of its own connection only, so this one still has the
    // default of five seconds.
    EXPECT_EQ(fresh.Behaviour()->Timeout(), 5000ms);
    // An object without any requests in it is a valid answer and counts as a success.
    keyless.Always("clan-user/check-resource", Answer::Envelope(Json::object()));
    Calls calls;
    fresh.CheckResources("p1", Probe{calls}.Ok<Networking::ResourceRequests>(), Probe{calls}.Fail());
    ASSERT_TRUE(RunUntil([&] { return calls.Count() > 0; }));
    EXPECT_EQ(calls.successes, 1);
    EXPECT_TRUE(keyless.TakeMismatches().empty());
}

// Tests the fake itself: unless a wrong signature is recorded, the empty mismatch lists in the
// other tests would prove nothing.
TEST_F(ClansProtocol, TheFakeCatchesAWrongSecret) {
    ClansServerFake other("another secret");
    ServerConnection client(Settings(other.Address()));
    client.PlayerKeyAcquired(ClansServerFake::kPlayerKey);
    other.Always("clan/view", Answer::Envelope(Json::object()));
    Calls calls;
    // Viewing a clan is signed without the player key, so the differing secret is the only cause
    // of a mismatch and exactly one problem is expected. The fake still answers, which lets the
    // wait end.
    client.GetClan(std::make_shared<Clans::Clan>("c1"), Probe{calls}.Ok<ClanPtr>(), Probe{calls}.Fail());
    ASSERT_TRUE(RunUntil([&] { return calls.Count() > 0; }));
    const auto problems = other.TakeMismatches();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("is not the signature"), std::string::npos) << problems[0];
}

// ---- answers

TEST_F(ClansProtocol, EveryAnswerEndsInExactlyOneCallback) {
    // Covers the ways an answer can end, on two commands: one that expects a yes or no and one
    // that expects a clan. The code and message are compared only when no success is expected, and
    // the yes only for the yes-or-no command.
    struct Case {
        const char* name;
        Answer answer;
        bool update;  // "clan/update" instead of the yes/no "clan-user/leave-clan"
        int successes;
        int64_t code;
        std::string message;  // "*" for any non-empty text
        bool yes = false;
    };
    // A null response and an absent one differ. Null goes to the failure callback with code 0,
    // while an absent one reads as "no" for leaving a clan but can't be turned into a clan for an
    // update, which gives code -1.
    const std::vector<Case> cases{
        {"a yes", Answer::Envelope({{"successful", true}}), false, 1, 0, "", true},
        {"a yes as text", Answer::Envelope({{"successful", "1"}}), false, 1, 0, "", true},
        {"a null response is a refusal", Answer::Json({{"error_code", 0}, {"response", nullptr}}), false, 0, 0, ""},
        {"no response is a no", Answer::Json({{"error_code", 0}}), false, 1, 0, "", false},
        {"no response cannot update a clan", Answer::Json({{"error_code", 0}}), true, 0, -1, "Parse server answer error"},
        {"a refusal", Answer::Refusal(9, "stale"), false, 0, 9, "stale"},
        {"a refusal of an update", Answer::Refusal(12, "taken"), true, 0, 12, "taken"},
        {"an HTTP error", Answer::Text(500, "boom"), false, 0, 500, "*"},
        {"not JSON", Answer::Text(200, "<html>", "text/html"), false, 0, -1, "Server answer is not a JSON object"},
        {"a JSON array", Answer::Json(Json::array({1})), true, 0, -1, "Server answer is not a JSON object"},
        {"later than the time-out", Answer::Envelope({{"successful", true}}).Delayed(1500ms), false, 0, 0, "*"},
    };
    // Well below the 1500 ms of the delayed answer, so that case runs into the time-out, while the
    // immediate answers have time enough. The delayed case stands last in the table.
    Behaviour().SetTimeout(300ms);
    auto clan = std::make_shared<Clans::Clan>("c1");
    auto edit = Edit("a1", "t", "", true, 1, "de", 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.update ? "clan/update" : "clan-user/leave-clan";
        // Each answer is queued for the path of the command that follows, so the path and the
        // command have to be chosen by the same flag.
        fake_.Enqueue(path, c.answer);
        Calls calls;
        if (c.update)
            connection_->UdpateClan(edit.get(), clan, Probe{calls}.Ok<ClanPtr>(), Probe{calls}.Fail());
        else
            connection_->LeaveClan("p1", "c1", Probe{calls}.Ok<Answered>(), Probe{calls}.Fail());
        ASSERT_TRUE(RunUntil([&] { return calls.Count() > 0; }));
        // The callback count is read only after some more frames, since the point of the test is
        // that no second callback follows.
        Settle();
        EXPECT_EQ(calls.Count(), 1);
        EXPECT_EQ(calls.successes, c.successes);
        if (c.successes == 0) {
            EXPECT_EQ(calls.code, c.code);
            if (c.message == "*")
                EXPECT_FALSE(calls.message.empty());
            else
                EXPECT_EQ(calls.message, c.message);
        } else if (!c.update) {
            // A "no" from the server is still a success of the exchange: it arrives through the
            // success callback, with NotSuccess as its value.
            EXPECT_EQ(calls.Value<Answered>(), c.yes ? NetworkSuccessAnswer::Success : NetworkSuccessAnswer::NotSuccess);
        }
    }
    EXPECT_TRUE(fake_.TakeMismatches().empty());
}

// Goes through four kinds of failure and searches the messages, the form fields and the log for
// both keys. They may take part in the digest but must not appear as text.
TEST_F(ClansProtocol, AFailedExchangeShowsNeitherTheSecretNorThePlayerKey) {
    // The capture starts before the first request, so the lines written while sending are searched
    // as well.
    engine::LogCapture log;
    Behaviour().SetTimeout(300ms);
    fake_.Enqueue("clan-user/send-message", Answer::Text(500, "boom"));
    fake_.Enqueue("clan-user/send-message", Answer::Refusal(9, "stale"));
    fake_.Enqueue("clan-user/send-message", Answer::Text(200, "not json"));
    fake_.Enqueue("clan-user/send-message", Answer::Envelope(Json::object()).Delayed(1s));
    // The vector gets its full size at once. The callbacks keep references to its elements, and
    // growing it later would move them.
    std::vector<Calls> calls(4);
    for (auto& c : calls) {
        connection_->SendMessage("p1", "hi", Probe{c}.Ok<Answered>(), Probe{c}.Fail());
        // The commands go one at a time, so the answers are used in the order they were queued and
        // calls[1] is surely the refusal.
        ASSERT_TRUE(RunUntil([&] { return c.Count() > 0; }));
    }
    for (const auto& c : calls) {
        EXPECT_EQ(c.failures, 1);
        EXPECT_EQ(c.message.find(ClansServerFake::kSecret), std::string::npos);
        EXPECT_EQ(c.message.find(ClansServerFake::kPlayerKey), std::string::npos);
    }
    // The second answer refused with code 9, so the constant has to be 9, and the server's code
    // has to reach the callback unchanged.
    EXPECT_EQ(calls[1].code, Networking::NetworkInvalidateCodes::sendMessageInvalidateCode);
    for (const auto& request : fake_.Requests())
        for (const auto& [key, value] : request.formFields) {
            EXPECT_EQ(value.find(ClansServerFake::kSecret), std::string::npos) << key;
            EXPECT_EQ(value.find(ClansServerFake::kPlayerKey), std::string::npos) << key;
        }
    for (const auto& line : log.Lines()) {
        EXPECT_EQ(line.text.find(ClansServerFake::kSecret), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find(ClansServerFake::kPlayerKey), std::string::npos) << line.text;
    }
}

// ---- converters

TEST_F(ClansProtocol, JoinRequestsReuseTheClansOwnMembers) {
    // The clan starts with u1 at score 10 and u2 at score 5. The first answer below names u1 with
    // score 50 and an unknown u9, so it covers a known and a new player together.
    auto clan = std::make_shared<Clans::Clan>(Json::parse(
        R"({"id":"c1","clan_members":[{"player_id":"u1","score":10},{"player_id":"u2","score":5}]})"));
    // Kept so that the player in the answer can be compared by address with the member the clan
    // already had.
    const auto member = clan->GetUser("u1");
    ASSERT_TRUE(member);
    fake_.Enqueue("clan/incoming-players",
                  Answer::Envelope(Json::parse(R"({"incoming":{"u1":{"player_id":"u1","score":50},
                                                                "u9":{"player_id":"u9","score":7}}})")));
    fake_.Enqueue("clan/incoming-players", Answer::Envelope({{"incoming", Json::object()}}));
    fake_.Enqueue("clan/incoming-players", Answer::Envelope({{"incoming", Json::array()}}));
    fake_.Enqueue("clan/incoming-players", Answer::Envelope({{"other", 1}}));
    std::vector<Calls> calls(4);
    for (auto& c : calls) {
        connection_->GetIncomingPlayers("m1", clan, Probe{c}.Ok<ClanUsers>(), Probe{c}.Fail());
        ASSERT_TRUE(RunUntil([&] { return c.Count() > 0; }));
    }
    ASSERT_EQ(calls[0].successes, 1);
    const auto users = calls[0].Value<ClanUsers>();
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[0], member);  // the same object, updated in place
    EXPECT_EQ(member->Score, 50);
    EXPECT_EQ(users[1]->Id, "u9");
    EXPECT_FALSE(clan->GetUser("u9"));  // a request is not a member
    // An empty object and an empty array both mean that nobody is waiting, so either form has to
    // be accepted as an empty list.
    for (int i : {1, 2}) {
        ASSERT_EQ(calls[i].successes, 1) << i;
        EXPECT_TRUE(calls[i].Value<ClanUsers>().empty()) << i;
    }
    // An answer without the incoming key is a parse failure, not an empty list, so a malformed
    // answer can't pass for a clan without join requests.
    EXPECT_EQ(calls[3].failures, 1);
    EXPECT_EQ(calls[3].message, "Parse server answer error");
}

TEST_F(ClansProtocol, TopsReadClansAsAnObjectAndRecommendationsAsAnArray) {
    // The object's keys x and y differ from the ids inside, so the expected c7 and c8 prove that
    // the id is read from the clan and not from its key.
    fake_.Respond("clan/top", Json::parse(R"({"clans":{"x":{"id":"c7"},"y":{"id":"c8"}},"country_top":[]})"));
    fake_.Respond("clan/search-recommend", Json::parse(R"({"clans":[{"id":"c9"},{"id":"c10"}]})"));
    Calls world, recommended;
    connection_->GetWorldTop("", 0, Probe{world}.Ok<TopResponsePtr>(), Probe{world}.Fail());
    connection_->GetRecommendedClans("p1", "", "de", 1, Probe{recommended}.Ok<TopResponsePtr>(),
                                     Probe{recommended}.Fail());
    // Both requests may be under way together, because they use different paths and each has its
    // own answer.
    ASSERT_TRUE(RunUntil([&] { return world.Count() > 0 && recommended.Count() > 0; }));
    auto ids = [](const TopResponsePtr& top) {
        std::vector<std::string> out;
        for (const auto& clan : top->clans) out.push_back(clan->Id());
        return out;
    };
    ASSERT_EQ(world.successes, 1);
    const auto top = world.Value<TopResponsePtr>();
    EXPECT_EQ(ids(top), (std::vector<std::string>{"c7", "c8"}));
    // The callback's type is the base pointer, yet the world top has to deliver the derived
    // object, which callers can reach by a cast.
    EXPECT_TRUE(std::dynamic_pointer_cast<Clans::WorldTopResponse>(top));
    ASSERT_EQ(recommended.successes, 1);
    EXPECT_EQ(ids(recommended.Value<TopResponsePtr>()), (std::vector<std::string>{"c9", "c10"}));
}

TEST_F(ClansProtocol, BattleAnswersRefreshTheHeldBattleAndRefuseAnotherOne) {
    // The held battle has id 5 and end date 20. The three answers below are about battle 6, about
    // battle 5 with end date 30, and about battle 77.
    auto battle = std::make_shared<Clans::Battle>(Json::parse(R"({"id":5,"start_date":10,"end_date":20})"));
    fake_.Enqueue("clan-user/battle-info", Answer::Envelope(Json::parse(R"({"battle":{"id":6,"end_date":99}})")));
    fake_.Enqueue("clan-user/battle-info", Answer::Envelope(Json::parse(R"({"battle":{"id":5,"end_date":30}})")));
    fake_.Enqueue("clan-user/battle-info", Answer::Envelope(Json::parse(R"({"battle":{"id":77,"end_date":40}})")));
    Calls other, same, fresh;
    connection_->GetBattleInfo(battle, Probe{other}.Ok<BattlePtr>(), Probe{other}.Fail());
    // All three requests use the same path and the answers are used up in order, so each one has
    // to finish before the next is sent.
    ASSERT_TRUE(RunUntil([&] { return other.Count() > 0; }));
    connection_->GetBattleInfo(battle, Probe{same}.Ok<BattlePtr>(), Probe{same}.Fail());
    ASSERT_TRUE(RunUntil([&] { return same.Count() > 0; }));
    connection_->GetBattleInfo(int64_t{77}, Probe{fresh}.Ok<BattlePtr>(), Probe{fresh}.Fail());
    ASSERT_TRUE(RunUntil([&] { return fresh.Count() > 0; }));

    // The request was for battle 5 and the answer describes battle 6, so it is refused as
    // unreadable instead of being written into the held battle.
    EXPECT_EQ(other.failures, 1);
    EXPECT_EQ(other.message, "Parse server answer error");
    EXPECT_EQ(fake_.Requests()[0].Field("battle_id"), "5");
    ASSERT_EQ(same.successes, 1);
    // The caller gets back the object it passed in, with the end date changed from 20 to 30, so
    // others that hold the battle see the new date too.
    EXPECT_EQ(same.Value<BattlePtr>(), battle);
    EXPECT_EQ(battle->EndDate, 30);
    ASSERT_EQ(fresh.successes, 1);
    // Asking by id has no object to refresh, so a new battle is made from the answer.
    EXPECT_NE(fresh.Value<BattlePtr>(), battle);
    EXPECT_EQ(fresh.Value<BattlePtr>()->id, 77);
    EXPECT_EQ(fresh.Value<BattlePtr>()->EndDate, 40);
}

// The list starts with one old entry and the answer has two users. A size of 2 and not 3
// afterwards shows that the list is emptied before it is filled.
TEST_F(ClansProtocol, TheBattleTopRefillsTheGivenList) {
    auto list = std::make_shared<ClanUsers>(ClanUsers{std::make_shared<Clans::ClanUser>(Json{{"player_id", "old"}})});
    fake_.Respond("clan-user/battle-top-users",
                  Json::parse(R"({"users":[{"player_id":"a","battle_score":3},{"player_id":"b"}]})"));
    Calls refilled, made;
    connection_->GetBattleTopUsers(5, Probe{refilled}.Ok<SharedClanUsers>(), Probe{refilled}.Fail(), list);
    connection_->GetBattleTopUsers(5, Probe{made}.Ok<SharedClanUsers>(), Probe{made}.Fail(), nullptr);
    ASSERT_TRUE(RunUntil([&] { return refilled.Count() > 0 && made.Count() > 0; }));
    ASSERT_EQ(refilled.successes, 1);
    // The same shared list comes back, so a holder of it sees the new users without taking over a
    // new pointer.
    EXPECT_EQ(refilled.Value<SharedClanUsers>(), list);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0]->Id, "a");
    EXPECT_EQ((*list)[0]->BattleScore, 3);
    EXPECT_EQ((*list)[1]->Id, "b");
    ASSERT_EQ(made.successes, 1);
    // When no list is passed, the command makes one and never hands null to the success callback.
    ASSERT_TRUE(made.Value<SharedClanUsers>());
    EXPECT_EQ(made.Value<SharedClanUsers>()->size(), 2u);
}

TEST_F(ClansProtocol, PlayersClansWithoutIdsAnswerAtOnce) {
    // The union is given real content first, so that the clearing checked below can be seen.
    auto dataUnion = std::make_shared<Clans::PlayersClanDataUnion>(
        Json::parse(R"({"clans":[{"id":"c1","title":"T"}],"relations":{"p1":0}})"));
    Calls given, none;
    Behaviour().GetClansByPlayersIds({}, Probe{given}.Ok<ClanDataUnionPtr>(), Probe{given}.Fail(), dataUnion);
    Behaviour().GetClansByPlayersIds({}, Probe{none}.Ok<ClanDataUnionPtr>(), Probe{none}.Fail(), nullptr);
    ASSERT_EQ(given.successes, 1);  // within the call
    // Asking about nobody clears the given union and hands it back, so results from an earlier
    // call don't linger. With no union given, the callback receives null, and callers have to be
    // ready for that.
    EXPECT_EQ(given.Value<ClanDataUnionPtr>(), dataUnion);
    EXPECT_FALSE(dataUnion->clansData.has_value());
    EXPECT_TRUE(dataUnion->indexByPlayerId.empty());
    ASSERT_EQ(none.successes, 1);
    EXPECT_FALSE(none.Value<ClanDataUnionPtr>());

    // With ids the given union is re-read from the answer.
    fake_.Respond("clan/get-players-clans", Json::parse(R"({"clans":[{"id":"c2","title":"U"}],"relations":{"p2":0}})"));
    Calls loaded;
    Behaviour().GetClansByPlayersIds({"p2"}, Probe{loaded}.Ok<ClanDataUnionPtr>(), Probe{loaded}.Fail(), dataUnion);
    ASSERT_TRUE(RunUntil([&] { return loaded.Count() > 0; }));
    ASSERT_EQ(loaded.successes, 1);
    // The union cleared above is filled again and returned as the same object.
    EXPECT_EQ(loaded.Value<ClanDataUnionPtr>(), dataUnion);
    EXPECT_EQ(dataUnion->indexByPlayerId.count("p2"), 1u);
    // One request in total: the two calls without ids were answered locally and sent nothing.
    EXPECT_EQ(fake_.RequestCount(), 1u);
}

TEST_F(ClansProtocol, ClanAnswersFillTheirRecords) {
    auto held = std::make_shared<Clans::Clan>("c1");
    auto edit = Edit("a1", "t", "", true, 1, "de", 0);
    // Each command finds its clan in a different place: create reads the response itself, update
    // looks under updated_clan, view under clan, and search in the clans array.
    fake_.Respond("clan/create", Json::parse(R"({"id":"c5","title":"Made"})"));
    fake_.Respond("clan/update", Json::parse(R"({"successful":true,"updated_clan":{"title":"Renamed"}})"));
    fake_.Respond("clan/view", Json::parse(R"({"clan":{"title":"Viewed","amount_users":3}})"));
    fake_.Respond("clan/search", Json::parse(R"({"clans":[{"id":"s1"},{"id":"s2"}]})"));
    Calls created, updated, viewed, found;
    connection_->CreateClan(edit.get(), Json::object(), Probe{created}.Ok<ClanPtr>(), Probe{created}.Fail());
    // Each command finishes before the next starts. Update and view both write to the held clan,
    // so the order of their answers decides which title it has at the end.
    ASSERT_TRUE(RunUntil([&] { return created.Count() > 0; }));
    connection_->UdpateClan(edit.get(), held, Probe{updated}.Ok<ClanPtr>(), Probe{updated}.Fail());
    ASSERT_TRUE(RunUntil([&] { return updated.Count() > 0; }));
    connection_->GetClan(held, Probe{viewed}.Ok<ClanPtr>(), Probe{viewed}.Fail());
    ASSERT_TRUE(RunUntil([&] { return viewed.Count() > 0; }));
    connection_->SearchClan(Clans::ClanSearch("", "", false, false), 0, 0, Probe{found}.Ok<ClanList>(),
                            Probe{found}.Fail());
    ASSERT_TRUE(RunUntil([&] { return found.Count() > 0; }));

    ASSERT_EQ(created.successes, 1);
    EXPECT_EQ(created.Value<ClanPtr>()->Id(), "c5");
    EXPECT_EQ(created.Value<ClanPtr>()->Title(), "Made");
    ASSERT_EQ(updated.successes, 1);
    EXPECT_EQ(updated.Value<ClanPtr>(), held);
    ASSERT_EQ(viewed.successes, 1);
    EXPECT_EQ(viewed.Value<ClanPtr>(), held);
    // The view came after the update, so its title is the one that remains.
    EXPECT_EQ(held->Title(), "Viewed");
    EXPECT_EQ(held->Amount(), 3);
    // Neither answer names an id, and a missing id has to leave the held one as it was.
    EXPECT_EQ(held->Id(), "c1");
    ASSERT_EQ(found.successes, 1);
    const auto list = found.Value<ClanList>();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1]->Id(), "s2");
}

TEST_F(ClansProtocol, FeedResourceAndPlayerAnswersFillTheirRecords) {
    // Two answers wait for the same path: one with two items and one without a timeline. The first
    // request is therefore finished before the second is sent.
    fake_.Enqueue("clan/get-timeline",
                  Answer::Envelope(Json::parse(R"({"timeline":[{"id":1,"type":311},{"id":2,"type":312}]})")));
    fake_.Enqueue("clan/get-timeline", Answer::Envelope(Json::object()));
    fake_.Respond("clan-user/check-resource",
                  Json::parse(R"({"requests":{"k1":{"value":5},"k2":{"value":6}}})"));
    fake_.Respond("clan-user/give-resource", Json::parse(R"({"resource_collected":9})"));
    fake_.Respond("clan-user/update-score", Json::parse(R"({"score_updated":true,"clan_score":321})"));
    Calls feed, empty, requests, given, score;
    connection_->GetTimeline("p1", "c1", 0, Probe{feed}.Ok<Networking::FeedItems>(), Probe{feed}.Fail());
    ASSERT_TRUE(RunUntil([&] { return feed.Count() > 0; }));
    connection_->GetTimeline("p1", "c1", 0, Probe{empty}.Ok<Networking::FeedItems>(), Probe{empty}.Fail());
    connection_->CheckResources("p1", Probe{requests}.Ok<Networking::ResourceRequests>(), Probe{requests}.Fail());
    connection_->SendResource("p1", "r7", 1, 2, 3, Probe{given}.Ok<Networking::ResourceTransitionPtr>(),
                              Probe{given}.Fail());
    connection_->UpdateScore("p1", "c1", 5, Json::object(), Probe{score}.Ok<Networking::UpdateScoreAnswerPtr>(),
                             Probe{score}.Fail());
    // These four commands use different paths and may finish in any order, so the wait is for the
    // sum of their callbacks.
    ASSERT_TRUE(RunUntil([&] { return empty.Count() + requests.Count() + given.Count() + score.Count() == 4; }));

    ASSERT_EQ(feed.successes, 1);
    const auto items = feed.Value<Networking::FeedItems>();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].id, 1);
    // The numeric type is turned into the enum: 312 has to read as UserLeft.
    EXPECT_EQ(items[1].feedType, Clans::FeedItemType::UserLeft);
    ASSERT_EQ(empty.successes, 1);
    // A missing timeline reads as an empty feed, unlike join requests, where a missing list is a
    // failure.
    EXPECT_TRUE(empty.Value<Networking::FeedItems>().empty());
    ASSERT_EQ(requests.successes, 1);
    const auto open = requests.Value<Networking::ResourceRequests>();
    ASSERT_EQ(open.size(), 2u);
    // The entries carry no id of their own, so it is taken from the key they are stored under, k1
    // and k2, in the order of the answer.
    EXPECT_EQ(open[0].id, "k1");
    EXPECT_EQ(open[1].id, "k2");
    ASSERT_EQ(given.successes, 1);
    // The answer holds only the collected amount; the request id is filled in from the argument of
    // the call.
    EXPECT_EQ(given.Value<Networking::ResourceTransitionPtr>()->requestId, "r7");
    ASSERT_EQ(score.successes, 1);
    EXPECT_TRUE(score.Value<Networking::UpdateScoreAnswerPtr>()->scoreUpdated);
    EXPECT_EQ(score.Value<Networking::UpdateScoreAnswerPtr>()->clanScore, 321);
}

// ---- the hidden object

TEST_F(ClansProtocol, TheClanServerObjectExistsOnceAndSurvivesASceneLoad) {
    // Roots of that name in every scene, the one kept across loads included.
    auto count = [] {
        auto* object = engine::GameObject::Find(ServerConnection::kObjectName);
        // A value of -1 sets an absent object, or one outside the persistent scene, apart from a
        // plain count, so either fails the comparison with 1.
        if (object == nullptr || object->GetScene() == nullptr || !object->GetScene()->IsPersistent()) return -1;
        auto scenes = engine::SceneManager::LoadedScenes();
        // The persistent scene is added to the loaded ones by hand. If the list contained it
        // already, the object would be counted twice and the expected 1 would not hold.
        scenes.push_back(object->GetScene());
        int found = 0;
        for (auto* scene : scenes)
            for (auto* root : scene->RootObjects())
                if (root->Name() == ServerConnection::kObjectName) ++found;
        return found;
    };
    EXPECT_EQ(count(), 1);
    auto* object = engine::GameObject::Find(ServerConnection::kObjectName);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->ActiveSelf());
    // The object found by name is the one this connection uses, and the component points back to
    // the connection, so the two are tied together both ways.
    EXPECT_EQ(object->GetComponent<ConnectionBehaviour>(), connection_->Behaviour());
    EXPECT_EQ(connection_->Behaviour()->dataProvider, connection_.get());

    // The new scene has an object of its own, so the load replaces the scene content with
    // something and isn't an empty step.
    engine::SceneManager::RegisterScene("ClansNext", [](engine::Scene&) { engine::GameObject::Create("Other"); });
    ASSERT_TRUE(engine::SceneManager::LoadScene("ClansNext"));
    // Some frames run so that the scene change and any destruction it causes are complete before
    // the objects are counted again.
    Settle(30ms);
    EXPECT_EQ(count(), 1);
    ASSERT_NE(connection_->Behaviour(), nullptr);

    // Being present isn't enough: a full command after the load shows that the component still
    // sends requests and delivers their answers.
    fake_.Respond("clan-user/leave-clan", {{"successful", true}});
    Calls calls;
    connection_->LeaveClan("p1", "c1", Probe{calls}.Ok<Answered>(), Probe{calls}.Fail());
    ASSERT_TRUE(RunUntil([&] { return calls.Count() > 0; }));
    EXPECT_EQ(calls.successes, 1);
}

}  // namespace
