// The clans module's readers of outside text: the parameters file, the settings, the clan and
// member records and answer records of the server, and the icon texts other players send. The
// first byte chooses the reader; the rest is the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "clans/core/config/ClanParams.h"
#include "clans/core/config/ClansConfiguration.h"
#include "clans/core/model/AnswerRecords.h"
#include "clans/core/model/Clan.h"
#include "clans/core/model/ClanUser.h"
#include "clans/core/model/Icon.h"
#include "foundation/core/JSONNodeExtension.h"

namespace {

using nlohmann::ordered_json;
using namespace Clans;

// An icon read from text into a held icon, the shared default or none; the shared default never
// changes.
void IconText(const std::string& text) {
    const auto& shared = PredefinedIcon::DefaultIcon();
    const auto before = shared->ToJson();
    for (const std::shared_ptr<Icon>& start : {std::shared_ptr<Icon>(shared), Icon::Build(nullptr), std::shared_ptr<Icon>()}) {
        const auto icon = Icon::UpdateIcon(start, std::optional<std::string>(text));
        if (!icon) std::abort();
        (void)icon->ToJson().dump(-1, ' ', false, ordered_json::error_handler_t::replace);
        (void)icon->GetHashCode();
    }
    if (shared->ToJson() != before) std::abort();
}

void Records(const ordered_json& node) {
    Clan clan(&node);
    clan.FromJson(&node);  // a known clan updated by a later answer
    clan.ReadMembers(&node);
    clan.Apply(1'700'000'000);
    (void)clan.IsValid(1'700'000'060);
    const UpdateScoreAnswer score(&node);
    clan.UpdateScore(&score);
    clan.RecalculateJoinRequests();
    ClanUser user(&node);
    user.FromJson(&node);
    const PlayerMainInfo info(&node);
    const ClanUserAnswer answer(&node);
    (void)answer;
    (void)info;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
        case 0: (void)ClanParams::FromText(rest); break;
        case 1: IconText(rest); break;
        default: {
            const auto node = JSONNodeExtension::Parse(rest);
            if (node.is_discarded()) return 0;
            if (data[0] % 4 == 2)
                (void)ClansConfiguration::FromJson(&node, nullptr);
            else
                Records(node);
            break;
        }
    }
    return 0;
}
