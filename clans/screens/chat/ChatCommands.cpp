/*
 * Carries out what a player does in the clan chat: commands on other players, join requests,
 * donations, writing messages and the resource bar. ChatCommandHandler starts calls on the core or
 * warehouse and guards its own work in the callbacks with a shared flag, because answers can
 * arrive after the handler is gone. Role commands and join requests end in a feed reload on
 * success and in OnCommandFailed otherwise. ChatingControl switches between buttons and input
 * field, RequestController keeps its buttons in step with the warehouse, and
 * MessageWithContextMenu turns a tap into a handler call.
 */
#include "clans/screens/chat/ChatCommands.h"

#include <fmt/format.h>

#include "clans/core/ClanCore.h"
#include "clans/core/config/ClansLocalization.h"
#include "clans/core/model/AnswerRecords.h"
#include "clans/core/model/PlayerProfiles.h"
#include "clans/core/model/ValidateHelper.h"
#include "clans/core/resourceshare/Warehouse.h"
#include "clans/fragments/FragmentsController.h"
#include "clans/screens/LandingParts.h"
#include "clans/screens/chat/FeedController.h"
#include "clans/screens/chat/Messages.h"
#include "clans/widgets/ScreenHelpers.h"
#include "foundation/core/DateUtils.h"
#include "foundation/core/InvariantNumber.h"
#include "framework/alerts/AlertsFeature.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/notifications/NotificationsFeature.h"
#include "framework/services/ChronometerFeature.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/ui/InputField.h"

