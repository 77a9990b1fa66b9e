// The clans server's answer converters, each run over the "response" value of an answer. The
// first byte chooses the converter (and whether it updates a record it already holds); the rest
// is the JSON text. A converter answers at most once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "clans/core/networking/ClansConverters.h"
#include "foundation/core/JSONNodeExtension.h"

namespace {

using nlohmann::ordered_json;
using namespace Networking;

// Shared by Fail and the callbacks from Done, so it counts successes and failures together; Run
// resets it before each conversion.
int calls = 0;
void Fail(int64_t code, const std::string&) {
    if (code != -1) std::abort();
    ++calls;
}
template <class T>
Block<T> Done() {
    return [](T) { ++calls; };
}

// T is deduced from the converter's DataConverter base, and the rvalue reference lets a case pass
// a temporary converter directly.
template <class T>
void Run(DataConverter<T>&& converter, const ordered_json& node) {
    calls = 0;
    converter.Convert(node);
    // Zero calls are accepted, since several converters are built without Fail and have no counted
    // callback for a refusal; a second call aborts.
    if (calls > 1) std::abort();
}

// A clan the client already holds, with a member, as a later answer finds it.
ClanPtr HeldClan() {
    // Built anew on each call, so changes an answer makes to the clan do not reach the next input.
    auto clan = std::make_shared<Clans::Clan>("c1");
    const ordered_json member{{"player_id", "p1"}, {"nick", "n"}, {"role", 1}};
    clan->AddClanUser(std::make_shared<Clans::ClanUser>(&member));
    return clan;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const auto node = JSONNodeExtension::Parse(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    if (node.is_discarded()) return 0;
    // Taken from a different bit than the converter choice, so both states can occur with each
    // converter. Byte 1 gives case 1 with no clan; byte 33 gives 33 % 16 = 1 and 33 / 32 = 1, the
    // same case updating a held clan.
    const bool held = (data[0] / 32) % 2 == 1;
    switch (data[0] % 16) {
        case 0: Run(ClanCreateConverter(Done<ClanPtr>()), node); break;
        case 1: Run(ClanUpdateConverter(Done<ClanPtr>(), Fail, held ? HeldClan() : nullptr), node); break;
        case 2: Run(GetClanRequestConverter(Done<ClanPtr>(), held ? HeldClan() : nullptr), node); break;
        case 3: Run(ClanListConverter(Done<ClanList>()), node); break;
        // This converter takes the flag itself, not a held record.
        case 4: Run(TopResponseConverter(Done<TopResponsePtr>(), held), node); break;
        case 5: Run(GetJoinRequestsConverter(Done<ClanUsers>(), Fail, held ? HeldClan() : nullptr), node); break;
        case 6:
            Run(GetClansByPlayersIdsConverter(Done<ClanDataUnionPtr>(), Fail,
                                              held ? std::make_shared<Clans::PlayersClanDataUnion>(nullptr) : nullptr),
                node);
            break;
        case 7: Run(GetTimelineRequestConverter(Done<FeedItems>()), node); break;
        case 8: Run(CheckResourcesRequestConverter(Done<ResourceRequests>()), node); break;
        case 9: Run(SendResourceRequestConverter(Done<ResourceTransitionPtr>(), "r1"), node); break;
        case 10: Run(GetUserMainInfoRequestConverter(Done<PlayerMainInfoPtr>()), node); break;
        case 11: Run(UpdateScoreRequestConverter(Done<UpdateScoreAnswerPtr>()), node); break;
        case 12: Run(GetClanUserRequestConverter(Done<ClanUserAnswerPtr>()), node); break;
        case 13: {
            BattlePtr battle;
            if (held) {
                // The known battle carries only an id, so the other fields can come only from the
                // answer or from defaults.
                const ordered_json known{{"id", 7}};
                battle = std::make_shared<Clans::Battle>(&known);
            }
            Run(GetBattleInfoConverter(Done<BattlePtr>(), Fail, battle), node);
            break;
        }
        // Remainders 14 and 15 both land here, so this converter gets two of the sixteen values.
        default:
            Run(GetBattleTopUsersConverter(Done<SharedClanUsers>(), held ? std::make_shared<ClanUsers>() : nullptr), node);
            break;
    }
    return 0;
}
