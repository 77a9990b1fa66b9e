// The offline replay over a saved game: any JSON text stored as the game's entry is replayed at
// start-up, on a resume and ahead for the notifications, on the shipped configuration, never
// crashing; what it hands to the restoring components is finite and the notification delays lie
// within the horizon. The first byte chooses the seconds away.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "game/core/events/EventManager.h"
#include "game/core/offline/GameNotifications.h"
#include "game/core/offline/OfflineController.h"
#include "game/core/save/GameSave.h"
#include "platform/engine/JsonReader.h"
#include "platform/engine/Log.h"

using namespace Korvel::Delvmar;
using Managers::EventManager;

namespace {
const GameConfigurationManager& Shipped() {
    static const GameConfigurationManager config = [] {
        std::ifstream in(std::string(DELVMAR_SOURCE_DIR) + "/assets/defaults/game_config.json");
        std::stringstream buffer;
        buffer << in.rdbuf();
        return GameConfigurationManager(*engine::ReadJson(buffer.str()).value);
    }();
    return config;
}

class Notifications : public IGameNotifications {
public:
    void ClearAllNotif() override {}
    void SetNotification(const std::string&, const std::string&, double seconds) override {
        if (!(seconds > 0 && seconds <= OfflineController::kNotificationHorizon)) std::abort();
    }
    void EnableNotification(bool) override {}
};

void Check(const OfflineCalcData& ocd) {
    for (double v : {ocd.deep, ocd.bigBeamHealth, ocd.smallBeamHealth, ocd.smallBeamSpawnTime, ocd.chestDelay,
                     ocd.ladleBoostTime, ocd.ladleRefreshTime})
        if (std::isnan(v)) std::abort();
    if (ocd.smallBeamSpawnTime < 0 || ocd.chestDelay < 0 || ocd.ladleBoostTime < 0) std::abort();
    for (double v : ocd.resourcesCount)
        if (!std::isfinite(v) || v < 0) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::SetLogMinimumPrintLevel(engine::LogLevel::Warning);
    Save::SaveCreator::ResetForTests();
    EventManager::ResetForTests();
    if (size == 0) return 0;
    auto read = engine::ReadJson(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    if (!read) return 0;
    const int64_t seconds = static_cast<int64_t>(data[0]) * 97 - 100;
    int loads = 0;
    EventManager::LoadGame.Subscribe([&loads](const OfflineCalcData& ocd) {
        ++loads;
        Check(ocd);
    });
    Notifications notifications;
    GameNotifications::SetCurrent(&notifications);
    Save::SaveCreator::Load(*read.value);
    {
        OfflineController controller(seconds, Shipped());
        Save::SaveCreator::setResave(*read.value);
        controller.ReloadGame(seconds);
        EventManager::SetNotificationsEvent();
    }
    GameNotifications::ResetForTests();
    EventManager::ResetForTests();
    Save::SaveCreator::ResetForTests();
    return loads <= 2 ? 0 : (std::abort(), 0);
}
