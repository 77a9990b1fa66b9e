/*
 * Fills the clan header with a clan's data and decides which membership control it shows. Inject
 * has to supply the core before SetClan, because Refresh returns at once without it. After writing
 * the views, Refresh hands the own-clan result to Refreshed, where the portrait header sets its
 * push switch and starts rolling. Work that finishes later, such as delays and push-switch
 * replies, holds an engine::Ref to its component and checks it before touching a view. The
 * landscape tabs record the chosen tab and pass it on as an event.
 */
#include "clans/fragments/claninfo/ClanInfoHeader.h"

#include <fmt/format.h>

#include "clans/core/ClanCore.h"
#include "clans/core/config/ClansLocalization.h"
#include "clans/core/model/PlayerProfiles.h"
#include "clans/core/model/ValidateHelper.h"
#include "foundation/assets/UICache.h"
#include "foundation/core/DateUtils.h"
#include "foundation/core/InvariantNumber.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Routine.h"
#include "platform/tween/Tween.h"

namespace Clans::UI {

namespace {

void SetText(const engine::Ref<ui::Text>& text, const std::string& value) {
    if (auto* label = text.Get()) label->SetText(value);
}

void SetActive(const engine::Ref<engine::GameObject>& object, bool value) {
    if (auto* target = object.Get()) target->SetActive(value);
}

template <typename T>
void SetActive(const engine::Ref<T>& component, bool value) {
    if (auto* target = component.Get()) target->GetGameObject()->SetActive(value);
}

}  // namespace

// ---- Join button ----

ui::Button* JoinButtonController::Button() {
    if (!button) button = GetComponent<ui::Button>();
    return button.Get();
}

std::shared_ptr<Korvel::Dodevirur::Atlas> JoinButtonController::Atlas() {
    // Kept after the first successful take; a null result is not remembered, so the next call asks
    // the cache again.
    if (!atlas) atlas = Korvel::GameCore::Graphic::UICache::Instance().TakeAtlas("core");
    return atlas;
}

void JoinButtonController::SetDataFromClan(const Clan* clan) {
    if (clan == nullptr) return;
    const bool open = clan->IsPublic();
    SetText(title, ClansLocalization::Get(open ? "CLANS_JOIN" : "CLANS_APPLY", Modificator::DontModify));
    SetText(subtitle, ClansLocalization::Get(open ? "CLANS_TO_CLAN" : "CLANS_APPLY_REQUEST", Modificator::DontModify));
    if (auto* icon = buttonIcon.Get()) {
        auto sheet = Atlas();
        // With no atlas the sprite is cleared, so the icon of the clan shown before does not
        // linger.
        icon->SetSprite(sheet ? (*sheet)[open ? publicClanIconName : privateClanIconName] : nullptr);
    }
}

engine::Routine JoinButtonController::WaitThen(Block<> then) {
    co_await engine::WaitForSecondsRealtime(delay);
    DelegateUtils::SafeInvoke(then);
}

void JoinButtonController::ShowLoader(Block<> onShowed) {
    // Blocks presses before the loader starts, so a second tap during the wait cannot launch
    // another join. Nothing here unlocks the button again: HideLoader has to follow, after a
    // failed join too.
    if (auto* own = Button()) own->SetInteractable(false);
    if (auto* loader = loaderAnimator.Get()) loader->StartLoadingAnimation();
    StartRoutine(WaitThen(std::move(onShowed)));
}

void JoinButtonController::HideLoader(bool success) {
    // The component can be destroyed during the wait, so the callbacks test this Ref instead of
    // relying on the raw pointer.
    const engine::Ref<JoinButtonController> self(this);
    StartRoutine(WaitThen([self, success] {
        if (!self) return;
        auto* loader = self->loaderAnimator.Get();
        auto interactive = [self] {
            if (self && self->Button() != nullptr) self->Button()->SetInteractable(true);
        };
        // A loader that is absent or was not started has no stop animation to call interactive
        // back, so the button is unlocked directly; otherwise it would stay locked.
        if (loader == nullptr || !loader->LoadingStarted()) {
            interactive();
            return;
        }
        loader->StopLoadingAnimation(0, success, true, interactive);
    }));
}

// ---- Cannot-join plate ----

void EngagedButtonController::SetBlockedByUserAmount() {
    // Each variant also switches the other container off, because one plate is reused from clan to
    // clan.
    SetActive(userAmountContainer, true);
    SetActive(scoreContainer, false);
}

void EngagedButtonController::SetBlockedByScore(double score) {
    SetActive(scoreContainer, true);
    SetActive(userAmountContainer, false);
    SetText(scoreText, InvariantNumber::FormatDouble(score));
}

// ---- Header views ----

void ClanHeaderFields::Inject(ClanCore* coreValue, const CountriesContainer* countriesValue,
                              const PredefinedIconsContainer* clanIconsValue) {
    core = coreValue;
    countries = countriesValue;
    clanIcons = clanIconsValue;
}

void ClanHeaderFields::SetClan(std::shared_ptr<Clans::Clan> value) {
    clan = std::move(value);
    Refresh();
}

void ClanHeaderFields::Refresh() {
    // With either one missing the views keep their last content and Refreshed is not called.
    if (!clan || core == nullptr) return;
    const IState& state = core->State();
    // For the user's own clan the state's object replaces the one passed in, so the header shows
    // the same data as the rest of the state, and GetClan returns that object from then on.
    if (state.IsUserClan(clan.get()) && state.Clan()) clan = state.Clan();
    const Clans::Clan& shown = *clan;
    const bool ownClan = state.IsUserInClan() && state.IsUserClan(&shown);
    // Own clan does not yet mean member: a role that IsClanMember rejects leaves ownMember false,
    // and the cancel button appears instead of the in-clan buttons. A true ownMember also
    // guarantees a non-null User(), which later lines rely on.
    const bool ownMember = ownClan && state.User() && ClanRoleUtils::IsClanMember(state.User()->Role);

    for (const auto& text : worldPlaceTexts) SetText(text, ValidateHelper::PlaceToString(shown.WorldPlace()));
    SetText(localPlaceText, ValidateHelper::PlaceToString(shown.LocalPlace()));
    SetText(localPlaceCountryText, ClansLocalization::Get(shown.Country(), Modificator::DontModify));
    // The text shows the clan's age, not a date: current time minus creation time, in seconds,
    // turned into a localization key with a count.
    const TimedMessage age = DateUtils::SecondsToTimedMessage(core->ActualTime() - shown.CreateUtcDate());
    SetText(createDateText, ClansLocalization::Get(age.key, age.valueCount, Modificator::DontModify));
    SetText(scoreText, InvariantNumber::FormatDouble(shown.Score()));
    SetText(userAmountText, fmt::format("{}/{}", shown.Amount(), shown.Capacity()));
    SetText(clanNameText, shown.Title());
    SetText(clanDescText, shown.Description());
    SetText(joinRequirementText, InvariantNumber::FormatDouble(shown.JoinRequirement()));
    if (auto* icon = iconView.Get()) icon->SetIcon(shown.Icon(), clanIcons);
    SetActive(privacyMarker, !shown.IsPublic());
    if (auto* flag = countryFlagImage.Get()) {
        ui::SpritePtr sprite = countries != nullptr ? (*countries)[shown.Country()] : nullptr;
        flag->SetSprite(sprite);
        // With no sprite for the country the image is disabled, so no blank rectangle is drawn.
        flag->SetEnabled(sprite != nullptr);
    }

    // Exactly one of: in-clan buttons, cancel, cannot-join plate, join button.
    const bool full = !ownClan && shown.Amount() >= shown.Capacity();
    PlayerProfileCache* cache = state.ProfileCache();
    // Without a profile cache the score counts as 0, so any requirement above 0 blocks joining.
    const double localScore = cache != nullptr ? cache->LocalPlayer().Score() : 0;
    // A full clan takes precedence over a low score, so the plate has one reason to show. At 50/50
    // the clan is full whatever the score; at 49/50 with a requirement of 1000, a score of 999 is
    // blocked and 1000 may join.
    const bool lowScore = !ownClan && !full && shown.JoinRequirement() > localScore;
    SetActive(inClanButtonsContainer, ownMember);
    if (ownMember) {
        SetActive(inviteButton, true);
        SetActive(editButton, ClanRoleUtils::IsModerator(state.User()->Role));
    }
    SetActive(joinCancelButton, ownClan && !ownMember);
    if (auto* plate = engagedButton.Get()) {
        plate->GetGameObject()->SetActive(full || lowScore);
        if (full) plate->SetBlockedByUserAmount();
        else if (lowScore) plate->SetBlockedByScore(shown.JoinRequirement());
    }
    const bool canJoin = !ownClan && !full && !lowScore;
    if (auto* join = joinButtonController.Get()) {
        join->GetGameObject()->SetActive(canJoin);
        if (canJoin) join->SetDataFromClan(&shown);
    }
    Refreshed(ownClan, ownMember);
}

// ---- Portrait header ----

void ClanInfoRollable::Start() {
    if (auto* toggle = pushToggle.Get()) {
        toggle->onValueChanged.AddListener(
            engine::Guarded(engine::Ref<ClanInfoRollable>(this), [this](bool on) { OnPushToggled(on); }));
    }
}

void ClanInfoRollable::OnDestroy() {
    // Set before the tweens are cancelled, so a routine or reply that still arrives sees it and
    // stops.
    disposed = true;
    tween::CancelAll(GetGameObject());
}

void ClanInfoRollable::Refreshed(bool, bool ownMember) {
    SetActive(pushNotificationContainer, false);
    if (auto* toggle = pushToggle.Get()) {
        // Not interactive while set, so setting it never sends a request.
        toggle->SetInteractable(false);
        const IState& state = Core()->State();
        // The switch is inverted: on means pushes are off. PushesEnabled true therefore shows off,
        // and a viewer who is not a member gets on without User() being read.
        toggle->SetIsOn(!ownMember || !state.User()->PushesEnabled);
        toggle->SetInteractable(true);
    }
    if (GetGameObject()->ActiveInHierarchy()) {
        StartRoutine(RollAtEndOfFrame(GetClan() && Core()->State().IsUserClan(GetClan().get())));
    }
}

engine::Routine ClanInfoRollable::RollAtEndOfFrame(bool rollup) {
    co_await engine::WaitForEndOfFrame();
    if (disposed) co_return;
    if (rollup) Rollup();
    else Rolldown();
}

void ClanInfoRollable::OnPushToggled(bool on) {
    ui::Toggle* toggle = pushToggle.Get();
    // Changes made by code arrive here as well; the interactable flag tells them from taps, so a
    // SetIsOn must happen while the toggle is locked.
    if (toggle == nullptr || !toggle->Interactable() || Core() == nullptr) return;
    const bool enabled = !on;
    engine::LogInfo(fmt::format("TOGGLE: {}", enabled ? "True" : "False"));
    // Locked until the reply, and for one more second after it, whether it succeeded or failed;
    // this spaces out repeated requests.
    toggle->SetInteractable(false);
    const engine::Ref<ClanInfoRollable> self(this);
    Core()->SwitchPushes(
        enabled,
        [self] {
            if (!self || self->disposed) return;
            // Bound to the game object, so the CancelAll in OnDestroy drops it.
            tween::DelayedCall(self->GetGameObject(), 1.0f, [self] {
                if (self && !self->disposed && self->pushToggle) self->pushToggle->SetInteractable(true);
            });
        },
        [self, on](int64_t code, const std::string& message) {
            engine::LogInfo(fmt::format("OnPushSwitchFailed: {}; {}.", code, message));
            if (!self || self->disposed) return;
            tween::DelayedCall(self->GetGameObject(), 1.0f, [self, on] {
                if (!self || self->disposed || !self->pushToggle) return;
                self->pushToggle->SetIsOn(!on);  // still not interactive: ignored
                self->pushToggle->SetInteractable(true);
            });
        });
}

// ---- Landscape tabs ----

void LandscapeSwitchController::Awake() {
    const engine::Ref<LandscapeSwitchController> self(this);
    const std::pair<ui::Toggle*, InfoType> tabs[] = {
        {info.Get(), InfoType::Info}, {users.Get(), InfoType::Users}, {requests.Get(), InfoType::Requests}};
    for (const auto& [toggle, type] : tabs) {
        if (toggle == nullptr) continue;
        toggle->onValueChanged.AddListener(engine::Guarded(self, [this, type = type](bool on) {
            // A toggle going off fires too; only the one going on names the new tab.
            if (!on) return;
            // Stored before the event, so listeners that read TopType already see the new tab.
            topType = type;
            onTopTypeChanged.Invoke(type);
        }));
    }
}

}  // namespace Clans::UI
