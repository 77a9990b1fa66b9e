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
#include "platform/ui/Layout.h"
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

// One placed row of the feed: a message with its marks and the height measured when it was
// placed, or the new-messages divider (no item).
struct FeedRow {
    FeedItemPtr item;
    bool own = false;
    bool head = false;
    float height = 0;
    float bottom = 0;  // from the bottom of the rows, spacing included
};

// The clan chat: the timeline page by page, newest at the bottom, author blocks, a divider under
// the last-seen item, an empty placeholder, and reloads when due.
// Every placed row is kept as data; only the rows near the viewport have a view, and two spacers
// stand for the rows above and below them, so the content keeps the height of the whole feed.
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

    // The views of the rows near the viewport, newest item first.
    const std::list<engine::Ref<Message>>& ShowedMessages() const { return showedMessages; }
    // Every placed row, newest first, with or without a view; the divider's row has no item.
    const std::vector<FeedRow>& Rows() const { return rows; }
    // The rows holding a message.
    size_t MessageRows() const { return messageRows; }
    // The row of the newest view in ShowedMessages, and the end of the rows with a view.
    size_t FirstShownRow() const { return firstRow; }
    size_t EndShownRow() const { return endRow; }
    // The divider's row, -1 without one.
    std::ptrdiff_t DividerRow() const { return dividerRow; }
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
    // Rows near the viewport get a view, when the viewport left the rows that have one.
    void UpdateWindow(bool force);
    void BindWindow(size_t first, size_t end);
    void ReturnRowViews();
    void AppendRow(FeedRow row);
    float MeasureRow(const FeedRow& row, float width);
    void RemeasureFrom(size_t first);
    float RowsWidth() const;
    float BottomOf(size_t row) const { return row < rows.size() ? rows[row].bottom : rowsHeight; }
    ui::RectTransform* Spacer(engine::Ref<ui::LayoutElement>& spacer, const char* name);
    void SizeSpacer(engine::Ref<ui::LayoutElement>& spacer, const char* name, float height);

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
    std::vector<FeedRow> rows;
    std::vector<engine::Ref<Message>> rowViews;  // the views of rows firstRow..endRow, null for the divider
    size_t firstRow = 0, endRow = 0, messageRows = 0;
    std::ptrdiff_t dividerRow = -1;
    float rowsHeight = 0;     // all rows with their spacing
    float measuredWidth = 0;  // the width the heights were measured at
    engine::Ref<ui::LayoutElement> spacerAbove, spacerBelow;
    std::vector<FeedGroup> feedGroups;
    Korvel::UI::Additional::BoolEvent onFeedShowStateChanged;
    Korvel::UI::Additional::FloatEvent onFeedScrolled;
    uint64_t clanChangedToken = 0, importantActionToken = 0, resourceRequestedToken = 0;
};

}  // namespace Clans::UI
