/*
 * Drives a clan page from opening to closing: button presses become requests to the core, and the
 * answers become a redraw, a closed page or an error that offers a repeat. Inject has to run
 * before OnPageStart, which binds the buttons and starts the first ReloadClan. UpdateViews then
 * draws from two sources, the held clan and the core's state, so a reload replaces the first
 * before drawing. Leaving, disbanding and kicking pass through a confirming alert first. Answers
 * can arrive after the page is gone, so callbacks carry a Ref to it and test that before touching
 * the page.
 */
#include "clans/fragments/claninfo/ClanInfoFragment.h"

#include <fmt/format.h>

#include "clans/core/ClanCore.h"
#include "clans/core/config/ClansLocalization.h"
#include "clans/core/config/ClanErrorCodes.h"
#include "clans/core/model/ValidateHelper.h"
#include "clans/fragments/FragmentsController.h"
#include "clans/widgets/ScreenHelpers.h"
#include "framework/alerts/AlertsFeature.h"
#include "framework/notifications/NotificationsFeature.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/tween/Tween.h"

namespace Clans::UI {

namespace {

// Takes a game object or a component. An empty target is skipped, so a layout that lacks the part
// needs no check at the call.
template <typename T>
void SetShown(const engine::Ref<T>& target, bool value) {
    // The branch has to be chosen at compile time: a game object is switched directly, a component
    // through the object it sits on, and the branch not taken is never instantiated for T.
    if constexpr (std::is_same_v<T, engine::GameObject>) {
        if (auto* object = target.Get()) object->SetActive(value);
    } else {
        if (auto* component = target.Get()) component->GetGameObject()->SetActive(value);
    }
}

void LogFailure(const char* operation, int64_t code, const std::string& message) {
    engine::LogInfo(fmt::format("{}: {}; {}", operation, code, message));
}

}  // namespace

// Stores the services and passes the icon sets on to the header, the member list and the score
// images. The landscape controller is not served here; UpdateViews does that.
void ClanInfoFragment::Inject(ClanCore* coreValue, const ClanFullSettings* settingsValue,
                              NotificationsFeature* notificationsValue, AlertsFeature* alertsValue,
                              ContextController* contextValue, FragmentsController* fragmentsValue,
                              std::shared_ptr<Clans::Clan> clanValue, const PredefinedIconsContainer* iconsValue,
                              const SpritePack* scoreValue) {
    core = coreValue;
    settings = settingsValue;
    notifications = notificationsValue;
    alerts = alertsValue;
    contextController = contextValue;
    SetController(fragmentsValue);
    clan = std::move(clanValue);
    profileIcons = iconsValue;
    scorePack = scoreValue;
    // Missing settings or a missing configuration turn into null icon sets instead of stopping the
    // page. The pointers lead into objects held by settings, and UpdateViews reads settings again
    // later, so settings must stay alive as long as the page.
    const ClansConfiguration* config = settings != nullptr ? settings->configuration.get() : nullptr;
    const SpritePack* scoreIcons = settings != nullptr && settings->scoreIconPack ? &*settings->scoreIconPack : nullptr;
    if (auto* header = headerRollable.Get()) {
        header->Inject(core, config != nullptr ? &config->countries : nullptr, config != nullptr ? &config->clanIcons : nullptr);
    }
    if (auto* list = usersController.Get()) {
        list->Inject(core, config != nullptr ? &config->profileIcons : nullptr, scoreIcons,
                     settings != nullptr ? &settings->subsSprites : nullptr, this);
    }
    for (const auto& image : scoreImages)
        if (auto* view = image.Get()) view->SetSpritePack(scoreIcons);
}

// White stands in when the template has no background image; the loaders raised on this page take
// this colour.
engine::Color ClanInfoFragment::Background() const { return background ? background->color : engine::Color::White(); }

void ClanInfoFragment::OnPageStart() {
    Fragment::OnPageStart();
    const engine::Ref<ClanInfoFragment> self(this);
    // The helper borrows self, which is fine while this method runs, but each listener copies it,
    // because a click comes long after the local is gone. A button missing from the layout is
    // passed over.
    auto bind = [&self](ui::Button* button, std::function<void(ClanInfoFragment&)> action) {
        if (button == nullptr) return;
        button->onClick.AddListener([self, action] {
            if (self && !self->Disposed()) action(*self);
        });
    };
    auto invites = [](ClanInfoFragment& page) {
        if (auto* stack = page.Controller()) stack->ShowInvites();
    };
    if (auto* header = headerRollable.Get()) {
        bind(header->EditButton(), [](ClanInfoFragment& page) { page.EditRequest(); });
        bind(header->ExitButton(), [](ClanInfoFragment& page) { page.ExitRequest(); });
        bind(header->InviteButton(), invites);
        // Cancelling a join request takes the same path as leaving a clan, including the alert.
        bind(header->JoinCancelButton(), [](ClanInfoFragment& page) { page.ExitRequest(); });
        if (auto* join = header->GetJoinButtonController()) {
            bind(join->Button(), [](ClanInfoFragment& page) { page.JoinRequest(); });
        }
    }
    bind(requestsButton.Get(), [](ClanInfoFragment& page) {
        if (auto* stack = page.Controller()) stack->ShowClanJoinRequests();
    });
    bind(inviteButton.Get(), invites);
    if (auto* tabs = landscapeSwitchController.Get()) {
        tabs->OnTopTypeChanged().AddListener(engine::Guarded(self, [this](InfoType type) { OnTabChanged(type); }));
    }
    if (!clan) {
        // Every opener passes a clan; without one the page has nothing to show.
        engine::LogWarning("ClanInfo: opened without a clan");
        // ReloadClan returns at once without a clan, so a repeat could not help; the error's
        // callback closes the page instead.
        ShowError(engine::Guarded(self, [this] { CloseRequest(); }));
        return;
    }
    ReloadClan();
}

void ClanInfoFragment::OnFocus() {
    Fragment::OnFocus();
    // Draws again from the clan already held, without ReloadClan, so that changes in the core's
    // state made while another page had the focus show up.
    if (clan) UpdateViews();
}

void ClanInfoFragment::LostFocus() {
    Fragment::LostFocus();
    if (auto* list = usersController.Get()) list->LostFocus();
}

void ClanInfoFragment::OnScrollToTopFinished() {
    Fragment::OnScrollToTopFinished();
    if (auto* list = usersController.Get()) list->CheckMarkForShow();
}

// Disposed is tested when the step is scheduled and again when it is due. Steps handed in here may
// therefore use the page without a check of their own.
void ClanInfoFragment::Later(std::function<void()> step) {
    if (Disposed()) return;
    const engine::Ref<ClanInfoFragment> self(this);
    tween::DelayedCall(GetGameObject(), loaderDelay, [self, step = std::move(step)] {
        if (self && !self->Disposed()) step();
    });
}

// The loader has to go before the error appears, and both wait for the same delay. The bare this
// is covered by the test in Later.
void ClanInfoFragment::FailLater(Block<> repeat) {
    Later([this, repeat] {
        HideLoader();
        ShowError(repeat);
    });
}

// Without a notification service the message is dropped; callers that also use FailLater still
// show their error.
void ClanInfoFragment::Toast(const char* key) const {
    if (notifications == nullptr) return;
    notifications->ShowNotification(
        Notification(NotificationType::Warning, ClansLocalization::Get(key, Modificator::DontModify)));
}

// No core or no user counts as not being an administrator, so the callers fall back to the leave
// wording.
bool ClanInfoFragment::PlayerIsAdministrator() const {
    const auto& user = core != nullptr ? core->State().User() : nullptr;
    return user && ClanRoleUtils::IsAdministrator(user->Role);
}

// ---- Loading and views ----

void ClanInfoFragment::ReloadClan() {
    if (Disposed() || core == nullptr || !clan) return;
    ShowLoader("", Background());
    const engine::Ref<ClanInfoFragment> self(this);
    // The success callback draws first and fetches profiles second, so the page shows the clan
    // before the players' details are there.
    core->GetClanAndValidateProfiles(
        clan, true,
        [self](std::shared_ptr<Clans::Clan> answered, bool profilesValidated) {
            if (!self || self->Disposed()) return;
            // An empty answer keeps the clan already shown, so the clan pointer never becomes null
            // through a reload.
            if (answered) self->clan = std::move(answered);
            self->UpdateViews();
            PlayerProfileCache* cache = self->core->State().ProfileCache();
            // Profiles that could not be validated are loaded separately, and their arrival
            // redraws the member list alone. The loader does not wait for them.
            if (!profilesValidated && cache != nullptr) {
                cache->LoadPlayersForClanAsync(
                    self->clan.get(), true,
                    [self] {
                        if (self && !self->Disposed() && self->usersController) self->usersController->UpdateViews();
                    },
                    [](int64_t code, const std::string& message) { LogFailure("OnClanReloaded", code, message); });
            }
            self->Later([self] { self->HideLoader(); });
        },
        [self](int64_t code, const std::string& message) {
            LogFailure("OnClanReloadFailed", code, message);
            if (!self || self->Disposed()) return;
            self->FailLater(engine::Guarded(self, [self] { self->ReloadClan(); }));
        });
}

// Changes nothing but the widgets, so it may be called as often as needed: after a reload, on
// focus and after an edit.
void ClanInfoFragment::UpdateViews() {
    if (!clan || core == nullptr) return;
    if (auto* header = headerRollable.Get()) header->SetClan(clan);
    if (auto* landscape = controllerLandscape.Get()) {
        const ClansConfiguration* config = settings != nullptr ? settings->configuration.get() : nullptr;
        // The landscape controller gets its country and icon sets here, before SetClan, since the
        // page's own Inject leaves it out.
        landscape->Inject(core, config != nullptr ? &config->countries : nullptr, config != nullptr ? &config->clanIcons : nullptr);
        landscape->SetClan(clan);
    }
    if (auto* list = usersController.Get()) {
        // The vector is a local copy of the members, so the list must not keep the pointer once
        // SetUsers has returned.
        const std::vector<std::shared_ptr<ClanUser>> members(clan->Users().begin(), clan->Users().end());
        list->SetUsers(&members);
    }
    const IState& state = core->State();
    // Invite code and requests belong to the player's own clan: the shown clan must be that one
    // and the role must count as membership, which a mere applicant's may not.
    const bool member = state.IsUserClan(clan.get()) && state.User() && ClanRoleUtils::IsClanMember(state.User()->Role);
    SetShown(inviteContainer, member);
    const bool moderator = member && ClanRoleUtils::IsModerator(state.User()->Role);
    // A moderator of this clan with 3 open requests sees the button and the text "3"; with 0 the
    // button is hidden, though the text is still set to "0".
    SetShown(requestsButton, moderator && clan->JoinRequests() > 0);
    if (auto* text = requestsCountText.Get()) text->SetText(std::to_string(clan->JoinRequests()));
    if (auto* text = inviteCodeText.Get()) text->SetText(ValidateHelper::FormatClanTag(clan->Tag()));
}

// ---- Join ----

void ClanInfoFragment::JoinRequest() {
    auto* header = headerRollable.Get();
    auto* join = header != nullptr ? header->GetJoinButtonController() : nullptr;
    if (join == nullptr) {
        Join();
        return;
    }
    // The button's loader comes first and Join runs from its callback. From then on every way out
    // of Join that keeps the page open has to stop that loader.
    join->ShowLoader(engine::Guarded(engine::Ref<ClanInfoFragment>(this), [this] { Join(); }));
}

void ClanInfoFragment::Join() {
    if (Disposed() || core == nullptr) return;
    const engine::Ref<ClanInfoFragment> self(this);
    // A player already in a clan must leave it first. Accepting runs LeaveAndJoin, whose success
    // calls Join again; with the state now showing no clan, that second pass reaches JoinClan
    // below.
    if (core->State().IsUserInClan()) {
        Block<> accept = engine::Guarded(self, [this] { LeaveAndJoin(); });
        Block<> cancel = engine::Guarded(self, [this] {
            auto* header = headerRollable.Get();
            if (auto* join = header != nullptr ? header->GetJoinButtonController() : nullptr) join->HideLoader(false);
        });
        // With no way to ask, the answer is taken as a cancel: the button stops spinning and the
        // player's present clan is not left unasked.
        if (alerts == nullptr) {
            DelegateUtils::SafeInvoke(cancel);
            return;
        }
        alerts->AddAlert(PlayerIsAdministrator() ? AlertsBuilder::CreateDestroyClanAlert(accept, cancel)
                                                 : AlertsBuilder::CreateLeaveClanAlert(accept, cancel));
        return;
    }
    core->JoinClan(
        clan, engine::Guarded(self, [this] { CloseRequest(); }),
        [self](int64_t code, const std::string& message) {
            // With the page gone the failure is only logged. A page that exists but is disposed
            // still goes to OnJoinFailed, which logs and then stops.
            if (self) self->OnJoinFailed(code, message);
            else LogFailure("OnJoinFailed", code, message);
        });
}

// The repeat starts this step again and not the alert, because the player has already agreed to
// leave.
void ClanInfoFragment::LeaveAndJoin() {
    if (Disposed()) return;
    const engine::Ref<ClanInfoFragment> self(this);
    Leave(engine::Guarded(self, [this] { Join(); }), engine::Guarded(self, [this] { LeaveAndJoin(); }));
}

void ClanInfoFragment::OnJoinFailed(int64_t code, const std::string& message) {
    LogFailure("OnJoinFailed", code, message);
    if (Disposed()) return;
    // Having no free slot means the shown clan is out of date, so it is loaded again, with no
    // toast and no offer to repeat.
    if (code == ClanErrorCodes::joinClanNoSlotsErrorCode) {
        // The page reloads; the join button must not keep spinning.
        auto* header = headerRollable.Get();
        if (auto* join = header != nullptr ? header->GetJoinButtonController() : nullptr) join->HideLoader(false);
        ReloadClan();
        return;
    }
    Toast("CLANS_NOTIF_ERROR_JOIN_CLAN");
    auto* header = headerRollable.Get();
    if (auto* join = header != nullptr ? header->GetJoinButtonController() : nullptr) join->HideLoader(false);
    // The repeat calls Join directly, so the button's loader is not started again, but membership
    // is checked afresh.
    FailLater(engine::Guarded(engine::Ref<ClanInfoFragment>(this), [this] { Join(); }));
}

// ---- Exit ----

void ClanInfoFragment::ExitRequest() {
    if (alerts == nullptr || core == nullptr) return;
    const engine::Ref<ClanInfoFragment> self(this);
    // The core is copied out of the page because the alert can outlive it; the core itself must
    // outlive the alert.
    ClanCore* clanCore = core;
    // Accepted after the page went, the leave is still sent.
    auto leave = [self, clanCore] {
        if (self) {
            self->LeaveAndClose();
            return;
        }
        clanCore->LeaveClan(nullptr, [](int64_t code, const std::string& message) {
            LogFailure("OnExitFailed", code, message);
        });
    };
    alerts->AddAlert(PlayerIsAdministrator() ? AlertsBuilder::CreateDestroyClanAlert(leave, nullptr)
                                             : AlertsBuilder::CreateLeaveClanAlert(leave, nullptr));
}

void ClanInfoFragment::LeaveAndClose() {
    const engine::Ref<ClanInfoFragment> self(this);
    Leave(engine::Guarded(self, [this] { CloseRequest(); }), engine::Guarded(self, [this] { LeaveAndClose(); }));
}

// Raises the loader and leaves it up on success, so onSuccess must either close the page or carry
// on to something that ends the loader. The request goes out even on a disposed page; only the
// callbacks check for that.
void ClanInfoFragment::Leave(Block<> onSuccess, Block<> repeat) {
    if (core == nullptr) return;
    ShowLoader("", Background());
    const engine::Ref<ClanInfoFragment> self(this);
    core->LeaveClan(
        [self, onSuccess] {
            if (self && !self->Disposed()) DelegateUtils::SafeInvoke(onSuccess);
        },
        [self, repeat](int64_t code, const std::string& message) {
            if (self && !self->Disposed()) self->OnLeaveFailed(code, message, repeat);
        });
}

void ClanInfoFragment::OnLeaveFailed(int64_t code, const std::string& message, Block<> repeat) {
    const engine::Ref<ClanInfoFragment> self(this);
    // While the state is not validated, the failure says little about where the player stands, so
    // the core validates first. This path shows no toast and does not use repeat.
    if (!core->State().Validated()) {
        core->Validate(
            [self] {
                if (!self || self->Disposed()) return;
                const IState& state = self->core->State();
                // The page closes if the player turns out to be in no clan or in another than the
                // one shown. Otherwise it stays open with the loader taken away.
                if (!state.IsUserInClan() || !state.IsUserClan(self->clan.get())) self->CloseRequest();
                else self->Later([self] { self->HideLoader(); });
            },
            [self](int64_t validateCode, const std::string& validateMessage) {
                LogFailure("OnValidateFailed", validateCode, validateMessage);
                if (self && !self->Disposed()) self->HideLoader();
            });
        return;
    }
    // Leaving and disbanding have their own texts; the exit-failed text is about a join request.
    Toast(PlayerIsAdministrator() ? "CLANS_NOTIF_ERROR_DISBAND_CLAN" : "CLANS_NOTIF_ERROR_LEAVE_CLAN");
    LogFailure("OnExitFailed", code, message);
    FailLater(repeat);
}

// ---- Edit, tabs ----

void ClanInfoFragment::EditRequest() {
    auto* stack = Controller();
    if (stack == nullptr) return;
    const engine::Ref<ClanInfoFragment> self(this);
    stack->ShowClanEdit(engine::Guarded(self, [this] { UpdateViews(); }), engine::Guarded(self, [this] { CloseRequest(); }));
}

void ClanInfoFragment::OnTabChanged(InfoType type) {
    // currentTab starts as Info, so an Info event before any other does nothing and the roots keep
    // the state the template gave them.
    if (type == currentTab) return;
    SetShown(clanInfoRoot, type == InfoType::Info);
    SetShown(usersRoot, type == InfoType::Users);
    SetShown(requestsRoot, type == InfoType::Requests);
    currentTab = type;
}

// ---- Members ----

void ClanInfoFragment::OpenProfile(const std::shared_ptr<ClanUser>& user) {
    if (auto* stack = Controller(); stack != nullptr && user) stack->ShowPlayerInfo(user->Id, user, clan);
}

void ClanInfoFragment::OnUserSelected(const std::shared_ptr<ClanUser>& user, IPlayerProfile* userProfile,
                                      engine::Vector2 position, const ui::ScreenToWorld& cam) {
    if (!user || core == nullptr || Disposed()) return;
    const IState& state = core->State();
    // Straight to the profile go taps without a known user, on oneself, on a foreign clan's
    // member, or by a plain member. For instance, a plain member tapping a clan mate gets the
    // profile, a moderator doing so gets the menu. IsModerator must also accept administrators, or
    // they would never reach the menu.
    const bool profileOnly = !state.User() || state.IsCurrentUser(user.get()) || !state.IsUserClan(clan.get()) ||
                             (state.IsUserInClan() && !ClanRoleUtils::IsModerator(state.User()->Role));
    if (profileOnly || !contextController) {
        OpenProfile(user);
        return;
    }
    ShowContextMenuForUser(user, userProfile, position, cam);
}

void ClanInfoFragment::ShowContextMenuForUser(const std::shared_ptr<ClanUser>& user, IPlayerProfile* userProfile,
                                              engine::Vector2 position, const ui::ScreenToWorld& cam) {
    ContextController* context = contextController.Get();
    if (context == nullptr || !user || core == nullptr) return;
    // One builder serves every menu of the page, so Reset has to clear the items of the user
    // tapped before.
    if (!menuBuilder) menuBuilder.emplace(context->Preferences());
    Menu::Builder& builder = *menuBuilder;
    builder.Reset();
    const engine::Ref<ClanInfoFragment> self(this);
    // Each item copies the page's Ref and the user, so a click works after this method has
    // returned and does nothing once the page is disposed.
    auto guarded = [&self](std::function<void(ClanInfoFragment&)> action) -> Block<> {
        return [self, action] {
            if (self && !self->Disposed()) action(*self);
        };
    };
    builder.AddPlayerMenuItem(user->Id, guarded([user](ClanInfoFragment& page) { page.OpenProfile(user); }), true);
    const IState& state = core->State();
    if (state.IsUserClan(clan.get()) && state.User()) {
        const ClanRole own = state.User()->Role;
        // An administrator is offered one of the two role changes: demoting a moderator, promoting
        // anyone else.
        if (ClanRoleUtils::IsAdministrator(own)) {
            if (ClanRoleUtils::IsModerator(user->Role)) {
                builder.AddDemoteItem(guarded([user](ClanInfoFragment& page) { page.DemoteUserRequest(user); }));
            } else {
                builder.AddPromoteItem(guarded([user](ClanInfoFragment& page) { page.PromoteUserRequest(user); }));
            }
        }
        // An administrator may kick moderators and plain members alike, a moderator only those who
        // are not moderators. So a moderator tapping a fellow moderator gets the profile item
        // alone.
        if (ClanRoleUtils::IsAdministrator(own) || (ClanRoleUtils::IsModerator(own) && !ClanRoleUtils::IsModerator(user->Role))) {
            // The profile is held as a bare pointer until the item is clicked, so it must live as
            // long as the open menu.
            builder.AddKickItem(guarded([user, userProfile](ClanInfoFragment& page) { page.KickUserRequest(user, userProfile); }));
        }
    }
    context->ShowContextMenu(builder.Build(), position, cam);
}

void ClanInfoFragment::PromoteUserRequest(const std::shared_ptr<ClanUser>& user) { ChangeMember(true, user); }

void ClanInfoFragment::DemoteUserRequest(const std::shared_ptr<ClanUser>& user) { ChangeMember(false, user); }

// Both role changes run here, and promote picks the request, the log name and the toast. Success
// reloads the clan, since the role shown for a member comes from it.
void ClanInfoFragment::ChangeMember(bool promote, const std::shared_ptr<ClanUser>& user) {
    if (Disposed() || core == nullptr || !user) return;
    ShowLoader("", Background());
    const engine::Ref<ClanInfoFragment> self(this);
    auto onSuccess = engine::Guarded(self, [this] { ReloadClan(); });
    auto onFail = [self, promote, user](int64_t code, const std::string& message) {
        LogFailure(promote ? "PromoteUserRequest" : "DemoteUserRequest", code, message);
        if (!self || self->Disposed()) return;
        self->Toast(promote ? "CLANS_NOTIF_ERROR_PROMOTE_PLAYER" : "CLANS_NOTIF_ERROR_DEMOTE_PLAYER");
        self->FailLater(engine::Guarded(self, [self, promote, user] { self->ChangeMember(promote, user); }));
    };
    if (promote) core->PromotePlayer(user->Id, onSuccess, onFail);
    else core->DemotePlayer(user->Id, onSuccess, onFail);
}

void ClanInfoFragment::KickUserRequest(const std::shared_ptr<ClanUser>& user, IPlayerProfile* userProfile) {
    if (alerts == nullptr || !user || core == nullptr) return;
    const engine::Ref<ClanInfoFragment> self(this);
    ClanCore* clanCore = core;
    // Accepting goes to KickUser while the page exists; only without it is the request sent
    // directly, with nothing but a log entry on failure.
    auto kick = [self, clanCore, user] {
        if (self) {
            self->KickUser(user);
            return;
        }
        // Accepted after the page went: the kick is still sent.
        clanCore->KickFromClan(user->Id, nullptr, [](int64_t code, const std::string& message) {
            LogFailure("KickUserRequest", code, message);
        });
    };
    // The name is worked out now, so the kick callback needs only the user and not the profile
    // pointer.
    alerts->AddAlert(AlertsBuilder::CreateKickUserAlert(MemberTexts::Name(userProfile, user->Id), kick, nullptr));
}

void ClanInfoFragment::KickUser(const std::shared_ptr<ClanUser>& user) {
    if (core == nullptr || !user) return;
    ShowLoader("", Background());
    const engine::Ref<ClanInfoFragment> self(this);
    core->KickFromClan(
        user->Id, engine::Guarded(self, [this] { ReloadClan(); }),
        [self, user](int64_t code, const std::string& message) {
            LogFailure("KickUserRequest", code, message);
            if (!self || self->Disposed()) return;
            self->Toast("CLANS_NOTIF_ERROR_KICK_USER");
            // The repeat kicks without asking again.
            self->FailLater(engine::Guarded(self, [self, user] { self->KickUser(user); }));
        });
}

// ---- Landscape request list ----

void ClanInfoFragment::LoadRequests() {
    // Raises no loader on the first run, so whoever starts it must do that.
    if (Disposed() || core == nullptr) return;
    const engine::Ref<ClanInfoFragment> self(this);
    core->GetIncomingPlayers(
        [self](Networking::ClanUsers answered) {
            if (!self || self->Disposed()) return;
            // The list is kept on the page because the rows are built later, in the profile
            // callback.
            self->requestUsers = std::move(answered);
            PlayerProfileCache* cache = self->core->State().ProfileCache();
            if (cache == nullptr) return;
            // The rows wait for the profiles; if those fail to load, only the loader goes and no
            // rows are added.
            cache->LoadPlayersAsync(
                self->requestUsers,
                [self] {
                    if (!self || self->Disposed()) return;
                    self->Later([self] { self->HideLoader(); });
                    ui::RectTransform* content = self->scrollRequests ? self->scrollRequests->Content() : nullptr;
                    for (const auto& user : self->requestUsers) {
                        AddJoinRequestRow(self->cellPrefab.Get(), content, self->Controller(), self->core,
                                          self->notifications, user, self->profileIcons, self->scorePack);
                    }
                },
                [self](int64_t code, const std::string& message) {
                    LogFailure("OnProfilesLoadFailed", code, message);
                    if (self) self->Later([self] { self->HideLoader(); });
                });
        },
        [self](int64_t code, const std::string& message) {
            LogFailure("OnClanUsersLoadingFailed", code, message);
            if (!self || self->Disposed()) return;
            // FailLater has taken the loader down by the time the player repeats, so the repeat
            // puts it back before loading.
            self->FailLater(engine::Guarded(self, [self] {
                self->ShowLoader("", self->Background());
                self->LoadRequests();
            }));
        });
}

}  // namespace Clans::UI
