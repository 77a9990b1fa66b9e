/*
 * Shows a player's profile: score, last time online, country, time in the game and clan. Inject
 * stores the player's id, clan and icon sources, or OnPageStart does it with the local player's
 * data when the page was opened without any. Each focus then calls LoadPlayer, which shows the
 * loader and asks the profile cache; on success the profile is kept and Fill writes it into the
 * widgets, on failure a notice and a retry prompt follow.
 */
#include "clans/fragments/profile/ProfileFragment.h"

#include <chrono>

#include <fmt/format.h>

#include "clans/core/ClanCore.h"
#include "clans/core/config/ClansConfiguration.h"
#include "clans/core/config/ClansLocalization.h"
#include "clans/core/model/PlayerProfiles.h"
#include "clans/core/model/ValidateHelper.h"
#include "clans/fragments/FragmentsController.h"
#include "clans/fragments/profile/NumberTexts.h"
#include "clans/fragments/profile/PackViews.h"
#include "foundation/core/DateUtils.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/notifications/NotificationsFeature.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/tween/Tween.h"

namespace Clans::UI {

namespace {

// In seconds, to be compared with the time since the player was last online.
constexpr int64_t kWeek = 7 * DateUtils::secondsInDay;

void SetText(const engine::Ref<ui::Text>& text, std::string value) {
    if (auto* target = text.Get()) target->SetText(std::move(value));
}

void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (auto* target = object.Get()) target->SetActive(active);
}

}  // namespace

// Switches between the two layers of the plate. Without a clan it returns before the texts, so
// these may still hold an earlier clan's data, hidden with their layer.
void ClanInfo::UpdateView() {
    SetActive(notInClanContainer, clan == nullptr);
    SetActive(inClanContainer, clan != nullptr);
    if (auto* view = iconView.Get()) {
        // The default icon goes in first, so the view has something to show before the clan's own
        // icon is applied, and when there is no clan.
        view->SetIcon(PredefinedIcon::DefaultIcon(), clanIcons);
        if (clan) view->SetIcon(clan->Icon(), clanIcons);
    }
    if (!clan) return;
    SetText(clanNameText, clan->Title());
    SetText(placeText, ValidateHelper::PlaceToString(clan->WorldPlace()));
    SetText(scoreText, NumberTexts::Default(clan->Score()));
    SetText(userAmountText, fmt::format("{}/{}", clan->Amount(), clan->Capacity()));
    SetActive(privacyMarker, !clan->IsPublic());
}

std::string ProfileFragment::RelativeTime(int64_t seconds) {
    const TimedMessage message = DateUtils::ToTimedMessage(std::chrono::seconds(seconds));
    return ClansLocalization::Get(message.key, message.valueCount, Modificator::DontModify);
}

void ProfileFragment::Inject(ClanCore* coreValue, const ClanFullSettings* settings, NotificationsFeature* notificationsValue,
                             std::string id, std::shared_ptr<ClanUser> userValue, std::shared_ptr<Clans::Clan> clanValue) {
    core = coreValue;
    notifications = notificationsValue;
    playerId = std::move(id);
    clan = std::move(clanValue);
    // Uses the members and not the parameters, which have been moved from by now. A player without
    // given user data is looked up in the clan; without a clan too, user stays null and Fill
    // leaves out the online line.
    user = userValue ? std::move(userValue) : (clan ? clan->GetUser(playerId) : nullptr);
    if (settings != nullptr && settings->configuration) {
        // These point into the configuration, so it has to stay alive as long as the page uses
        // them.
        profileIcons = &settings->configuration->profileIcons;
        countries = &settings->configuration->countries;
        if (auto* plate = clanInfo.Get()) plate->Inject(&settings->configuration->clanIcons);
    }
    const SpritePack* scorePack = settings != nullptr && settings->scoreIconPack ? &*settings->scoreIconPack : nullptr;
    for (const auto& view : scoreImages) {
        ShowPack(view.Get(), scorePack);
    }
}

void ProfileFragment::OnPageStart() {
    Fragment::OnPageStart();
    // Opened without a player (the stack's plain hook): the local player's own profile.
    if (core == nullptr && Controller() != nullptr && Controller()->Core() != nullptr) {
        ClanCore* stackCore = Controller()->Core();
        PlayerProfileCache* cache = stackCore->State().ProfileCache();
        Inject(stackCore, Controller()->Settings(), FeatureStorageUtils::Get<NotificationsFeature>(),
               cache != nullptr ? cache->LocalPlayer().Id() : std::string(), stackCore->State().User(), stackCore->State().Clan());
    }
    const engine::Ref<ProfileFragment> self(this);
    if (auto* button = clanButton.Get()) button->onClick.AddListener(engine::Guarded(self, [this] { OpenClan(); }));
    if (auto* control = submitControl.Get(); control != nullptr && control->SubmitButton() != nullptr) {
        control->SubmitButton()->onClick.AddListener(engine::Guarded(self, [this] {
            if (auto* stack = Controller()) stack->ShowPlayerEdit();
        }));
    }
    // The first load happens here, once core has been set; later focus events load again, so a
    // change made in the editor shows after returning.
    OnFocus();
}

