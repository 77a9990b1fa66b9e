/*
 * Wires the landing screen's parts together and chooses what they show from the clans state.
 * InjectFinished hands the parts the core, the settings and each other; Start then subscribes to
 * their events and requests a validation, or puts up the error plate when the state is not
 * initialized yet. RevalidateClan and ReinitializeRequest share one shape: success ends in
 * ShowClanActualState, failure in the error plate with the same request as its repeat action.
 * ShowClanActualState is the single place where the chat feed and the no-clan view are swapped,
 * and it runs again when the last open page closes.
 */
#include "clans/screens/LandingClanPanel.h"

#include <fmt/format.h>

#include <algorithm>

#include "clans/core/ClanCore.h"
#include "clans/core/config/ClansLocalization.h"
#include "clans/core/model/PlayerProfiles.h"
#include "clans/fragments/FragmentsController.h"
#include "foundation/intents/NativeUtils.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/coredefaults/CoreDefaultsFeature.h"
#include "framework/notifications/NotificationsFeature.h"
#include "framework/spritepacks/KeyboardUtility.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/tween/Tween.h"

namespace Clans::UI {

namespace {
// Names the view for the log line in ShowClanActualState. The member check matches the one there,
// so "Feed" is logged when the chat branch ran; InClan with no user or with a non-member role
// gives "Request".
const char* StatusName(const IState& state) {
    switch (state.UserStatus()) {
        case UserStatus::InClan:
            return state.User() && ClanRoleUtils::IsClanMember(state.User()->Role) ? "Feed" : "Request";
        case UserStatus::Kicked: return "Kicked";
        case UserStatus::ClanDisbanded: return "Disbanded";
        default: return "Newbie";
    }
}
}  // namespace

// Every part is optional in the template, so each one is checked before it is injected. Without a
// core, settings or configuration no part gets anything.
void LandingClanPanel::InjectFinished() {
    ClanPanel::InjectFinished();
    ClanCore* clanCore = Core();
    const ClanFullSettings* settings = Settings();
    if (clanCore == nullptr || settings == nullptr || !settings->configuration) return;
    const std::shared_ptr<const ClansConfiguration> config = settings->configuration;
    // The aliasing constructor shares ownership of the whole configuration while pointing at one
    // member of it. A part that keeps this pointer therefore keeps the configuration alive, and
    // the icons cannot dangle.
    const std::shared_ptr<const PredefinedIconsContainer> profileIcons(config, &config->profileIcons);
    const std::shared_ptr<const PredefinedIconsContainer> clanIcons(config, &config->clanIcons);
    PlayerProfileCache* cache = clanCore->State().ProfileCache();
    if (auto* menu = contextController.Get()) menu->Inject(cache, profileIcons);
    if (auto* stack = fragmentsController.Get()) stack->Inject(clanCore, settings, contextController.Get());
    if (auto* top = header.Get()) top->Inject(clanCore, settings, fragmentsController.Get(), error.Get());
    if (auto* strip = cardsList.Get()) strip->Inject(clanCore, settings->configuration.get(), fragmentsController.Get());
    if (auto* part = noClan.Get()) part->Inject(clanCore, config, this, fragmentsController.Get());
    // So is the chat feed, with the context menu, the page stack and the loader.
    if (auto* chat = feed.Get()) chat->Inject(clanCore, settings, this, contextController.Get(), fragmentsController.Get(), loader.Get());
    // The score icon pack is optional and travels as a plain pointer into the settings, as do the
    // subscription sprites below, so the settings must outlive the parts that store them.
    if (auto* plate = clanPlate.Get()) plate->Inject(clanCore, clanIcons, settings->scoreIconPack ? &*settings->scoreIconPack : nullptr);
    // Without a profile cache the player info gets a null profile, which its UpdateView treats as
    // nothing to draw.
    if (auto* info = playerInfo.Get()) info->Inject(cache != nullptr ? &cache->LocalPlayer() : nullptr, profileIcons, &settings->subsSprites);
}

void LandingClanPanel::Start() {
    // May be null; CancelClanRequest checks it before showing a warning.
    notifications = FeatureStorageUtils::Get<NotificationsFeature>();
    const engine::Ref<LandingClanPanel> self(this);
    if (auto* stack = fragmentsController.Get()) {
        stack->OnFragmentsCountChanged().AddListener(engine::Guarded(self, [this](int count) { OnFragmentsCountChanged(count); }));
    }
    for (const auto& button : closeButtons) {
        if (auto* close = button.Get()) close->onClick.AddListener(engine::Guarded(self, [this] { CloseRequest(); }));
    }
    // Connects a button to a member function of this panel. A missing button is skipped, so a
    // template can leave it out. The lambda holds a raw panel pointer, which is why self is handed
    // to Guarded along with it.
    auto bind = [&self](ui::Button* button, void (LandingClanPanel::*handler)()) {
        if (button == nullptr) return;
        LandingClanPanel* panel = self.Get();
        button->onClick.AddListener(engine::Guarded(self, [panel, handler] { (panel->*handler)(); }));
    };
    bind(profileButton.Get(), &LandingClanPanel::OpenProfileRequest);
    bind(clanButton.Get(), &LandingClanPanel::OpenClanRequest);
    bind(clanJoinRequestsButton.Get(), &LandingClanPanel::OnClanJoinRequestButtonPressed);
    // The template's own bindings in code: these three have no other wiring.
    bind(ourGamesButton.Get(), &LandingClanPanel::OnOurGamesButtonPressed);
    bind(supportButton.Get(), &LandingClanPanel::OnSupportButtonPressed);
    bind(clansButton.Get(), &LandingClanPanel::OnclansButtonPressed);
    if (auto* keyboard = KeyboardUtility::OnKeyboardHeightRatioChanged()) {
        // The keyboard event lives outside the panel, so the token is kept for DestroyHandler to
        // unsubscribe with. The separate flag records that there is a subscription, whatever value
        // the token has.
        keyboardToken = keyboard->AddListener(engine::Guarded(self, [this](float ratio) { OnKeyboardRatioChanged(ratio); }));
        keyboardSubscribed = true;
    }
    // An initialized state needs just a validation. Otherwise no request goes out from here: the
    // error plate appears with the full initialization as its repeat action.
    if (Core() != nullptr && Core()->State().Initialized()) {
        RevalidateClan(true, nullptr, nullptr);
    } else {
        ShowCommonError(engine::Guarded(self, [this] { ReinitializeRequest(); }));
    }
    // The chat feed's invites request opens the invites page; its scrolling folds the header.
    if (auto* chat = feed.Get()) {
        // This event is returned as a pointer and may be absent, unlike the two feed events below.
        if (auto* invites = chat->OnOpenInvitesRequest()) {
            invites->AddListener(engine::Guarded(self, [this] {
                if (auto* stack = fragmentsController.Get()) stack->ShowInvites();
            }));
        }
        chat->OnFeedScrolled().AddListener(engine::Guarded(self, [this](float value) {
            if (auto* top = header.Get()) top->OnFeedScrolled(value);
        }));
        chat->OnFeedShowStateChanged().AddListener(engine::Guarded(self, [this](bool showed) {
            if (auto* top = header.Get()) top->OnFeedStateChanged(showed);
        }));
    }
    auto* config = Configuration();
    // The game section is optional: without a configuration or a template in it, gameSection stays
    // empty and ShowClanActualState skips it.
    if (engine::GameObject* sectionTemplate = config != nullptr ? config->GameSection() : nullptr) {
        // Without a dedicated root the section is placed directly under the panel.
        engine::GameObject* parent = gameSectionRoot ? gameSectionRoot->GetGameObject() : GetGameObject();
        engine::GameObject* copy = engine::Instantiate(sectionTemplate, parent);
        copy->SetActive(true);
        if (auto* rect = copy->GetComponent<ui::RectTransform>()) rect->SetAnchoredPosition({0, 0});
        if (auto* section = copy->GetComponent<GameSection>()) {
            // Stored before SetData, so GetGameSection already returns the section while that call
            // runs.
            gameSection = section;
            section->SetData(this);
        }
    }
}

// Undoes what Start and the keyboard handler set up outside this object, then lets the base class
// finish. The keyboard event is looked up again because it may be gone by now.
void LandingClanPanel::DestroyHandler() {
    if (keyboardSubscribed) {
        if (auto* keyboard = KeyboardUtility::OnKeyboardHeightRatioChanged()) keyboard->RemoveListener(keyboardToken);
        keyboardSubscribed = false;
    }
    // The keyboard tween runs on the content's own object, so it has to be cancelled through that
    // object and not through the panel's.
    if (auto* content = contentRectTransform.Get()) tween::CancelAll(content->GetGameObject());
    ClanPanel::DestroyHandler();
}

void LandingClanPanel::ShowCommonError(Block<> repeat) {
    if (auto* plate = error.Get()) plate->Show(ClansLocalization::Get("CLANS_ERROR_COMMON_DESCRIPTION", Modificator::DontModify), std::move(repeat));
}

// Validates the clans state again and redraws the landing. With showLoader false, as
// ReloadClanInfo calls it, the loader is not raised, but an error plate left from an earlier
// attempt is still hidden and a failure still brings it back.
void LandingClanPanel::RevalidateClan(bool showLoader, Block<> onSuccess, FailBlock onFail) {
    if (auto* plate = error.Get()) plate->Hide();
    if (showLoader && loader) loader->Show(this);
    if (Core() == nullptr) return;
    const engine::Ref<LandingClanPanel> self(this);
    Core()->Validate(
        engine::Guarded(self, [this, onSuccess] {
            if (auto* overlay = loader.Get()) overlay->Hide(this);
            // The landing is redrawn before onSuccess, so the caller's code runs against a screen
            // that already shows the new state.
            ShowClanActualState();
            DelegateUtils::SafeInvoke(onSuccess);
        }),
        engine::Guarded(self, [this, showLoader, onSuccess, onFail](int64_t, const std::string&) {
            if (auto* overlay = loader.Get()) overlay->Hide(this);
            // The caller gets a fixed -1 and an empty message instead of the real error. The
            // repeat action carries the same callbacks, so onFail runs once per failed attempt:
            // two failures and then a success give two onFail calls and one onSuccess.
            DelegateUtils::SafeInvoke(onFail, -1, std::string());
            // The outer self is not captured by this callback, so a new reference is made to guard
            // the repeat action, which may be pressed much later.
            const engine::Ref<LandingClanPanel> guard(this);
            ShowCommonError(engine::Guarded(guard, [this, showLoader, onSuccess, onFail] {
                RevalidateClan(showLoader, onSuccess, onFail);
            }));
        }));
}

// Repeats the full initialization, for a landing opened before the state was ready. On failure it
// offers itself again, so the player can retry any number of times.
void LandingClanPanel::ReinitializeRequest() {
    if (auto* plate = error.Get()) plate->Hide();
    if (auto* overlay = loader.Get()) overlay->Show(this);
    if (Core() == nullptr) return;
    const engine::Ref<LandingClanPanel> self(this);
    Core()->FullStateInitialize(
        false,
        engine::Guarded(self, [this] {
            if (auto* overlay = loader.Get()) overlay->Hide(this);
            ShowClanActualState();
        }),
        engine::Guarded(self, [this](int64_t code, const std::string& message) {
            engine::LogInfo(fmt::format("{}; {}", code, message));
            if (auto* overlay = loader.Get()) overlay->Hide(this);
            const engine::Ref<LandingClanPanel> guard(this);
            ShowCommonError(engine::Guarded(guard, [this] { ReinitializeRequest(); }));
        }));
}

// Does nothing while the state is still marked as validated, so repeated calls cost no extra
// requests.
void LandingClanPanel::CheckStateForValidity() {
    if (Core() != nullptr && !Core()->State().Validated()) RevalidateClan(true, nullptr, nullptr);
}

// Withdraws a pending request through the core's LeaveClan. onSuccess runs when that call
// succeeds; a failure never reaches it, even if the validation that follows a failure goes well.
void LandingClanPanel::CancelClanRequest(Block<> onSuccess) {
    if (auto* overlay = loader.Get()) overlay->Show(this);
    if (Core() == nullptr) return;
    const engine::Ref<LandingClanPanel> self(this);
    Core()->LeaveClan(
        engine::Guarded(self, [this, onSuccess] {
            if (auto* overlay = loader.Get()) overlay->Hide(this);
            DelegateUtils::SafeInvoke(onSuccess);
        }),
        engine::Guarded(self, [this](int64_t code, const std::string& message) {
            // A failure that also left the state unvalidated means the landing may no longer match
            // it, so the state is fetched again instead of showing the warning below.
            if (!Core()->State().Validated()) {
                // The loader stays held until that validation ends.
                RevalidateClan(true, nullptr, nullptr);
                return;
            }
            if (auto* overlay = loader.Get()) overlay->Hide(this);
            if (notifications != nullptr) {
                notifications->ShowNotification(Notification(
                    NotificationType::Warning, ClansLocalization::Get("CLANS_NOTIF_ERROR_CLAN_EXIT_FAILED", Modificator::DontModify)));
            }
            engine::LogInfo(fmt::format("CancelClanRequest: {}; {}", code, message));
        }));
}

// Redraws the landing from the current state without sending a request. It can be called
// repeatedly.
void LandingClanPanel::ShowClanActualState() {
    if (Core() == nullptr) return;
    if (auto* strip = cardsList.Get()) strip->UpdateCards();
    if (auto* section = gameSection.Get()) section->UpdateInfo();
    if (auto* info = playerInfo.Get()) info->UpdateView();
    const IState& state = Core()->State();
    // InClan alone is not enough for the chat: a player whose request is still pending has that
    // status too, with a role that is not a member's.
    const bool chat = state.UserStatus() == UserStatus::InClan && state.User() && ClanRoleUtils::IsClanMember(state.User()->Role);
    if (auto* plate = clanPlate.Get()) plate->Validate();
    if (chat) {
        if (auto* view = feed.Get()) view->Show();
        if (auto* part = noClan.Get()) part->RunHideTransition();
    } else {
        // Outside membership the feed is cleared as well as hidden, while the chat branch only
        // shows it.
        if (auto* view = feed.Get()) {
            view->Hide();
            view->Clear();
        }
        if (auto* part = noClan.Get()) part->Show();
    }
    engine::LogInfo(fmt::format("Clans: landing shows {}", StatusName(state)));
}

// Opens the local player's own page. Without a profile cache the id is an empty string; the user
// and clan are passed just as the state holds them.
void LandingClanPanel::OpenProfileRequest() {
    auto* stack = fragmentsController.Get();
    if (stack == nullptr || Core() == nullptr) return;
    const IState& state = Core()->State();
    PlayerProfileCache* cache = state.ProfileCache();
    stack->ShowPlayerInfo(cache != nullptr ? cache->LocalPlayer().Id() : std::string(), state.User(), state.Clan());
}

void LandingClanPanel::OpenClanRequest() {
    if (auto* stack = fragmentsController.Get(); stack != nullptr && Core() != nullptr) stack->ShowClanInfo(Core()->State().Clan());
}

// Opens the join requests if the badge allows it. With no badge, or when it refuses, the same
// button leads to the clan page.
void LandingClanPanel::OnClanJoinRequestButtonPressed() {
    auto* badge = clanRequests.Get();
    if (badge != nullptr && badge->CanShowRequests()) {
        if (auto* stack = fragmentsController.Get()) stack->ShowClanJoinRequests();
        return;
    }
    OpenClanRequest();
}

void LandingClanPanel::OnOurGamesButtonPressed() {
    auto* defaults = FeatureStorageUtils::Get<CoreDefaultsFeature>();
    // A press does nothing unless both the feature and its store id are present.
    if (defaults != nullptr && defaults->DevStoreId()) NativeUtils::OpenStore(*defaults->DevStoreId());
}

void LandingClanPanel::OnSupportButtonPressed() {
    if (auto* stack = fragmentsController.Get()) stack->ShowSupport();
}

void LandingClanPanel::OnclansButtonPressed() {
    if (auto* stack = fragmentsController.Get()) stack->ShowClanTop();
}

// Reacts to the first page opening and the last one closing, not to changes in between. For counts
// 1, 2, 1, 0 the header hears "opened" at 1 and "closed" at 0, and the landing is redrawn at 0.
void LandingClanPanel::OnFragmentsCountChanged(int count) {
    if (count == 0 && previousFragmentsCount > 0) {
        if (auto* top = header.Get()) top->OnFragmentsClosed();
        ShowClanActualState();
    } else if (count > 0 && previousFragmentsCount == 0) {
        if (auto* top = header.Get()) top->OnFragmentsOpened();
    }
    previousFragmentsCount = count;
}

// Lifts the content above the keyboard. With a content height of 2000, a ratio of 0.4 and an
// offset rect of 150 the target is 2000 * 0.4 - 150 = 650. When the keyboard closes, the ratio 0
// gives -150, which is raised to 0, the rest position.
void LandingClanPanel::OnKeyboardRatioChanged(float heightRatio) {
    auto* content = contentRectTransform.Get();
    if (content == nullptr) return;
    float target = 0;
    // While a page is open the target stays 0, so the landing underneath does not move with that
    // page's keyboard.
    const bool pageOpen = fragmentsController && fragmentsController->FragmentsCount() > 0;
    if (!pageOpen) {
        const float offset = keyboardOffsetRect ? keyboardOffsetRect->Height() : 0;
        target = std::max(0.0f, content->Height() * heightRatio - offset);
    }
    // The ratio can change again before the last move ends; cancelling first keeps two tweens from
    // pulling the content to different targets.
    tween::CancelAll(content->GetGameObject());
    tween::MoveAnchored(content, {content->AnchoredPosition().x, target}, transitionStep)
        .SetEase(tween::Ease::InOutQuad)
        .BindTo(GetGameObject());
}

}  // namespace Clans::UI
