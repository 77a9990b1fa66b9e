// The game server's and the referral server's readers: each answer converter run over the
// "response" value, and the saved "lp_*" record of the local player. The first byte chooses the
// reader; the rest is the JSON text. A converter answers exactly once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "backend/gameserver/GameServerConverters.h"
#include "backend/gameserver/PlayerModel.h"
#include "backend/referrals/ReferalsModule.h"
#include "foundation/core/JSONNodeExtension.h"
#include "foundation/core/Security.h"

namespace {

using nlohmann::ordered_json;
using Korvel::Utils::Security;

class Players : public PlayersManager {
public:
    ServerPlayerPtr CreateInstance() override { return std::make_shared<ServerPlayer>(); }
};

int calls = 0;
void Fail(int64_t code, const std::string&) {
    if (code != -1) std::abort();
    ++calls;
}

template <class T>
void Run(DataConverter<T>& converter, const ordered_json& node) {
    calls = 0;
    converter.Convert(node);
    if (calls != 1) std::abort();
}

void Player(const ordered_json& node) {
    LocalPlayer player(node);
    (void)player.WeeklyScore();
    player.UpdateWeeklyScore(1'700'000'000);
    player.ParseServerData(node);
    // A loaded record, saved again, reads back as itself (a damaged window is dropped at the load).
    const auto saved = LocalPlayer(player.ToJson()).ToJson();
    if (LocalPlayer(saved).ToJson() != saved) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    auto node = JSONNodeExtension::Parse(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    if (node.is_discarded()) return 0;
    Players players;
    switch (data[0] % 8) {
        case 0: Player(node); break;
        case 1: {
            GameServer::LocalPlayerDataConverter c([](auto) { ++calls; }, std::make_shared<LocalPlayer>());
            Run(c, node);
            break;
        }
        case 2: {
            GameServer::UpdatePlayerDataConverter c([](auto) { ++calls; }, UpdatePlayerData(5, "r"));
            Run(c, node);
            break;
        }
        case 3: {
            GameServer::GamePlayerDataListConverter c([](auto) { ++calls; }, &players);
            Run(c, node);
            break;
        }
        case 4: {
            GameServer::LeagueDataConverter c([](auto) { ++calls; }, &players);
            Run(c, node);
            break;
        }
        case 5: {
            Referals::LinkConverter c([](auto) { ++calls; }, Fail);
            Run(c, node);
            break;
        }
        case 6: {
            Referals::RewardInformationConverter c(
                [](const std::shared_ptr<RewardInformation>& info) {
                    if (!info) std::abort();
                    // A take merged into the list, as the referral service does.
                    RewardTakeAnswer take;
                    info->Validate(&take);
                    ++calls;
                },
                Fail);
            Run(c, node);
            break;
        }
        default: {
            // Signed over the count the answer holds, so the merge is reached.
            if (node.is_object()) {
                const RewardTakeAnswer read(node);
                node["out_key"] = Security::GetMD5Hash("rand" + std::to_string(read.rewardCount) + "secret",
                                                       Security::MD5Format::lower);
            }
            std::shared_ptr<RewardTakeAnswer> taken;
            Referals::RewardTakeAnswerConverter c([&](const std::shared_ptr<RewardTakeAnswer>& a) { taken = a; ++calls; },
                                                  Fail, "rand", "secret");
            Run(c, node);
            if (taken) {
                RewardInformation info(node);
                info.Validate(taken.get());
                (void)info.NotTakenCount();
            }
            break;
        }
    }
    return 0;
}
