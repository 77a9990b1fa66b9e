/*
 * Runs the invites page, which shares the clan code and connection link and lists invited players
 * with their rewards. Loading is a chain of link, reward information and player profiles, each
 * step started by the success of the one before, and the rows are built only at the end. A failure
 * anywhere leads to one delayed error whose retry resumes the chain. A reward click travels from
 * the row to the page and on to the core, and the answer finds its way back to the rows by
 * installation id. Callbacks hold engine refs and check them, since the page or a row may be gone
 * by then.
 */
#include "clans/fragments/invites/InvitesFragment.h"

#include <fmt/format.h>

#include "clans/core/ClanCore.h"
#include "clans/core/config/ClansLocalization.h"
#include "clans/core/model/PlayerProfiles.h"
#include "clans/core/model/ValidateHelper.h"
#include "clans/fragments/profile/NumberTexts.h"
#include "clans/fragments/profile/PackViews.h"
#include "foundation/core/DateUtils.h"
#include "foundation/intents/NativeUtils.h"
#include "framework/notifications/NotificationsFeature.h"
#include "framework/referals/ReferalsFeature.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/tween/Tween.h"

namespace Clans::UI {

namespace {

constexpr float kFade = 0.2f;
// Used twice when a reward is taken: given to the button animator as it stops, and then as the
// wait before the cross-fade.
constexpr float kTakenPause = 0.5f;

// The tail follows the message directly, so code 5, message "x" and tail "." end the line with "5;
// x.".
void LogFailure(const char* operation, int code, const std::string& message, const char* tail = "") {
    engine::LogInfo(fmt::format("{}: {}; {}{}", operation, code, message, tail));
}

// "{0}" replaced literally: translated text is never parsed as a format.
std::string PutFirst(std::string format, const std::string& value) {
    // Replaces the first placeholder only, and 3 is the length of "{0}". With the value "#AB",
    // "Tag {0}" becomes "Tag #AB"; a text without the placeholder comes back unchanged.
    const size_t at = format.find("{0}");
    if (at != std::string::npos) format.replace(at, 3, value);
    return format;
}

}  // namespace

// --- rows ---

void InviteCellController::Inject(const PredefinedIconsContainer* container, const SpritePack* currencyIconPack) {
    // The container is kept as a plain pointer and has to outlive the row. Call this before
    // SetData, because UpdateView passes the container on when it sets the icon.
    iconsContainer = container;
    ShowPack(currencyIconView.Get(), currencyIconPack);
}

void InviteCellController::SetData(IPlayerProfile* value) {
    profile = value;
    UpdateView();
}

void InviteCellController::UpdateView() {
    // Without a profile the cell keeps the icon and name it was instantiated with.
    if (profile == nullptr) return;
    if (auto* view = icon.Get()) view->SetIcon(profile->Icon(), iconsContainer);
    if (auto* text = nicknameText.Get()) text->SetText(profile->Nickname());
}

void RewardController::Start() {
    if (auto* group = awardGroup.Get()) group->SetAlpha(1);
    if (auto* group = takenGroup.Get()) group->SetAlpha(0);
    if (auto* target = button.Get()) {
        // The listener is added here and not in Inject, so injecting a row again cannot make one
        // tap count twice.
        target->onClick.AddListener(engine::Guarded(engine::Ref<RewardController>(this), [this] { Clicked(); }));
    }
}

// The delayed call belongs to the row's object while the fades run on the two groups, so all three
// objects are cleared.
void RewardController::OnDestroy() {
    tween::CancelAll(GetGameObject());
    if (auto* group = awardGroup.Get()) tween::CancelAll(group->GetGameObject());
    if (auto* group = takenGroup.Get()) tween::CancelAll(group->GetGameObject());
}

void RewardController::Inject(RewardedItemPtr value, double reward) {
    item = std::move(value);
    if (auto* text = rewardText.Get()) text->SetText("+" + NumberTexts::Default(reward));
}

// The button is locked before the event goes out, so a second tap cannot send the same request
// again. RewardNotTaken unlocks it; RewardTaken leaves it locked.
void RewardController::Clicked() {
    if (auto* target = button.Get()) target->SetInteractable(false);
    if (auto* animator = buttonAnimator.Get()) animator->StartLoadingAnimation();
    onClick.Invoke(item);
}

// Ends the loading animation, waits, then fades the award out and the taken mark in. The row can
// be destroyed during either wait, so each stage looks it up again through the ref and stops if it
// is gone.
void RewardController::RewardTaken() {
    const engine::Ref<RewardController> self(this);
    auto crossFade = [self] {
        auto* row = self.Get();
        if (row == nullptr) return;
        tween::DelayedCall(row->GetGameObject(), kTakenPause, [self] {
            auto* alive = self.Get();
            if (alive == nullptr) return;
            if (auto* group = alive->awardGroup.Get()) tween::FadeAlpha(group, 0, kFade);
            if (auto* group = alive->takenGroup.Get()) tween::FadeAlpha(group, 1, kFade);
        });
    };
    // The cross-fade is handed to the animator as a callback. Without an animator it is started
    // right away, so the taken mark still appears after the pause.
    if (auto* animator = buttonAnimator.Get()) animator->StopLoadingAnimation(kTakenPause, true, false, crossFade);
    else crossFade();
}

// Undoes Clicked, so the player can try the same reward again.
void RewardController::RewardNotTaken() {
    if (auto* target = button.Get()) target->SetInteractable(true);
    if (auto* animator = buttonAnimator.Get()) animator->StopLoadingAnimation(0, false, false);
}

void UncollectedInviteController::SetTimestamp(int64_t timestamp) {
    if (auto* text = timeText.Get()) text->SetText(ValidateHelper::ToMessageDate(timestamp));
}

// --- page ---

void InvitesFragment::Inject(ClanCore* coreValue, ReferalsFeature* referalsValue, const PredefinedIconsContainer* icons,
                             const SpritePack* currencyPack, NotificationsFeature* notificationsValue) {
    core = coreValue;
    referals = referalsValue;
    playerIcons = icons;
    currencyIconPack = currencyPack;
    notifications = notificationsValue;
    ShowPack(currencyImage.Get(), currencyIconPack);
    IReferalsModule* module = Module();
    // When an invite earns nothing, the parent of the reward text is hidden, which removes the
    // whole block and not just the number. If there is no module yet, the block is left as it is.
    if (module != nullptr && module->InviteReward() <= 0 && rewardText) {
        if (engine::GameObject* block = rewardText->GetGameObject()->Parent()) block->SetActive(false);
    }
}

// Looked up on each use and not stored, so every caller has to expect null.
IReferalsModule* InvitesFragment::Module() const { return referals != nullptr ? referals->Referals() : nullptr; }

// Gives no id when the core or its profile cache is missing; the load calls take the optional as
// it is.
std::optional<std::string> InvitesFragment::LocalPlayerId() const {
    if (core == nullptr || core->State().ProfileCache() == nullptr) return std::nullopt;
    return core->State().ProfileCache()->LocalPlayer().Id();
}

void InvitesFragment::OnPageStart() {
    Fragment::OnPageStart();
    // Without these services there is nothing to show, so the page closes before any listener is
    // added. The share handlers can therefore rely on the core being set.
    if (Module() == nullptr || core == nullptr) {
        CloseRequest();
        return;
    }
    const engine::Ref<InvitesFragment> self(this);
    if (auto* button = clanCodeButton.Get()) button->onClick.AddListener(engine::Guarded(self, [this] { ShareClanCode(); }));
    if (auto* button = linkCodeButton.Get()) button->onClick.AddListener(engine::Guarded(self, [this] { ShareLink(); }));
    LoadAll();
}

// Used for the first load and for retries. It starts at the first step whose result is missing: if
// only the profiles failed, the link and rewardInformation are already there and just the profiles
// are requested again.
void InvitesFragment::LoadAll() {
    ShowLoader(title ? title->GetText() : std::string(), background ? background->GetColor() : Color{});
    IReferalsModule* module = Module();
    if (module == nullptr) return;
    if (!module->HasConnectionLink()) LoadLink();
    else if (rewardInformation) LoadProfiles();
    else LoadRewardInformation();
}

void InvitesFragment::LoadLink() {
    const engine::Ref<InvitesFragment> self(this);
    // LoadAll has checked the module before calling this. The link passed to the success callback
    // is ignored, because UpdateView reads it from the module.
    Module()->LoadLink(
        LocalPlayerId(),
        [self](const std::string&) {
            if (auto* page = self.Get(); page != nullptr && !page->Disposed()) page->LoadRewardInformation();
        },
        [self](int code, const std::string& message) {
            LogFailure("OnLinkLoadFailed", code, message);
            // No check for a disposed page here, as DelayedError makes it for all the failure
            // paths.
            if (auto* page = self.Get()) page->DelayedError();
        });
}

void InvitesFragment::LoadRewardInformation() {
    const engine::Ref<InvitesFragment> self(this);
    Module()->LoadRewardInformation(
        LocalPlayerId(),
        [self](const std::shared_ptr<RewardInformation>& information) {
            auto* page = self.Get();
            if (page == nullptr || page->Disposed()) return;
            // A missing list reads as an empty one.
            page->rewardInformation = information ? information : std::make_shared<RewardInformation>();
            page->LoadProfiles();
        },
        [self](int code, const std::string& message) {
            LogFailure("OnInvitesLoadFailed", code, message);
            if (auto* page = self.Get()) page->DelayedError();
        });
}

void InvitesFragment::LoadProfiles() {
    PlayerProfileCache* cache = core->State().ProfileCache();
    std::vector<std::string> ids;
    // Items without an installer have no profile to load, but they still get a row in UpdateView.
    for (const auto& item : rewardInformation->rewardedItems()) {
        if (item && item->InstallerId()) ids.push_back(*item->InstallerId());
    }
    const engine::Ref<InvitesFragment> self(this);
    auto fail = [self](int code, const std::string& message) {
        LogFailure("OnProfilessValidateFailed", code, message, ".");
        if (auto* page = self.Get()) page->DelayedError();
    };
    // A missing cache takes the same route as a failed request, so the player sees the usual error
    // with a retry.
    if (cache == nullptr) {
        fail(-1, "No required data");
        return;
    }
    cache->LoadPlayersAsync(
        ids,
        [self] {
            auto* page = self.Get();
            if (page == nullptr || page->Disposed()) return;
            page->UpdateView();
            // The rows are already in place when the loader goes away after its delay, so the page
            // does not fill up in view.
            tween::DelayedCall(page->GetGameObject(), loaderDelay, engine::Guarded(self, [page] { page->HideLoader(); }));
        },
        fail);
}

// Waits for the loader delay even when a request fails at once, so the loader does not just flash.
// The loader is hidden before the error appears, and the retry goes back through LoadAll.
void InvitesFragment::DelayedError() {
    if (Disposed()) return;
    const engine::Ref<InvitesFragment> self(this);
    tween::DelayedCall(GetGameObject(), loaderDelay, engine::Guarded(self, [this, self] {
        HideLoader();
        ShowError([self] {
            if (auto* page = self.Get()) page->LoadAll();
        });
    }));
}

// Returns null when the prefab or the root is not set; callers then skip the entry and do not
// count it. The copy is activated explicitly because a prefab may be kept inactive.
engine::GameObject* InvitesFragment::MakeRow(engine::GameObject* prefab, ui::RectTransform* root) {
    if (prefab == nullptr || root == nullptr) return nullptr;
    engine::GameObject* row = engine::Instantiate(prefab, root->GetGameObject());
    row->SetActive(true);
    return row;
}

// Rows are added and older ones are not removed, so a second run would list everything twice. The
// loading chain gets here only after the profiles have arrived, which means a failed attempt
// leaves no rows behind.
void InvitesFragment::UpdateView() {
    IReferalsModule* module = Module();
    if (module == nullptr || !rewardInformation) return;
    if (auto* text = linkText.Get()) text->SetText(module->ConnectionLink().value_or(std::string()));
    if (auto* text = rewardText.Get()) text->SetText("+" + NumberTexts::Default(module->InviteReward()));
    const IState& state = core->State();
    if (auto* block = clanCodeContainer.Get()) block->SetActive(state.IsUserInClan());
    if (state.IsUserInClan() && clanCodeDescription) {
        // The state may have no clan object, in which case the formatter receives an empty
        // optional.
        const std::string tag = ValidateHelper::FormatClanTag(state.Clan() ? std::optional<std::string>(state.Clan()->Tag()) : std::nullopt);
        clanCodeDescription->SetText(PutFirst(ClansLocalization::Get("CLANS_CLAN_SEARCH_HELP", Modificator::DontModify), tag));
    }

    PlayerProfileCache* cache = state.ProfileCache();
    int rows = 0;
    for (const auto& item : rewardInformation->rewardedItems()) {
        if (!item) continue;
        engine::GameObject* row = nullptr;
        // A reward already taken goes under the collected root and gets no click listener; the
        // others become rows that can be claimed.
        if (item->RewardTaken()) {
            row = MakeRow(collectedPrefab.Get(), collectedRoot.Get());
        } else {
            row = MakeRow(availablePrefab.Get(), availableRoot.Get());
            if (auto* reward = row != nullptr ? row->GetComponent<RewardController>() : nullptr) {
                reward->Inject(item, module->InviteReward());
                reward->onClick.AddListener(engine::Guarded(engine::Ref<InvitesFragment>(this),
                                                            [this](const RewardedItemPtr& taken) { TakeRewardRequest(taken); }));
                // Remembered by installation id, because the answer to a claim is matched to its
                // row through that id. The map holds refs, so a destroyed row reads as null.
                rewardButtons[item->InstallationId().value_or(std::string())] = reward;
            }
        }
        if (row == nullptr) continue;
        ++rows;
        if (auto* cell = row->GetComponent<InviteCellController>()) {
            cell->Inject(playerIcons, currencyIconPack);
            // A missing cache or installer id gives a null profile, which the cell accepts by
            // leaving its default look.
            cell->SetData(cache != nullptr && item->InstallerId() ? cache->GetCachedPlayer(*item->InstallerId()) : nullptr);
        }
    }
    // These entries carry only a time, so their rows show a date and no player.
    for (const int64_t timestamp : rewardInformation->clickTimestamps()) {
        engine::GameObject* row = MakeRow(uncollectedPrefab.Get(), uncollectedRoot.Get());
        if (row == nullptr) continue;
        ++rows;
        if (auto* click = row->GetComponent<UncollectedInviteController>()) click->SetTimestamp(timestamp);
    }
    // Counts rows really created, from both lists. No rewarded items but one timestamp makes one
    // row, so the empty notice stays hidden.
    if (auto* cap = noEventsCap.Get()) cap->SetActive(rows == 0);
}

void InvitesFragment::TakeRewardRequest(const RewardedItemPtr& item) {
    if (!item || core == nullptr) return;
    const engine::Ref<InvitesFragment> self(this);
    core->TakeInviteReward(
        *item,
        [self](const std::shared_ptr<RewardTakeAnswer>& answer) {
            auto* page = self.Get();
            if (page == nullptr || page->Disposed() || !answer) return;
            // The answer can name several rewards, so every row it matches is updated, not just
            // the one clicked. Empty entries and ids without a row are skipped.
            for (const auto& taken : answer->rewards()) {
                if (!taken) continue;
                const auto found = page->rewardButtons.find(taken->InstallationId().value_or(std::string()));
                if (found == page->rewardButtons.end()) continue;
                if (auto* row = found->second.Get()) {
                    // Marks the row's own item, which is shared with rewardInformation, and not
                    // the separate entry from the answer.
                    if (row->Item()) row->Item()->Take();
                    row->RewardTaken();
                }
            }
        },
        [self, id = item->InstallationId().value_or(std::string())](int code, const std::string& message) {
            LogFailure("OnRewardTakeFailed", code, message, ".");
            auto* page = self.Get();
            if (page == nullptr || page->Disposed()) return;
            page->HideLoader();
            if (page->notifications != nullptr) {
                page->notifications->ShowNotification(Notification(
                    NotificationType::Warning, ClansLocalization::Get("CLANS_NOTIF_ERROR_TAKE_INVITE_REWARD", Modificator::DontModify)));
            }
            // The id was copied into the callback, so the row can be found without keeping the
            // item. Restoring the row makes its button usable again.
            const auto found = page->rewardButtons.find(id);
            if (found != page->rewardButtons.end()) {
                if (auto* row = found->second.Get()) row->RewardNotTaken();
            }
        });
}

void InvitesFragment::ShareClanCode() {
    const IState& state = core->State();
    const std::string tag = ValidateHelper::FormatClanTag(state.Clan() ? std::optional<std::string>(state.Clan()->Tag()) : std::nullopt);
    // The tag travels inside the message and the link argument stays empty, whereas ShareLink
    // passes a link as well as a text.
    NativeUtils::ShareUrl(std::string(), PutFirst(ClansLocalization::Get("CLANS_SHARE_CLAN_TAG_MESSAGE", Modificator::DontModify), tag),
                          std::string());
}

void InvitesFragment::ShareLink() {
    IReferalsModule* module = Module();
    if (module == nullptr) return;
    // If the module has no link, an empty string is passed and the message is still shared.
    NativeUtils::ShareUrl(module->ConnectionLink().value_or(std::string()),
                          ClansLocalization::Get("CLANS_SHARE_CONNECTION_LINK", Modificator::DontModify), std::string());
}

}  // namespace Clans::UI