void ProfileFragment::OnFocus() {
    // Not yet started: the start step loads.
    if (core == nullptr) return;
    LoadPlayer();
}

void ProfileFragment::LoadPlayer() {
    ShowLoader(std::string(), background ? background->GetColor() : Color{});
    PlayerProfileCache* cache = core->State().ProfileCache();
    const engine::Ref<ProfileFragment> self(this);
    // Shared by a missing cache and a failed request, so both end in the same notice and retry.
    // The page may be gone when it runs, hence the checks both here and after the delay.
    auto fail = [self](int code, const std::string& message) {
        engine::LogInfo(fmt::format("OnPlayerGetFailed: {}; {}", code, message));
        auto* page = self.Get();
        if (page == nullptr || page->Disposed()) return;
        if (page->notifications != nullptr) {
            page->notifications->ShowNotification(Notification(
                NotificationType::Warning, ClansLocalization::Get("CLANS_NOTIF_ERROR_NETWORK_CONNECTION", Modificator::DontModify)));
        }
        tween::DelayedCall(page->GetGameObject(), loaderDelay, engine::Guarded(self, [page, self] {
            if (page->Disposed()) return;
            page->HideLoader();
            page->ShowError([self] {
                if (auto* alive = self.Get()) alive->LoadPlayer();
            });
        }));
    };
    if (cache == nullptr) {
        fail(-1, "No required data");
        return;
    }
    cache->GetPlayerAsync(
        playerId,
        [self](IPlayerProfile* loaded) {
            auto* page = self.Get();
            if (page == nullptr || page->Disposed()) return;
            // The page keeps the pointer and makes no copy, so the profile has to stay alive for
            // as long as Fill may read it.
            page->profile = loaded;
            page->Fill();
            tween::DelayedCall(page->GetGameObject(), loaderDelay, engine::Guarded(self, [page] { page->HideLoader(); }));
        },
        fail);
}

// Needs core and a loaded profile. Clan user data is optional: with it the score comes from there
// and the online line appears, without it the profile's own score is used.
void ProfileFragment::Fill() {
    if (profile == nullptr) return;
    const std::string nickname = profile->Nickname();
    SetText(nicknameText, nickname.empty() ? ValidateHelper::PlayerIdToTempNick(profile->Id()) : nickname);
    SetText(scoreText, NumberTexts::Whole(user ? user->Score : profile->Score()));
    const int64_t now = core->ActualTime();
    if (user) {
        const int64_t span = now - user->OnlineDate;
        // The weekly score shows if it is not zero and the player was online within the last week.
        // A player with 50 points who was last online eight days ago gets none.
        const bool showWeekly = profile->WeeklyScore() != 0 && span < kWeek;
        if (auto* text = weeklyScoreText.Get()) {
            text->GetGameObject()->SetActive(showWeekly);
            text->SetText(NumberTexts::SignedWhole(profile->WeeklyScore()));
        }
        SetActive(onlineContainer, true);
        const TimedMessage message = DateUtils::ToTimedMessage(std::chrono::seconds(span));
        // The message that stands for no noticeable delay reads as online; any other is put after
        // the offline word as a relative time.
        SetText(onlineText, message.key == "JUST_NOW"
                                ? ClansLocalization::Get("CLANS_ONLINE", Modificator::DontModify)
                                : fmt::format("{} {}", ClansLocalization::Get("CLANS_OFFLINE", Modificator::DontModify),
                                              ClansLocalization::Get(message.key, message.valueCount, Modificator::DontModify)));
    } else {
        if (auto* text = weeklyScoreText.Get()) text->GetGameObject()->SetActive(false);
        SetActive(onlineContainer, false);
    }
    const std::string country = profile->Country().value_or(std::string());
    SetActive(countryContainer, !country.empty());
    if (!country.empty()) {
        SetText(countryText, ClansLocalization::Get(country, Modificator::DontModify));
        if (auto* image = countryImage.Get(); image != nullptr && countries != nullptr) {
            image->SetSprite((*countries)[country]);
            // A sprite without a picture counts as missing, and the image is then disabled so that
            // no blank box shows beside the country's name.
            image->SetEnabled(image->GetSprite() != nullptr && image->GetSprite()->picture != nullptr);
        }
    }
    // Under a minute still reads as one minute.
    const int64_t registered = now - profile->RegisterDate();
    // A difference of 30 seconds becomes 61, as does a negative one when the clock is behind the
    // registration date; from 60 on the value passes unchanged.
    SetText(inGameText, RelativeTime(registered < 60 ? 61 : registered));
    if (auto* view = iconView.Get()) view->SetIcon(profile->Icon(), profileIcons);
    if (auto* plate = clanInfo.Get()) plate->SetClan(clan);
    if (auto* control = submitControl.Get()) {
        // Hidden first on each fill, then shown again just for the local player once registered,
        // so a refill cannot leave the edit button from an earlier state.
        control->Hide(true);
        if (profile->IsLocal() && core->State().Registered()) control->Show();
    }
}

// The plate's button works without a clan too, so that case is dropped here.
void ProfileFragment::OpenClan() {
    if (!clan) return;
    if (auto* stack = Controller()) stack->ShowClanInfo(clan);
}

}  // namespace Clans::UI