namespace Clans::UI {

// ---- ChatCommandHandler ----

ChatCommandHandler::ChatCommandHandler(ClanCore* clanCore, FeedController* feedController, LoaderController* loaderController,
                                       ContextController* contextController, FragmentsController* fragmentsController)
    : alerts(FeatureStorageUtils::Get<AlertsFeature>()),
      notifications(FeatureStorageUtils::Get<NotificationsFeature>()),
      core(clanCore),
      feed(feedController),
      loader(loaderController),
      context(contextController),
      fragments(fragmentsController) {}

// The result is empty while there is no core or no profile cache.
std::string ChatCommandHandler::CurrentPlayerId() const {
    PlayerProfileCache* cache = core != nullptr ? core->State().ProfileCache() : nullptr;
    return cache != nullptr ? cache->LocalPlayer().Id() : std::string();
}

Clans::Warehouse* ChatCommandHandler::Warehouse() const { return core != nullptr ? core->Warehouse() : nullptr; }

IGameAdapter* ChatCommandHandler::Game() const { return core != nullptr ? core->State().Game() : nullptr; }

void ChatCommandHandler::OpenPlayerProfile(const std::string& playerId) {
    // A fellow member's page shows the clan it shares with the player.
    if (auto* stack = fragments.Get()) stack->ShowPlayerInfo(playerId, nullptr, core != nullptr ? core->State().Clan() : nullptr);
}

void ChatCommandHandler::AnswerToPlayer(const std::string& playerId) {
    if (auto* view = feed.Get()) view->AnswerToPlayer(playerId);
}

void ChatCommandHandler::TryShowContextMenu(const std::string& playerId, engine::Vector2 screenPosition,
                                            const ui::ScreenToWorld& camera) {
    if (core == nullptr || !core->State().IsUserInClan()) return;
    IGameAdapter* game = Game();
    // Players get no menu on themselves. An adapter without a player id compares as an empty
    // string, so it blocks only items whose id is empty too.
    if (game != nullptr && game->PlayerId().value_or(std::string()) == playerId) return;
    ContextController* menu = context.Get();
    if (menu == nullptr) return;
    const ClanRole own = core->State().User() ? core->State().User()->Role : ClanRole::None;
    const auto clan = core->State().Clan();
    const ClanRole target = clan ? clan->GetUserClanRole(playerId) : ClanRole::None;
    // Roles are compared by enum value below: the checks need None under Member and Member under
    // the roles with more rights, so reordering ClanRole would change who sees which item.
    const int ownRole = static_cast<int>(own), targetRole = static_cast<int>(target);
    const int member = static_cast<int>(ClanRole::Member), none = static_cast<int>(ClanRole::None);

    // Made once, with the preferences the menu has at that moment, and then reused. Reset has to
    // come before the items are added, or those of the previous player could carry over.
    if (!contextMenuBuilder) contextMenuBuilder.emplace(menu->Preferences());
    Menu::Builder& builder = *contextMenuBuilder;
    builder.Reset();
    // A menu item can be tapped after the handler is destroyed, so each action holds a weak
    // reference to the alive flag and tests it before touching this. The player id is captured by
    // value because the argument will be gone by then.
    std::weak_ptr<bool> live = alive;
    auto action = [this, live, playerId](void (ChatCommandHandler::*step)(const std::string&)) -> Block<> {
        return [this, live, playerId, step] {
            if (auto flag = live.lock(); flag && *flag) (this->*step)(playerId);
        };
    };
    builder.AddPlayerMenuItem(playerId, action(&ChatCommandHandler::OpenPlayerProfile), true);
    if (targetRole > none) builder.AddAnswerItem(action(&ChatCommandHandler::AnswerToPlayer));
    const bool administrator = own == ClanRole::Administrator;
    if (administrator && targetRole > member) builder.AddDemoteItem(action(&ChatCommandHandler::DemotePlayerFromContextMenu));
    if (administrator && targetRole == member) builder.AddPromoteItem(action(&ChatCommandHandler::PromotePlayerFromContextMenu));
    // An administrator can kick any target above None. Another role above Member reaches only
    // targets up to Member, and a plain Member gets no kick item because ownRole > member fails.
    if (targetRole > none && (administrator || (ownRole > member && targetRole <= member)))
        builder.AddKickItem(action(&ChatCommandHandler::KickPlayerFromContextMenu));
    menu->ShowContextMenu(builder.Build(), screenPosition, camera);
}

// Shared path of promote, demote and kick: shows the loader, calls the given ClanCore member, and
// hides the loader when the answer comes. Success goes through ContextCommandCompleted, which also
// reloads the feed; failure is logged without a message view to re-enable.
void ChatCommandHandler::RunRoleCommand(const char* name, const std::string& playerId,
                                        void (ClanCore::*command)(const std::string&, Block<>, FailBlock)) {
    if (core == nullptr) return;
    if (auto* overlay = loader.Get()) overlay->Show(this);
    std::weak_ptr<bool> live = alive;
    // Copied into a string the failure callback can own, since the answer may come after this call
    // has returned.
    const std::string method = name;
    (core->*command)(
        playerId,
        [this, live] {
            if (auto flag = live.lock(); flag && *flag) ContextCommandCompleted();
        },
        [this, live, method](int64_t code, const std::string& message) {
            if (auto flag = live.lock(); !flag || !*flag) return;
            OnCommandFailed(method, code, message, nullptr);
            if (auto* overlay = loader.Get()) overlay->Hide(this);
        });
}

void ChatCommandHandler::PromotePlayerFromContextMenu(const std::string& playerId) {
    RunRoleCommand("PromotePlayerFromContextMenu", playerId, &ClanCore::PromotePlayer);
}

void ChatCommandHandler::DemotePlayerFromContextMenu(const std::string& playerId) {
    RunRoleCommand("DemotePlayerFromContextMenu", playerId, &ClanCore::DemotePlayer);
}

std::string ChatCommandHandler::UserName(const std::string& playerId) const {
    PlayerProfileCache* cache = core != nullptr ? core->State().ProfileCache() : nullptr;
    IPlayerProfile* profile = cache != nullptr ? cache->GetCachedPlayer(playerId) : nullptr;
    // An uncached profile and a cached one with an empty nickname both fall back to a temporary
    // nick made from the id.
    const std::string nickname = profile != nullptr ? profile->Nickname() : std::string();
    return nickname.empty() ? ValidateHelper::PlayerIdToTempNick(playerId) : nickname;
}

void ChatCommandHandler::KickPlayerFromContextMenu(const std::string& playerId) {
    std::weak_ptr<bool> live = alive;
    // The command runs only from this accept callback, so without the alerts feature nobody is
    // kicked. The flag is tested here for the wait on the alert; RunRoleCommand tests it again for
    // the wait on the answer.
    auto accept = [this, live, playerId] {
        if (auto flag = live.lock(); flag && *flag)
            RunRoleCommand("KickPlayerFromContextMenu", playerId, &ClanCore::KickFromClan);
    };
    if (alerts != nullptr) alerts->AddAlert(AlertsBuilder::CreateKickUserAlert(UserName(playerId), accept, nullptr));
}

// Both the view's type and its item's type must match. A true result also means that message and
// Item() are not null, which PlayerAccept and PlayerDeny rely on when they read the player id.
bool ChatCommandHandler::IsValidMessage(const Message* message, FeedItemType expectedType) {
    return message != nullptr && message->MessageType() == expectedType && message->Item() &&
           message->Item()->feedType == expectedType;
}

void ChatCommandHandler::PlayerAccept(Message* message) {
    if (!IsValidMessage(message, FeedItemType::JoinRequest) || core == nullptr) return;
    // Blocked before the call so that a second tap does not send the same accept again; a failure
    // unblocks it through OnCommandFailed.
    message->SetInteractable(false);
    std::weak_ptr<bool> live = alive;
    // The view may be destroyed before the answer comes; the ref then yields null, which
    // OnCommandFailed accepts.
    const engine::Ref<Message> view(message);
    // Accepting a join request is a promotion of the applicant, through the same core call as the
    // menu's promote item.
    core->PromotePlayer(
        message->Item()->playerId,
        [this, live] {
            if (auto flag = live.lock(); flag && *flag) ReloadFeed();
        },
        [this, live, view](int64_t code, const std::string& text) {
            if (auto flag = live.lock(); flag && *flag) OnCommandFailed("AcceptPlayer", code, text, view.Get());
        });
}

void ChatCommandHandler::PlayerDeny(JoinRequestMessage* message) {
    if (!IsValidMessage(message, FeedItemType::JoinRequest) || core == nullptr) return;
    message->SetInteractable(false);
    std::weak_ptr<bool> live = alive;
    const engine::Ref<Message> view(message);
    // The alert is answered later, so the id is copied now instead of being read from a message
    // that may no longer exist.
    const std::string playerId = message->Item()->playerId;
    auto accept = [this, live, view, playerId] {
        if (auto flag = live.lock(); !flag || !*flag || core == nullptr) return;
        // Denying a request removes the applicant with the same core call as a kick.
        core->KickFromClan(
            playerId,
            [this, live] {
                if (auto flag = live.lock(); flag && *flag) ReloadFeed();
            },
            [this, live, view](int64_t code, const std::string& text) {
                if (auto flag = live.lock(); flag && *flag) OnCommandFailed("PlayerDeny", code, text, view.Get());
            });
    };
    if (alerts != nullptr) alerts->AddAlert(AlertsBuilder::CreateKickUserAlert(UserName(playerId), accept, nullptr));
}

void ChatCommandHandler::Toast(int type, const char* key) const {
    if (notifications == nullptr) return;
    notifications->ShowNotification(
        Notification(static_cast<NotificationType>(type), ClansLocalization::Get(key, Modificator::DontModify)));
}

// A missing warehouse or item runs onFail at once, before this returns; an error from the
// warehouse runs it later, whatever the code. The caller's callbacks also run after the handler is
// gone, since only the notifications depend on the alive flag. What they capture must therefore
// stay valid on its own.
void ChatCommandHandler::SendResource(const std::shared_ptr<FeedItem>& feedItem,
                                      Block<std::shared_ptr<ResourceTransition>> onSuccess, FailBlock onFail) {
    Clans::Warehouse* warehouse = Warehouse();
    if (warehouse == nullptr || !feedItem) {
        DelegateUtils::SafeInvoke(onFail);
        return;
    }
    std::weak_ptr<bool> live = alive;
    warehouse->SendResource(
        feedItem.get(),
        [onSuccess](std::shared_ptr<ResourceTransition> transition) { DelegateUtils::SafeInvoke(onSuccess, transition); },
        [this, live, onFail](int64_t code, const std::string&) {
            if (auto flag = live.lock(); flag && *flag) {
                // Only the low 32 bits count, read as signed, so a negative code that was widened
                // without its sign still matches: 4294967295 is 0xFFFFFFFF and becomes -1, and
                // 4294967294 becomes -2. Codes not listed show no toast but still reach onFail.
                switch (static_cast<int32_t>(static_cast<uint64_t>(code) & 0xFFFFFFFFu)) {
                    case 9:
                    case 12:
                    case -1: Toast(static_cast<int>(NotificationType::Information), "CLANS_NOTIF_ERROR_DONATION_EXPIRED"); break;
                    case 13: Toast(static_cast<int>(NotificationType::Information), "CLANS_NOTIF_ERROR_GIVE_LIMITED"); break;
                    case -2: Toast(static_cast<int>(NotificationType::Information), "CLANS_NOTIF_ERROR_RES_NOT_ENOUGH"); break;
                    default: break;
                }
            }
            DelegateUtils::SafeInvoke(onFail);
        },
        [this, live](double amount) {
            if (auto flag = live.lock(); !flag || !*flag || notifications == nullptr) return;
            std::string text = ClansLocalization::Get("CLANS_NOTIF_DONATION_REWARD", Modificator::DontModify);
            // The placeholder is three characters long, hence the 3: "Got {0}!" with the amount
            // "25" gives "Got 25!". Only its first occurrence is replaced, and a text without it
            // is shown as it is.
            if (const size_t at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, AmountToPrettyString(amount));
            notifications->ShowNotification(Notification(NotificationType::Positive, text));
        });
}

std::string ChatCommandHandler::AmountToPrettyString(double amount) const {
    IGameAdapter* game = Game();
    return game != nullptr ? game->AmountToPrettyString(amount) : InvariantNumber::FormatDouble(amount);
}

void ChatCommandHandler::ShowPhoto() { DelegateUtils::SafeInvoke(showPhoto); }

void ChatCommandHandler::OpenRequests() {
    if (auto* stack = fragments.Get()) stack->ShowResourceRequests();
}

void ChatCommandHandler::OpenStorage() {
    if (auto* stack = fragments.Get()) stack->ShowResourceTake();
}

void ChatCommandHandler::ReloadFeed() {
    if (auto* view = feed.Get()) view->ReloadFeed(true, false, true);
}

void ChatCommandHandler::ContextCommandCompleted() {
    ReloadFeed();
    if (auto* overlay = loader.Get()) overlay->Hide(this);
}

void ChatCommandHandler::OnCommandFailed(const std::string& method, int64_t errorCode, const std::string& errorMessage,
                                         Message* message) {
    engine::LogInfo(fmt::format("{}: {}; {}", method, errorCode, errorMessage));
    if (message != nullptr) message->SetInteractable(true);
}

// ---- ChatingControl ----

void ChatingControl::Inject(FeedController* feedController) { feed = feedController; }

void ChatingControl::Awake() {
    const engine::Ref<ChatingControl> self(this);
    if (auto* field = messageInputField.Get()) {
        field->contentType = ui::InputField::ContentType::Autocorrected;
        field->onEndEdit.AddListener(engine::Guarded(self, [this](const std::string& text) { OnInputFieldLostFocus(text); }));
    }
    if (auto* button = writeMessageButton.Get())
        button->onClick.AddListener(engine::Guarded(self, [this] { OnWriteMessageRequest(); }));
    if (auto* buttons = buttonsContainer.Get()) buttons->SetActive(true);
    if (auto* input = inputContainer.Get()) input->SetActive(false);
}

// The container is switched on before the field is selected, so that a field sitting inside it is
// already active when it takes the focus.
void ChatingControl::OnWriteMessageRequest() {
    if (auto* buttons = buttonsContainer.Get()) buttons->SetActive(false);
    if (auto* input = inputContainer.Get()) input->SetActive(true);
    if (auto* field = messageInputField.Get()) {
        field->Select();
        field->ActivateInputField();
    }
}

// The end of editing is reported on submit and on plain loss of focus, and IsSubmitNow tells them
// apart. After a submit the input stays open until MessageSendingSuccess or MessageSendingFailed
// closes it. Otherwise it closes now, and the draft stays in the field.
void ChatingControl::OnInputFieldLostFocus(const std::string& message) {
    auto* field = messageInputField.Get();
    if (field != nullptr && field->IsSubmitNow()) {
        if (auto* view = feed.Get()) view->SendMessageRequest(message);
        return;
    }
    CloseWriting();
}

void ChatingControl::CloseWriting() {
    if (auto* buttons = buttonsContainer.Get()) buttons->SetActive(true);
    if (auto* input = inputContainer.Get()) input->SetActive(false);
}

void ChatingControl::MessageSendingSuccess() {
    // Only success empties the field; a failed send just closes the input and keeps the text for
    // another try.
    if (auto* field = messageInputField.Get()) field->SetTextWithoutNotify("");
    CloseWriting();
}

void ChatingControl::AnswerToPlayer(const std::string& playerId, IPlayerProfile* profile) {
    auto* field = messageInputField.Get();
    const std::string current = field != nullptr ? field->GetText() : std::string();
    // The limit counts characters as the field does (UTF-16 units), not bytes: a Cyrillic name
    // already answered must not be prefixed again.
    const size_t comma = current.find(',');
    // A comma this early means the draft already addresses someone, so it is left alone and the
    // input is not opened. "Anna, hi" has its comma at 4 and stays; "hello" has none and becomes
    // "Anna, hello"; a comma at 20 is past the limit of 16, so the name is still put in front.
    if (comma != std::string::npos && ui::Utf16Length(current.substr(0, comma)) <= maxAnswerCommaIndex) return;
    std::string nickname = profile != nullptr ? profile->Nickname() : std::string();
    if (nickname.empty()) nickname = ValidateHelper::PlayerIdToTempNick(playerId);
    if (field != nullptr) field->SetText(fmt::format("{}, {}", nickname, current));
    OnWriteMessageRequest();
}

// ---- RequestController ----

void RequestController::Inject(Clans::Warehouse* warehouseValue, ChronometerFeature* chronometerValue,
                               ChatCommandHandler* handler, bool showButton) {
    warehouse = warehouseValue;
    chronometer = chronometerValue;
    commandHandler = handler;
    resourceRequestButtonShow = showButton;
}

int64_t RequestController::Now() const {
    if (chronometer != nullptr) return chronometer->ActualTime();
    ClanCore* core = commandHandler != nullptr ? commandHandler->Core() : nullptr;
    return core != nullptr ? core->ActualTime() : 0;
}

// Inject must have run before this. With the default flag both buttons are hidden, no clicks are
// wired and nothing is subscribed; without a warehouse the bar never hears of changes.
void RequestController::Awake() {
    if (!resourceRequestButtonShow) {
        if (auto* button = requestButton.Get()) button->GetGameObject()->SetActive(false);
        if (auto* button = takeButton.Get()) button->GetGameObject()->SetActive(false);
        return;
    }
    const engine::Ref<RequestController> self(this);
    if (auto* button = requestButton.Get()) button->onClick.AddListener(engine::Guarded(self, [this] { OnRequestClick(); }));
    if (auto* button = takeButton.Get()) button->onClick.AddListener(engine::Guarded(self, [this] { OnTakeClick(); }));
    UpdateView();
    if (warehouse != nullptr) {
        requestedToken = warehouse->OnResourceRequested.Add(engine::Guarded(self, [this] { UpdateView(); }));
        validateToken = warehouse->OnValidate.Add(engine::Guarded(self, [this] { UpdateView(); }));
        emptyToken = warehouse->OnIncomingDonationsEmpty.Add(engine::Guarded(self, [this] { UpdateView(); }));
        subscribed = true;
    }
}

// Does nothing unless Awake subscribed. With a state set, the warehouse pointer is only compared
// until it proves to be the current one, and dereferenced after that; without a state the
// warehouse must still exist here.
void RequestController::OnDestroy() {
    if (!subscribed || warehouse == nullptr) return;
    subscribed = false;
    // A warehouse taken out of the state has gone with the core.
    if (state && state->Warehouse() != warehouse) return;
    warehouse->OnResourceRequested.Remove(requestedToken);
    warehouse->OnValidate.Remove(validateToken);
    warehouse->OnIncomingDonationsEmpty.Remove(emptyToken);
}

// Waiting donations come first and leave only the take button. Otherwise either the request button
// or the locked look is shown, depending on the time.
void RequestController::UpdateView() {
    if (warehouse == nullptr) return;
    if (warehouse->State().HasIncomingDonations()) {
        if (auto* button = takeButton.Get()) button->GetGameObject()->SetActive(true);
        if (auto* button = requestButton.Get()) button->GetGameObject()->SetActive(false);
        SetShown(requestLocked.Get(), false);
        return;
    }
    if (auto* button = takeButton.Get()) button->GetGameObject()->SetActive(false);
    const bool available = warehouse->IsRequestAvailableByTime();
    if (auto* button = requestButton.Get()) button->GetGameObject()->SetActive(available);
    SetShown(requestLocked.Get(), !available);
    // Fills in the countdown at once instead of leaving old text until the next tick.
    if (!available) UpdateByTime();
}

// The timer starts at 0, so the first frame already ticks. UpdateByTime sets it back to a full
// period, also when UpdateView was the caller.
void RequestController::Update() {
    updateTimer -= static_cast<float>(engine::Time::DeltaTime());
    if (updateTimer <= 0) UpdateByTime();
}

void RequestController::UpdateByTime() {
    updateTimer = updatePeriod;
    if (warehouse == nullptr) return;
    const bool takeShown = takeButton && takeButton->GetGameObject()->ActiveSelf();
    if (Shown(requestLocked)) {
        // With a blocking time of 1000, Now 935 leaves 65 seconds on the timer and Now 1000 shows
        // zero; only at 1001, with -1 left, is UpdateView asked for a new look.
        const int64_t remaining = warehouse->State().RequestBlockingTime() - Now();
        if (remaining >= 0) {
            if (auto* text = timerText.Get()) text->SetText(DateUtils::SecondsToHHMMSS(remaining));
        } else {
            UpdateView();
        }
    } else if (takeShown) {
        // Validation may leave no waiting donations, and the bar then has to drop the take button.
        warehouse->ValidateIcncomingDonations();
        if (!warehouse->State().HasIncomingDonations()) UpdateView();
    }
}

void RequestController::OnRequestClick() {
    if (commandHandler != nullptr) commandHandler->OpenRequests();
}

void RequestController::OnTakeClick() {
    if (commandHandler != nullptr) commandHandler->OpenStorage();
}

// ---- MessageWithContextMenu ----

void MessageWithContextMenu::OnPointerClick(ui::PointerEventData& e) {
    // Needs a Message on the same object. A view without a handler or an item ignores the tap, and
    // the camera stays at its empty default.
    auto* view = GetComponent<Message>();
    if (view == nullptr || view->CommandHandler() == nullptr || !view->Item()) return;
    view->CommandHandler()->TryShowContextMenu(view->Item()->playerId, e.position);
}

}  // namespace Clans::UI
