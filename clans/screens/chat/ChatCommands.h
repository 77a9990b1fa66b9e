#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "clans/core/model/FeedItem.h"
#include "clans/widgets/ContextMenu.h"
#include "foundation/core/Delegates.h"
#include "foundation/ui/ScreenComponents.h"
#include "platform/engine/Component.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Event.h"
#include "platform/ui/Graphics.h"

class AlertsFeature;
class ChronometerFeature;
class ClanCore;
class IGameAdapter;
class NotificationsFeature;

namespace Clans {
class IState;
class IPlayerProfile;
class ResourceTransition;
class Warehouse;
}  // namespace Clans

namespace Clans::UI {

class FeedController;
class FragmentsController;
class JoinRequestMessage;
class LoaderController;
class Message;

// What a player can do from the chat: profiles, answers, role commands from the context menu,
// join requests, donations and the resource pages. Lives as long as the feed.
class ChatCommandHandler {
public:
    ChatCommandHandler(ClanCore* core, FeedController* feed, LoaderController* loader, ContextController* context,
                       FragmentsController* fragments);
    ChatCommandHandler(const ChatCommandHandler&) = delete;
    ChatCommandHandler& operator=(const ChatCommandHandler&) = delete;

    void OpenPlayerProfile(const std::string& playerId);
    void AnswerToPlayer(const std::string& playerId);
    // Screen position in pixels, y up; an empty camera for an overlay canvas.
    void TryShowContextMenu(const std::string& playerId, engine::Vector2 screenPosition, const ui::ScreenToWorld& camera = {});
    void PromotePlayerFromContextMenu(const std::string& playerId);
    void DemotePlayerFromContextMenu(const std::string& playerId);
    void KickPlayerFromContextMenu(const std::string& playerId);
    void PlayerAccept(Message* message);
    void PlayerDeny(JoinRequestMessage* message);
    void SendResource(const std::shared_ptr<FeedItem>& feedItem, Block<std::shared_ptr<ResourceTransition>> onSuccess,
                      FailBlock onFail);
    std::string AmountToPrettyString(double amount) const;
    void ShowPhoto();
    void OpenRequests();
    void OpenStorage();
    static bool IsValidMessage(const Message* message, FeedItemType expectedType);
    void ReloadFeed();
    void ContextCommandCompleted();
    void OnCommandFailed(const std::string& method, int64_t errorCode, const std::string& errorMessage, Message* message);

    std::string CurrentPlayerId() const;
    Clans::Warehouse* Warehouse() const;
    IGameAdapter* Game() const;
    ClanCore* Core() const { return core; }
    // The photo viewer's show step, set by whoever holds one.
    Block<> showPhoto;

private:
    void RunRoleCommand(const char* name, const std::string& playerId,
                        void (ClanCore::*command)(const std::string&, Block<>, FailBlock));
    std::string UserName(const std::string& playerId) const;
    void Toast(int type, const char* key) const;

    AlertsFeature* alerts = nullptr;
    NotificationsFeature* notifications = nullptr;
    ClanCore* core = nullptr;
    engine::Ref<FeedController> feed;
    engine::Ref<LoaderController> loader;
    engine::Ref<ContextController> context;
    engine::Ref<FragmentsController> fragments;
    std::optional<Menu::Builder> contextMenuBuilder;
    // Shared with late callbacks so that answers after the feed went are dropped.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

public:
    ~ChatCommandHandler() { *alive = false; }
};

// The message input under the feed: a write button that opens a text field, sending on submit.
class ChatingControl : public engine::Component {
public:
    static constexpr size_t maxAnswerCommaIndex = 16;

    engine::Ref<engine::GameObject> buttonsContainer;
    engine::Ref<engine::GameObject> inputContainer;
    engine::Ref<ui::Button> writeMessageButton;
    engine::Ref<Korvel::UI::Additional::SubmitableInputField> messageInputField;

    void Inject(FeedController* feedController);
    void AnswerToPlayer(const std::string& playerId, IPlayerProfile* profile);
    void OnWriteMessageRequest();
    void OnInputFieldLostFocus(const std::string& message);
    void CloseWriting();
    void MessageSendingSuccess();
    void MessageSendingFailed() { CloseWriting(); }

    void Awake() override;

private:
    engine::Ref<FeedController> feed;
};

// The resource request bar: request button, the locked look with its countdown, or the take
// button while donations wait to be collected.
class RequestController : public engine::Component {
public:
    static constexpr float updatePeriod = 1.0f;

    engine::Ref<ui::Button> requestButton;
    engine::Ref<ui::Button> takeButton;
    engine::Ref<engine::GameObject> requestLocked;
    engine::Ref<ui::Text> timerText;
    float updateTimer = 0;

    void Inject(Clans::Warehouse* warehouse, ChronometerFeature* chronometer, ChatCommandHandler* commandHandler,
                bool resourceRequestButtonShow);
    // The state whose resource share the bar follows (it may outlive the core).
    void SetState(std::shared_ptr<Clans::IState> value) { state = std::move(value); }
    void UpdateView();
    void UpdateByTime();
    void OnRequestClick();
    void OnTakeClick();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    static bool Shown(const engine::Ref<engine::GameObject>& object) { return object && object->ActiveSelf(); }
    static void SetShown(engine::GameObject* object, bool shown) {
        if (object != nullptr) object->SetActive(shown);
    }
    int64_t Now() const;

    bool resourceRequestButtonShow = false;
    std::shared_ptr<Clans::IState> state;
    Clans::Warehouse* warehouse = nullptr;
    ChronometerFeature* chronometer = nullptr;
    ChatCommandHandler* commandHandler = nullptr;
    bool subscribed = false;
    uint64_t requestedToken = 0, validateToken = 0, emptyToken = 0;
};

// Beside a message view: a tap on it opens its player's context menu.
class MessageWithContextMenu : public engine::Component, public ui::IPointerDownHandler, public ui::IPointerClickHandler {
public:
    void OnPointerDown(ui::PointerEventData&) override {}
    void OnPointerClick(ui::PointerEventData& e) override;
};

}  // namespace Clans::UI
