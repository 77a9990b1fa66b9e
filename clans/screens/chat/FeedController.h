#pragma once

#include <chrono>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "clans/core/config/ClansConfiguration.h"
#include "clans/screens/chat/ChatCommands.h"
#include "clans/screens/chat/Messages.h"
#include "clans/widgets/PullToRefresh.h"
#include "foundation/ui/TypedEvents.h"
#include "platform/engine/Component.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Event.h"
#include "platform/ui/ScrollRect.h"

class ClanCore;
class NotificationsFeature;

namespace Clans::UI {

class LandingClanPanel;
class PhotoController;

// One author block: any item followed by text messages of the same player, each at most
// MaxDateDiff seconds older than the one before. Newest first; the last item is the head.
class FeedGroup {
public:
    static constexpr int64_t MaxDateDiff = 300;

    FeedGroup() = default;
    explicit FeedGroup(FeedItemPtr first) { feedItems.push_back(std::move(first)); }

    bool TryAddItem(const FeedItemPtr& item);
    static void UpdateGroups(const std::vector<FeedItemPtr>& newItems, std::vector<FeedGroup>& buffer);

    std::vector<FeedItemPtr> feedItems;
};

// Idle message views by type, most recently returned first.
class MessageStorage {
public:
    explicit MessageStorage(const MessagePrefabsContainer* prefabs) : builder(prefabs) {}
    MessageStorage(const MessageStorage&) = delete;
    MessageStorage& operator=(const MessageStorage&) = delete;
    ~MessageStorage() { ClearCache(); }

    Message* GetMessageInstance(const FeedItem& item);
    Message* PrepareMessageForFeedItem(const FeedItem* item) { return item != nullptr ? GetMessageInstance(*item) : nullptr; }
    void ReturnMessage(Message* message);
    void ClearCache();
    size_t IdleCount() const;
    // Views copied from templates so far.
    size_t Built() const { return built; }

private:
    MessageBuilder builder;
    std::map<int, std::list<engine::Ref<Message>>> messageByType;
    size_t built = 0;
};

// Scrolls the divider's pattern sideways, jumping back by half its width.
class NewMessagesLineAnimator : public engine::Component {
public:
    float speed = 100;

    void Awake() override;
    void Update() override;
    // One step of dt seconds.
    void Step(float dt);

private:
    engine::Ref<ui::RectTransform> rt;
};

// The clan chat: the timeline page by page, newest at the bottom, author blocks, a divider under
// the last-seen item, an empty placeholder, and reloads when due.
class FeedController : public engine::Component {
public:
    static constexpr int minReloadMessagesCount = 10;
    static constexpr double nextUpdateInterval = 60.0;
    static constexpr double loadNextPagePosition = 0.98;

    engine::Ref<engine::GameObject> emptyFeedCap;
    engine::Ref<engine::GameObject> feedContainer;
    engine::Ref<ui::ScrollRect> emptyFeedScroll;
    engine::Ref<ui::ScrollRect> feedScroll;
    engine::Ref<PullToRefresh> pullToRefresh;
    engine::Ref<ChatingControl> chatingControl;
    engine::Ref<RequestController> requestControl;
    engine::Ref<ui::RectTransform> newMessagesDivider;
    engine::Ref<ui::Button> scrollToBottomButton;
    engine::Ref<ui::Button> inviteButton;
    engine::Ref<ui::Text> clanTagText;
    engine::Ref<PhotoController> photoController;  // the viewer a photo button opens

    FeedController() = default;
    // Template settings only: a copy has its own state, made by its own Inject.
    FeedController(const FeedController& other);

    // The device's UTC clock (tests script it).
    std::function<std::chrono::system_clock::time_point()> deviceClock;

    void Inject(ClanCore* core, const ClanFullSettings* settings, LandingClanPanel* landing, ContextController* context,
                FragmentsController* fragments, LoaderController* loader);
    void Show();
    void Hide();
    void Clear();
    void ReloadFeed(bool hide, bool updateLastFeedId, bool showLoader);
    void LoadNextFeedPage() { LoadFeed(page + 1, false, false, false); }
    void SendMessageRequest(const std::string& message);
    void AnswerToPlayer(const std::string& playerId);
    void OnScroll(engine::Vector2 position);
    void ScrollFeedToBottom();

    bool IsFeedShowed() const { return activeScroll && activeScroll.Get() == feedScroll.Get(); }
    ui::ScrollRect* ActiveScroll() const { return activeScroll.Get(); }
    void SetActiveScroll(ui::ScrollRect* value);
    bool CanLoadNextPage() const { return !pagesEnded && !onPageLoading; }
    ChatingControl* GetChatingControl() const { return chatingControl.Get(); }
    ChatCommandHandler* CommandHandler() const { return commandHandler.get(); }
    MessageStorage* Storage() const { return storage.get(); }
    Korvel::UI::Additional::BoolEvent& OnFeedShowStateChanged() { return onFeedShowStateChanged; }
    Korvel::UI::Additional::FloatEvent& OnFeedScrolled() { return onFeedScrolled; }
    ui::Event<>* OnOpenInvitesRequest() { return inviteButton ? &inviteButton->onClick : nullptr; }

    // Placed views, newest item first.
    const std::list<engine::Ref<Message>>& ShowedMessages() const { return showedMessages; }
    const std::vector<FeedGroup>& FeedGroups() const { return feedGroups; }
    int64_t LocalLastFeedItemId() const { return localLastFeedItemId; }
    int Page() const { return page; }
    bool PagesEnded() const { return pagesEnded; }
    bool OnPageLoading() const { return onPageLoading; }
    bool NeedToReload() const { return needToReload; }

    // Places one page (items newest first) as the timeline's answer does.
    void UpdateFeed(const std::vector<FeedItem>& items, int page, bool clearOld, bool reloading);

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void ActivationCheck();
    void ClanChanged(const std::shared_ptr<Clans::Clan>& clan);
    void LoadFeed(int page, bool clearOld, bool showLoader, bool reloading);
    void LoadProfiles(std::vector<FeedItem> items, int page, bool clearOld, bool reloading);
    void OnLoadFeedFailed(int64_t code, const std::string& message);
    void ShowFeed();
    void ShowPlaceholder();
    void FinishLoading();
    std::chrono::system_clock::time_point Now() const;
    std::string OwnPlayerId() const;

    ClanCore* core = nullptr;
    std::shared_ptr<Clans::IState> sharedState;
    const ClanFullSettings* settings = nullptr;
    engine::Ref<LandingClanPanel> landing;
    engine::Ref<LoaderController> loader;
    std::unique_ptr<MessageStorage> storage;
    std::unique_ptr<ChatCommandHandler> commandHandler;
    engine::Ref<ui::ScrollRect> activeScroll;
    int64_t localLastFeedItemId = 0;
    std::chrono::system_clock::time_point nextUpdateTime{};
    bool needToReload = false;
    int page = 0;
    uint64_t feedGeneration = 0;  // raised by every reload; older answers are dropped
    bool pagesEnded = false;
    bool onPageLoading = false;
    bool disposed = false;
    bool created = false;
    NotificationsFeature* notifications = nullptr;
    std::list<engine::Ref<Message>> showedMessages;
    std::vector<FeedGroup> feedGroups;
    Korvel::UI::Additional::BoolEvent onFeedShowStateChanged;
    Korvel::UI::Additional::FloatEvent onFeedScrolled;
    uint64_t clanChangedToken = 0, importantActionToken = 0, resourceRequestedToken = 0;
};

}  // namespace Clans::UI
