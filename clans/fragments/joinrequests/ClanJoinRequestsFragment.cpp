/*
 * Shows the applications to a clan and sends the answers to them. The page first asks the core for
 * the incoming players, then has the cache load their profiles, and then builds one row per
 * applicant. A row is injected before it is activated, because Start reads its user and profile.
 * An answer locks the row and runs a loader; success ends in a faded-in result, failure in a toast
 * and unlocked buttons. Replies can arrive after the page or row is gone, so callbacks hold a Ref
 * and test it, together with the disposed flag, before touching the object.
 */
#include "clans/fragments/joinrequests/ClanJoinRequestsFragment.h"

#include <fmt/format.h>

#include "clans/core/ClanCore.h"
#include "clans/core/config/ClansLocalization.h"
#include "clans/fragments/FragmentsController.h"
#include "clans/fragments/claninfo/UsersList.h"
#include "foundation/core/InvariantNumber.h"
#include "framework/notifications/NotificationsFeature.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/tween/Tween.h"

namespace Clans::UI {

namespace {

// A label left unassigned is skipped, so a layout may do without it.
void SetText(const engine::Ref<ui::Text>& text, const std::string& value) {
    if (auto* label = text.Get()) label->SetText(value);
}

// Changes visibility and both click flags in one step, so that a hidden group is not left taking
// clicks.
void SetGroup(ui::CanvasGroup* group, float alpha, bool clicks) {
    if (group == nullptr) return;
    group->alpha = alpha;
    group->blocksRaycasts = clicks;
    group->interactable = clicks;
}

// Takes a localization key, not finished text. Without a notifications feature the toast is
// dropped silently.
void Toast(NotificationsFeature* notifications, const char* key) {
    if (notifications == nullptr) return;
    notifications->ShowNotification(
        Notification(NotificationType::Warning, ClansLocalization::Get(key, Modificator::DontModify)));
}

}  // namespace

// ---- Row ----

void JoinRequestCell::Inject(FragmentsController* fragmentsValue, ClanCore* coreValue,
                             NotificationsFeature* notificationsValue, std::shared_ptr<ClanUser> userValue,
                             IPlayerProfile* profileValue, const PredefinedIconsContainer* iconsValue,
                             const SpritePack* scorePack) {
    fragmentsController = fragmentsValue;
    core = coreValue;
    notifications = notificationsValue;
    user = std::move(userValue);
    profile = profileValue;
    userIcons = iconsValue;
    // The pack is applied at once and not stored; the other arguments wait in fields for Start and
    // the answers.
    if (auto* view = scoreImage.Get()) view->SetSpritePack(scorePack);
}

// Looks the component up on the first call and then reuses it. The result can be null if the
// object has none.
ui::RectTransform* JoinRequestCell::RectTransform() {
    if (!rectTransform) rectTransform = GetComponent<ui::RectTransform>();
    return rectTransform.Get();
}

void JoinRequestCell::Start() {
    // Everything below dereferences both, so a row lacking either is hidden and gets no listeners.
    // The profile is null, for example, when AddJoinRequestRow found no profile cache.
    if (!user || profile == nullptr) {
        GetGameObject()->SetActive(false);
        return;
    }
    const engine::Ref<JoinRequestCell> self(this);
    if (auto* button = profileButton.Get()) {
        // The lambda captures a bare this, hence the wrapping with self. The controller is read at
        // click time, so a click after it has gone does nothing.
        button->onClick.AddListener(engine::Guarded(self, [this] {
            if (auto* stack = fragmentsController.Get()) stack->ShowPlayerInfo(user->Id, user, nullptr);
        }));
    }
    if (auto* button = acceptButton.Get()) button->onClick.AddListener(engine::Guarded(self, [this] { Accept(); }));
    if (auto* button = declineButton.Get()) button->onClick.AddListener(engine::Guarded(self, [this] { Decline(); }));

    SetText(nameText, MemberTexts::Name(profile, profile->Id()));
    SetText(scoreText, InvariantNumber::FormatDouble(user->Score));
    // Seconds since the applicant was last online: a time of 10000 and an OnlineDate of 9400 give
    // 600. The 0 applies only without a core, which AddJoinRequestRow rules out.
    const int64_t span = (core != nullptr ? core->ActualTime() : 0) - user->OnlineDate;
    // The same span decides on the weekly score text. If there is none, the whole label object is
    // switched off, and it is switched on again otherwise.
    if (auto* weekly = weeklyScoreText.Get()) {
        const auto text = MemberTexts::WeeklyScore(profile->WeeklyScore(), span);
        weekly->GetGameObject()->SetActive(text.has_value());
        if (text) weekly->SetText(*text);
    }
    // "Online just now", else "Online 3 hours ago": a bare span reads as a duration.
    const TimedMessage online = DateUtils::ToTimedMessage(std::chrono::seconds(span));
    if (online.key == "JUST_NOW") {
        SetText(onlineDateText, fmt::format("{} {}", ClansLocalization::Get("CLANS_ONLINE", Modificator::DontModify),
                                            MemberTexts::Relative(online)));
    } else {
        std::string format = ClansLocalization::Get("CLANS_ONLINE_AGO", Modificator::DontModify);
        // The placeholder is replaced by hand because the format is a translation known only at
        // run time. With "Online {0}" and "3 hours ago", at is 7 and three characters give way,
        // making "Online 3 hours ago". A translation without the placeholder is shown as it
        // stands.
        if (const size_t at = format.find("{0}"); at != std::string::npos) format.replace(at, 3, MemberTexts::Relative(online));
        SetText(onlineDateText, format);
    }
    if (auto* icon = playerIcon.Get()) icon->SetIcon(profile->Icon(), userIcons);
    // Starting state for Answer and ShowResult: buttons visible and clickable, result hidden and
    // ignoring clicks.
    SetGroup(buttonsGroup.Get(), 1, true);
    SetGroup(completeGroup.Get(), 0, false);
}

void JoinRequestCell::OnDestroy() {
    // Set before the tweens are cancelled, so a reply that comes later sees the row as finished.
    // The delayed call belongs to the row's object and the fades to the groups, so all three
    // objects are cleared.
    disposed = true;
    tween::CancelAll(GetGameObject());
    if (auto* group = buttonsGroup.Get()) tween::CancelAll(group->GetGameObject());
    if (auto* group = completeGroup.Get()) tween::CancelAll(group->GetGameObject());
}

// Runs both answers through one path: lock the row, start the chosen button's loader, send the
// request and leave the rest to the callbacks.
void JoinRequestCell::Answer(bool accept) {
    if (disposed || !user || core == nullptr) return;
    // Stops a second click from sending another request while this one is pending. The alpha stays
    // as it is, so the loader remains visible.
    if (auto* group = buttonsGroup.Get()) {
        group->blocksRaycasts = false;
        group->interactable = false;
    }
    Korvel::UI::ButtonLoaderAnimator* loader = accept ? acceptLoader.Get() : declineLoader.Get();
    if (loader != nullptr) loader->StartLoadingAnimation();
    if (ui::Button* other = accept ? declineButton.Get() : acceptButton.Get()) other->SetInteractable(false);
    const engine::Ref<JoinRequestCell> self(this);
    // Copied out of the row because the failure toast is shown even when self is already empty.
    // The feature must therefore outlive the request.
    NotificationsFeature* toasts = notifications;
    auto onSuccess = [self, accept] {
        if (!self || self->disposed) return;
        // Holds the result back by completeDelay after the reply. The row can be destroyed in that
        // time, so self is tested again when the call fires.
        tween::DelayedCall(self->GetGameObject(), completeDelay, [self, accept] {
            if (self) self->Complete(accept);
        });
    };
    auto onFail = [self, accept, toasts](int64_t code, const std::string& message) {
        // The toast also after the row went: the player learns the answer failed.
        Toast(toasts, accept ? "CLANS_NOTIF_ERROR_ACCEPT_PLAYER" : "CLANS_NOTIF_ERROR_KICK_USER");
        engine::LogInfo(fmt::format("OnRequestFailed: {}; {}", code, message));
        if (self && !self->disposed) self->Failed(accept, code, message);
    };
    // An applicant is handled with the calls used for members: accepting is a promotion and
    // declining is a kick.
    if (accept) core->PromotePlayer(user->Id, onSuccess, onFail);
    else core->KickFromClan(user->Id, onSuccess, onFail);
}

void JoinRequestCell::Complete(bool accepted) {
    if (disposed) return;
    // The icons are set while the result group is still hidden, so the right one is in place when
    // it fades in.
    if (auto* icon = acceptedIcon.Get()) icon->SetActive(accepted);
    if (auto* icon = declinedIcon.Get()) icon->SetActive(!accepted);
    Korvel::UI::ButtonLoaderAnimator* loader = accepted ? acceptLoader.Get() : declineLoader.Get();
    if (loader == nullptr) {
        ShowResult();
        return;
    }
    const engine::Ref<JoinRequestCell> self(this);
    // The result waits for the loader's callback, so the two animations follow each other instead
    // of overlapping.
    loader->StopLoadingAnimation(0, true, true, [self] {
        if (self && !self->disposed) self->ShowResult();
    });
}

// Crossfades from buttons to result. The buttons group stays locked from Answer on and nothing
// here unlocks it, which makes a successful answer final.
void JoinRequestCell::ShowResult() {
    if (auto* group = completeGroup.Get()) {
        group->blocksRaycasts = true;
        group->interactable = true;
        tween::FadeAlpha(group, 1, fadeTime);
    }
    if (auto* group = buttonsGroup.Get()) tween::FadeAlpha(group, 0, fadeTime);
}

// Ignores its arguments and finds the button by asking which loader is running. With no running
// loader there is nothing to wait for, so the row is unlocked at once.
void JoinRequestCell::Failed(bool, int64_t, const std::string&) {
    Korvel::UI::ButtonLoaderAnimator* loader = nullptr;
    if (acceptLoader && acceptLoader->LoadingStarted()) loader = acceptLoader.Get();
    else if (declineLoader && declineLoader->LoadingStarted()) loader = declineLoader.Get();
    if (loader == nullptr) {
        Reset();
        return;
    }
    const engine::Ref<JoinRequestCell> self(this);
    loader->StopLoadingAnimation(0, false, false, [self] {
        if (self && !self->disposed) self->Reset();
    });
}

// Undoes the locks made in Answer. It does not know which answer failed, so it enables both
// buttons. The alphas need no change, since a failed answer never reaches ShowResult.
void JoinRequestCell::Reset() {
    if (auto* group = buttonsGroup.Get()) {
        group->blocksRaycasts = true;
        group->interactable = true;
    }
    if (auto* button = acceptButton.Get()) button->SetInteractable(true);
    if (auto* button = declineButton.Get()) button->SetInteractable(true);
}

JoinRequestCell* AddJoinRequestRow(JoinRequestCell* cellPrefab, ui::RectTransform* content,
                                   FragmentsController* fragmentsController, ClanCore* core,
                                   NotificationsFeature* notifications, const std::shared_ptr<ClanUser>& user,
                                   const PredefinedIconsContainer* icons, const SpritePack* scorePack) {
    // Refuses before anything is instantiated, so a null result leaves no half-made row under the
    // content.
    if (cellPrefab == nullptr || content == nullptr || !user || core == nullptr) return nullptr;
    PlayerProfileCache* cache = core->State().ProfileCache();
    engine::GameObject* copy = engine::Instantiate(cellPrefab->GetGameObject(), content->GetGameObject());
    // Appending keeps the rows in the order of the calls.
    copy->SetAsLastSibling();
    auto* cell = copy->GetComponent<JoinRequestCell>();
    // Must come before SetActive, or Start could run without a user and hide the row.
    cell->Inject(fragmentsController, core, notifications, user, cache != nullptr ? cache->GetCachedPlayer(user->Id) : nullptr,
                 icons, scorePack);
    copy->SetActive(true);
    return cell;
}

// ---- Page ----

void ClanJoinRequestsFragment::Inject(ClanCore* coreValue, const PredefinedIconsContainer* icons,
                                      const SpritePack* score, NotificationsFeature* notificationsValue) {
    core = coreValue;
    profileIcons = icons;
    scorePack = score;
    notifications = notificationsValue;
}

void ClanJoinRequestsFragment::OnPageStart() {
    Fragment::OnPageStart();
    LoadPage();
}

// Collects rows from the direct children of the scroll content. Children already being destroyed
// can still hang there, so they are left out.
std::vector<JoinRequestCell*> ClanJoinRequestsFragment::Rows() const {
    std::vector<JoinRequestCell*> rows;
    ui::RectTransform* content = Scroll() != nullptr ? Scroll()->Content() : nullptr;
    if (content == nullptr) return rows;
    for (auto* child : content->GetGameObject()->Children())
        if (auto* cell = child->GetComponent<JoinRequestCell>(); cell != nullptr && !child->IsDestroying()) rows.push_back(cell);
    return rows;
}

void ClanJoinRequestsFragment::LoadPage() {
    if (Disposed() || core == nullptr) return;
    ShowLoader(title ? title->GetText() : std::string(), background ? background->color : engine::Color::White());
    const engine::Ref<ClanJoinRequestsFragment> self(this);
    // Delays a step by loaderDelay and checks the page both now and when the delay ends. That is
    // why the steps passed in use self without a check of their own.
    auto later = [self](std::function<void()> step) {
        if (!self || self->Disposed()) return;
        tween::DelayedCall(self->GetGameObject(), loaderDelay, [self, step] {
            if (self && !self->Disposed()) step();
        });
    };
    core->GetIncomingPlayers(
        [self, later](Networking::ClanUsers answered) {
            if (!self || self->Disposed()) return;
            // Kept on the page so that the profile callback can build rows from the same list.
            self->users = std::move(answered);
            std::vector<std::string> ids;
            // Null entries are left out here and again by AddJoinRequestRow: users A, null, B give
            // two ids and two rows.
            for (const auto& user : self->users)
                if (user) ids.push_back(user->Id);
            PlayerProfileCache* cache = self->core->State().ProfileCache();
            if (cache == nullptr) {
                later([self] {
                    self->HideLoader();
                    self->ShowError(engine::Guarded(self, [self] { self->LoadPage(); }));
                });
                return;
            }
            cache->LoadPlayersAsync(
                ids,
                [self, later] {
                    if (!self || self->Disposed()) return;
                    // Only hiding the loader is delayed. The rows are made right away, so they are
                    // in place when it goes.
                    later([self] { self->HideLoader(); });
                    ui::RectTransform* content = self->Scroll() != nullptr ? self->Scroll()->Content() : nullptr;
                    for (const auto& user : self->users) {
                        AddJoinRequestRow(self->cellPrefab.Get(), content, self->Controller(), self->core,
                                          self->notifications, user, self->profileIcons, self->scorePack);
                    }
                },
                [self, later](int64_t code, const std::string& message) {
                    engine::LogInfo(fmt::format("OnProfilesLoadFailed: {}; {}", code, message));
                    // Waiting applications must not read as an empty list: offer the repeat.
                    later([self] {
                        self->HideLoader();
                        self->ShowError(engine::Guarded(self, [self] { self->LoadPage(); }));
                    });
                });
        },
        [self, later](int64_t code, const std::string& message) {
            engine::LogInfo(fmt::format("OnClanUsersLoadingFailed: {}; {}", code, message));
            // The loader goes first, then the error appears with a repeat that starts LoadPage
            // from the beginning.
            later([self] {
                self->HideLoader();
                self->ShowError(engine::Guarded(self, [self] { self->LoadPage(); }));
            });
        });
}

}  // namespace Clans::UI
