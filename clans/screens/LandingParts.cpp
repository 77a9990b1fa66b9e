/*
 * Fades the parts of the landing panel in and out: an error plate, a loader and the views of a
 * player outside a clan. The base class holds the showed and disposed flags, and its transitions
 * return early when there is nothing to change, so repeated calls do not restart a fade. Showing
 * activates the object before the fade, hiding deactivates it after. Derived classes fill their
 * views first and then run the transition; clan operations go through LandingClanPanel and page
 * opening through FragmentsController.
 */
#include "clans/screens/LandingParts.h"

#include <fmt/format.h>

#include "clans/core/ClanCore.h"
#include "clans/core/model/PlayerProfiles.h"
#include "clans/core/model/ValidateHelper.h"
#include "clans/fragments/FragmentsController.h"
#include "clans/screens/LandingClanPanel.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/tween/Tween.h"

namespace Clans::UI {

// Looked up on first use and cached. A missing group is looked up again on the next call, so
// callers must handle null.
ui::CanvasGroup* LandingBaseController::Group() {
    if (!canvasGroup) canvasGroup = GetComponent<ui::CanvasGroup>();
    return canvasGroup.Get();
}

// OnDestroy is final, so derived classes clean up by overriding this and calling the base. Once
// disposed is set, both transitions do nothing.
void LandingBaseController::DestroyHandler() {
    tween::CancelAll(GetGameObject());
    disposed = true;
}

void LandingBaseController::RunShowTransition() {
    if (disposed || showed) return;
    showed = true;
    GetGameObject()->SetActive(true);
    // A hide that is still fading would otherwise finish later and deactivate the object just
    // shown.
    tween::CancelAll(GetGameObject());
    if (auto* group = Group()) tween::FadeAlpha(group, 1, fadeTime).BindTo(GetGameObject());
}

void LandingBaseController::RunHideTransition() {
    if (disposed || !showed) return;
    // Flips before the fade ends, so a show requested while the part is still fading out is
    // accepted.
    showed = false;
    tween::CancelAll(GetGameObject());
    auto* group = Group();
    if (group == nullptr) {
        GetGameObject()->SetActive(false);
        return;
    }
    const engine::Ref<LandingBaseController> self(this);
    tween::FadeAlpha(group, 0, fadeTime).BindTo(GetGameObject()).OnComplete(engine::Guarded(self, [this] {
        GetGameObject()->SetActive(false);
    }));
}

void ErrorController::Awake() {
    if (auto* group = Group(); group != nullptr && !Showed()) group->alpha = 0;
}

void ErrorController::Start() {
    const engine::Ref<ErrorController> self(this);
    if (auto* button = repeatButton.Get()) button->onClick.AddListener(engine::Guarded(self, [this] { Repeat(); }));
}

// The repeat is stored before the transition, which reads it to decide whether the repeat button
// is visible. On a plate already showed only the fade is skipped; text, repeat and buttons are
// still refreshed.
void ErrorController::Show(const std::string& message, Block<> repeat) {
    if (auto* text = errorDescription.Get()) text->SetText(message);
    repeatBlock = std::move(repeat);
    RunShowTransition();
}

void ErrorController::RunShowTransition() {
    if (Disposed()) return;
    if (auto* button = repeatButton.Get()) button->GetGameObject()->SetActive(static_cast<bool>(repeatBlock));
    SetButtonsInteractable(true);
    LandingBaseController::RunShowTransition();
}

void ErrorController::RunHideTransition() {
    if (Disposed()) return;
    repeatBlock = nullptr;
    LandingBaseController::RunHideTransition();
}

void ErrorController::Repeat() {
    // Locks both buttons against a second tap; the next RunShowTransition unlocks them.
    SetButtonsInteractable(false);
    // The repeat may show the plate again with a new repeat.
    Block<> repeat = repeatBlock;
    // Runs the local copy, since Show or Hide called from inside it replaces or clears the member.
    DelegateUtils::SafeInvoke(repeat);
}

void ErrorController::DestroyHandler() {
    repeatBlock = nullptr;
    LandingBaseController::DestroyHandler();
}

void ErrorController::SetButtonsInteractable(bool value) {
    for (auto* button : {repeatButton.Get(), closeButton.Get()})
        if (button != nullptr) button->SetInteractable(value);
}

// Only the step from zero to one requester starts the fade. Show(A), Show(A), Show(B) fades in
// once and holds two entries; Hide(A) then leaves B, and Hide(B) fades out. A requester that asked
// twice is released by one Hide.
void LoaderController::Show(const void* requester) {
    if (requester == nullptr) return;
    if (requesters.insert(requester).second && requesters.size() == 1) RunShowTransition();
}

void LoaderController::Hide(const void* requester) {
    if (requesters.erase(requester) > 0 && requesters.empty()) RunHideTransition();
}

void NoClanController::Inject(ClanCore* coreValue, const std::shared_ptr<const ClansConfiguration>& configuration,
                              LandingClanPanel* panelValue, FragmentsController* fragments) {
    core = coreValue;
    panel = panelValue;
    fragmentsController = fragments;
    // An aliasing pointer: it points at the icons but shares ownership of the whole configuration,
    // which keeps them alive.
    if (configuration) clanIcons = std::shared_ptr<const PredefinedIconsContainer>(configuration, &configuration->clanIcons);
    if (auto* views = requestClanViews.Get(); views != nullptr && core != nullptr) {
        if (auto* icon = views->clanIcon.Get()) icon->Inject(core->SharedState(), clanIcons);
    }
}

void NoClanController::Start() {
    const engine::Ref<NoClanController> self(this);
    if (auto* button = createClanButton.Get()) button->onClick.AddListener(engine::Guarded(self, [this] { OnCreateClan(); }));
    if (auto* button = findClanButton.Get()) {
        button->onClick.AddListener(engine::Guarded(self, [this] {
            if (auto* stack = fragmentsController.Get()) stack->ShowClanTop();
        }));
    }
    if (auto* button = cancelClanRequestButton.Get()) {
        button->onClick.AddListener(engine::Guarded(self, [this] {
            const engine::Ref<NoClanController> guard(this);
            // On completion Show reads the user status again and picks the panels anew.
            if (auto* landing = panel.Get()) landing->CancelClanRequest(engine::Guarded(guard, [this] { Show(); }));
        }));
    }
    if (auto* views = requestClanViews.Get()) {
        if (auto* pull = views->pullToRefresh.Get()) pull->onRefreshStarted.AddListener(engine::Guarded(self, [this] { OnRefresh(); }));
    }
}

void NoClanController::OnCreateClan() {
    if (core == nullptr || core->State().UserStatus() == UserStatus::InClan) return;
    if (auto* stack = fragmentsController.Get()) stack->ShowClanEdit();
}

void NoClanController::OnRefresh() {
    auto* landing = panel.Get();
    if (landing == nullptr) return;
    const engine::Ref<NoClanController> self(this);
    // Shared by success and failure, so the pull indicator ends either way. The views are fetched
    // again because they may be gone by the time the answer arrives.
    auto finish = [this] {
        auto* views = requestClanViews.Get();
        auto* pull = views != nullptr ? views->pullToRefresh.Get() : nullptr;
        if (pull != nullptr && pull->OnRefresh()) pull->FinishRefresh();
    };
    landing->RevalidateClan(false, engine::Guarded(self, finish),
                            engine::Guarded(self, [finish](int64_t code, const std::string& message) {
                                engine::LogInfo(fmt::format("OnRefreshFailed: {}; {}.", code, message));
                                finish();
                            }));
}

// The panels are switched even when the part is already showed, so calling this again refreshes
// the content.
void NoClanController::Show() {
    if (core != nullptr) SwitchPanels(core->State().UserStatus());
    RunShowTransition();
}

// Needs a non-null core, which Show checks. InClan here selects the request panel and hides the
// search buttons; Kicked and ClanDisbanded also fill their views from the state.
void NoClanController::SwitchPanels(UserStatus status) {
    auto activate = [](const engine::Ref<engine::GameObject>& object, bool value) {
        if (auto* target = object.Get()) target->SetActive(value);
    };
    activate(newbiePanel, status == UserStatus::Left || status == UserStatus::NoClan);
    activate(kickedPanel, status == UserStatus::Kicked);
    activate(disbandedPanel, status == UserStatus::ClanDisbanded);
    if (status == UserStatus::Kicked) FillViews(kickedViews.Get());
    if (status == UserStatus::ClanDisbanded) FillViews(clanDisbandedViews.Get());
    if (status == UserStatus::InClan) {
        auto* views = requestClanViews.Get();
        auto clan = core->State().Clan();
        if (views != nullptr && views->clanName) views->clanName->SetText(clan ? clan->Title() : std::string());
    }
    activate(clanRequestPanel, status == UserStatus::InClan);
    activate(searchButtonsContainer, status != UserStatus::InClan);
}

void NoClanController::FillViews(NoClanViewsContainer* views) {
    if (views == nullptr || core == nullptr) return;
    const IState& state = core->State();
    PlayerProfileCache* cache = state.ProfileCache();
    if (auto* text = views->playerName.Get(); text != nullptr && cache != nullptr) text->SetText(cache->LocalPlayer().Nickname());
    if (auto* text = views->clanName.Get()) text->SetText(state.ClanTitle());
    if (auto* icon = views->clanIcon.Get()) icon->SetIcon(state.ClanIcon(), clanIcons.get());
    auto* kicker = views->kickerName.Get();
    if (kicker == nullptr) return;
    // The temporary name fills the label until the profile arrives, and stays if the request
    // fails.
    kicker->SetText(ValidateHelper::PlayerIdToTempNick(state.KickerId()));
    if (cache == nullptr) return;
    const engine::Ref<ui::Text> target(kicker);
    const engine::Ref<NoClanController> self(this);
    cache->GetPlayerAsync(
        state.KickerId(),
        [self, target](IPlayerProfile* profile) {
            // The answer may come after the controller or the label is destroyed, so both are
            // checked.
            if (!self || self->Disposed() || !target || profile == nullptr) return;
            // The temporary name yields only to a real nickname.
            if (std::string nickname = profile->Nickname(); !nickname.empty()) target->SetText(nickname);
        },
        [](int64_t code, const std::string& message) {
            engine::LogInfo(fmt::format("SetDataToNoClanViews: {}; {}", code, message));
        });
}

}  // namespace Clans::UI
