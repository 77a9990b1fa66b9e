/*
 * Holds the clans button behind a covering button until GameData::deep reaches the configured
 * depth. Start wires the cover's tap to the notice and starts a routine that looks at the depth
 * once a frame. The routine ends at the first unlock, so a later drop in depth does not lock the
 * button again.
 */
#include "game/world/player/ClanController.h"

#include "framework/core/FeatureStorageUtils.h"
#include "framework/notifications/NotificationsFeature.h"
#include "game/core/config/GameConfiguration.h"
#include "game/core/state/GameData.h"
#include "game/core/text/DelvmarLocalizator.h"
#include "platform/engine/GameObject.h"

namespace Korvel::Delvmar {

const GameConfigurationManager& ClanController::Config() const {
    return gameConfigurationManager != nullptr ? *gameConfigurationManager : GameConfigurationManager::Instance();
}

void ClanController::Start() {
    allRight = false;
    if (auto* cover = cantUseClanButton.Get()) cover->OnClick().AddListener(engine::Guarded(engine::Ref<ClanController>(this), [this] { ShowLockNotice(); }));
    StartRoutine(Check());
}

engine::Routine ClanController::Check() {
    for (;;) {
        // The wait comes first, so the buttons get their state after Start, not within it. Without
        // the clan section the loop goes on polling and the button stays locked.
        co_await engine::NextFrame();
        const auto& clan = Config().clanData;
        const bool unlocked = clan.present && GameData::deep >= clan.clanUnlockKM;
        allRight = unlocked;
        if (auto* cover = cantUseClanButton.Get()) cover->GetGameObject()->SetActive(!unlocked);
        if (auto* button = clanButton.Get()) button->SetInteractable(unlocked);
        if (unlocked) co_return;
    }
}

std::string ClanController::FormatLockNotice(std::string text, int32_t unlockMetres) {
    // Integer division drops the remainder: 2500 metres gives "2", and anything from 0 to 999
    // gives "0".
    const std::string km = std::to_string(unlockMetres / 1000);
    for (const std::string marker : {"{[0]}", "{0}"})
        for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + km.size()))
            text.replace(at, marker.size(), km);
    return text;
}

void ClanController::ShowLockNotice() {
    const auto& clan = Config().clanData;
    if (!clan.present) return;
    const std::string text =
        FormatLockNotice(DelvmarLocalizator::GetLocalizationString("CLAN_KM_NOTIF"), clan.clanUnlockKM);
    if (showWarning) {
        showWarning(text);
    } else if (auto* toasts = FeatureStorageUtils::Get<NotificationsFeature>()) {
        toasts->ShowNotification(Notification(NotificationType::Warning, text));
    }
}

}  // namespace Korvel::Delvmar
