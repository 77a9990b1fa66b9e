/*
 * Loads the clan's timeline page by page and shows it as a scrolling list in which only the rows
 * near the screen have views. A reload goes from ReloadFeed through LoadFeed and LoadProfiles to
 * UpdateFeed, which joins the items into groups, measures their rows and lets UpdateWindow and
 * BindWindow attach pooled views. Row 0 is the newest, at the bottom, and later pages append older
 * rows above it. feedGeneration ties an answer to the reload that asked for it, so late pages are
 * dropped. Inject has to come before Awake, which subscribes only to a core it already has.
 */
#include "clans/screens/chat/FeedController.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "clans/core/ClanCore.h"
#include "clans/core/config/ClansLocalization.h"
#include "clans/core/model/PlayerProfiles.h"
#include "clans/core/model/ValidateHelper.h"
#include "clans/screens/LandingClanPanel.h"
#include "clans/screens/LandingParts.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/notifications/NotificationsFeature.h"
#include "framework/services/ChronometerFeature.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/tween/Tween.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiFactory.h"

namespace Clans::UI {

// ---- FeedGroup ----

bool FeedGroup::TryAddItem(const FeedItemPtr& item) {
    // A new item is compared with the last one taken, not the first, so a run can span more than
    // MaxDateDiff in total: with D as the limit, dates 3D, 2D and D all join. An empty group
    // accepts an item of any type; after that only messages of the same player get in.
    if (!item) return false;
    if (feedItems.empty()) {
        feedItems.push_back(item);
        return true;
    }
    const FeedItem& last = *feedItems.back();
    if (!FeedItemTypeUtils::IsAnyMessage(item->feedType)) return false;
    if (item->playerId != last.playerId) return false;
    // Newer items (a negative difference) group too; the subtraction saturates on odd dates.
    int64_t diff = 0;
    if (__builtin_sub_overflow(last.date, item->date, &diff)) return false;
    if (diff > MaxDateDiff) return false;
    feedItems.push_back(item);
    return true;
}

// The last group in `buffer` stays open, so a run that crosses a page boundary goes on in the same
// group. Messages close in time from players A, A, B, A give three groups, since an item is tried
// against the last group only.
void FeedGroup::UpdateGroups(const std::vector<FeedItemPtr>& newItems, std::vector<FeedGroup>& buffer) {
    if (buffer.empty()) buffer.emplace_back();
    for (const auto& item : newItems) {
        if (!item) continue;
        if (!buffer.back().TryAddItem(item)) buffer.emplace_back(item);
    }
}

// ---- MessageStorage ----

Message* MessageStorage::GetMessageInstance(const FeedItem& item) {
    // Takes an idle view of the item's type before building one, and drops views that have died or
    // are being destroyed. The caller holds the view until ReturnMessage; null means that the
    // builder made none.
    auto& list = messageByType[static_cast<int>(item.feedType)];
    while (!list.empty()) {
        engine::Ref<Message> view = list.front();
        list.pop_front();
        if (view && !view->GetGameObject()->IsDestroying()) return view.Get();
    }
    Message* built = builder.Build(&item);
    if (built != nullptr) ++this->built;
    return built;
}

// The pool is keyed by the view's own MessageType, which has to equal the feedType it is fetched
// for. Pushing to the front, where GetMessageInstance takes from, lets a series of measurements
// run on one view per type. A view must not be returned twice, or two rows would get the same one.
void MessageStorage::ReturnMessage(Message* message) {
    if (message == nullptr) return;
    messageByType[static_cast<int>(message->MessageType())].push_front(engine::Ref<Message>(message));
    message->GetGameObject()->SetActive(false);
}

// Destroys idle views alone. Those bound to rows have left the lists, so a caller that wants them
// gone has to return them first, as Clear does.
void MessageStorage::ClearCache() {
    for (auto& [type, list] : messageByType) {
        for (auto& view : list)
            if (view) engine::Destroy(view->GetGameObject());
        list.clear();
    }
}

size_t MessageStorage::IdleCount() const {
    size_t count = 0;
    for (const auto& [type, list] : messageByType) count += list.size();
    return count;
}

// ---- NewMessagesLineAnimator ----

void NewMessagesLineAnimator::Awake() { rt = GetComponent<ui::RectTransform>(); }

void NewMessagesLineAnimator::Update() { Step(static_cast<float>(engine::Time::DeltaTime())); }

// Moves the pattern left and wraps it at half its width. With a width of 1920 the length is 960;
// at x = -955 and a step of 10, t is 965, one full length comes off and x becomes -5. floor keeps
// the remainder from going below 0 when t is negative, and a width of 0 skips the division.
void NewMessagesLineAnimator::Step(float dt) {
    auto* rect = rt.Get();
    if (rect == nullptr) return;
    const float length = rect->Width() / 2;
    const engine::Vector2 at = rect->AnchoredPosition();
    const float t = dt * speed - at.x;
    const float repeated = length > 0 ? t - std::floor(t / length) * length : 0.0f;
    rect->SetAnchoredPosition({-repeated, at.y});
}

// ---- FeedController ----

FeedController::FeedController(const FeedController& other)
    : engine::Component(other),
      emptyFeedCap(other.emptyFeedCap),
      feedContainer(other.feedContainer),
      emptyFeedScroll(other.emptyFeedScroll),
      feedScroll(other.feedScroll),
      pullToRefresh(other.pullToRefresh),
      chatingControl(other.chatingControl),
      requestControl(other.requestControl),
      newMessagesDivider(other.newMessagesDivider),
      scrollToBottomButton(other.scrollToBottomButton),
      inviteButton(other.inviteButton),
      clanTagText(other.clanTagText),
      photoController(other.photoController),
      deviceClock(other.deviceClock) {}

// A copied controller takes over only its parts, photo viewer and clock, so it needs its own
// Inject. The command handler is made first and then lent as a raw pointer to the request bar and
// later to the views, so it must not be replaced while rows are bound.
void FeedController::Inject(ClanCore* clanCore, const ClanFullSettings* clanSettings, LandingClanPanel* landingPanel,
                            ContextController* context, FragmentsController* fragments, LoaderController* loaderController) {
    core = clanCore;
    settings = clanSettings;
    landing = landingPanel;
    loader = loaderController;
    if (auto* input = chatingControl.Get()) input->Inject(this);
    commandHandler = std::make_unique<ChatCommandHandler>(core, this, loaderController, context, fragments);
    // The lambda keeps its own copy of the ref, so a photoController set after Inject is not seen
    // by it.
    commandHandler->showPhoto = [viewer = photoController] {
        if (auto* photo = viewer.Get()) photo->Show();
    };
    if (auto* bar = requestControl.Get()) {
        if (core != nullptr) bar->SetState(core->SharedState());
        bar->Inject(core != nullptr ? core->Warehouse() : nullptr, FeatureStorageUtils::Get<ChronometerFeature>(),
                    commandHandler.get(), settings != nullptr && settings->parameters.resourceRequestButtonShow);
    }
    const MessagePrefabsContainer* prefabs =
        settings != nullptr && settings->configuration ? &settings->configuration->messages : nullptr;
    storage = std::make_unique<MessageStorage>(prefabs);
}

std::chrono::system_clock::time_point FeedController::Now() const {
    return deviceClock ? deviceClock() : std::chrono::system_clock::now();
}

std::string FeedController::OwnPlayerId() const {
    IGameAdapter* game = core != nullptr ? core->State().Game() : nullptr;
    if (game == nullptr) return {};
    return game->PlayerId().value_or(std::string());
}

// `created` opens ActivationCheck, and needToReload makes the first check load the feed whatever
// the time. Missing parts are passed over; without a core there are no subscriptions, and nothing
// here tries again later.
void FeedController::Awake() {
    created = true;
    needToReload = true;
    notifications = FeatureStorageUtils::Get<NotificationsFeature>();
    const engine::Ref<FeedController> self(this);
    for (auto* scroll : {emptyFeedScroll.Get(), feedScroll.Get()}) {
        if (scroll != nullptr)
            scroll->onValueChanged.AddListener(engine::Guarded(self, [this](engine::Vector2 position) { OnScroll(position); }));
    }
    if (auto* button = scrollToBottomButton.Get())
        button->onClick.AddListener(engine::Guarded(self, [this] { ScrollFeedToBottom(); }));
    if (auto* pull = pullToRefresh.Get())
        pull->OnRefreshStarted().AddListener(engine::Guarded(self, [this] { ReloadFeed(false, true, false); }));
    if (core != nullptr) {
        // Kept for the unsubscription: the core may go before the screens.
        sharedState = core->SharedState();
        Clans::IState& state = *sharedState;
        clanChangedToken = state.AddOnClanChanged(
            engine::Guarded(self, [this](const std::shared_ptr<Clans::Clan>& clan) { ClanChanged(clan); }));
        // The events only mark the feed as stale; the request goes out at the next
        // ActivationCheck, when the feed is shown or enabled.
        importantActionToken = state.AddOnUserPerformImportantAction(engine::Guarded(self, [this] { needToReload = true; }));
        if (auto* warehouse = core->Warehouse()) {
            resourceRequestedToken = warehouse->OnResourceRequested.Add(engine::Guarded(self, [this] {
                needToReload = true;
                nextUpdateTime = Now();
            }));
        }
        ClanChanged(core->State().Clan());
    }
}

void FeedController::OnEnable() { ActivationCheck(); }

// `disposed` comes first because answers still on their way test it before they touch the feed.
// The state is released last, after its warehouse has been used for the unsubscription.
void FeedController::OnDestroy() {
    disposed = true;
    if (storage) storage->ClearCache();
    if (auto* scroll = feedScroll.Get())
        if (auto* content = scroll->Content()) tween::CancelAll(content->GetGameObject());
    if (sharedState) {
        sharedState->RemoveOnClanChanged(clanChangedToken);
        sharedState->RemoveOnUserPerformImportantAction(importantActionToken);
        if (auto* warehouse = sharedState->Warehouse()) warehouse->OnResourceRequested.Remove(resourceRequestedToken);
        sharedState.reset();
    }
}

// The label shows the clan's tag, the formatter's result for a missing tag, or nothing when there
// is no clan.
void FeedController::ClanChanged(const std::shared_ptr<Clans::Clan>& clan) {
    if (auto* tag = clanTagText.Get()) {
        std::string shown;
        if (clan && !clan->Tag().empty()) shown = ValidateHelper::FormatClanTag(clan->Tag());
        else if (clan) shown = ValidateHelper::FormatClanTag(std::nullopt);
        tag->SetText(shown);
    }
    needToReload = true;
}

// Activating an inactive object brings OnEnable and with it the check. An object that is already
// active gets no OnEnable, so the check is called directly.
void FeedController::Show() {
    if (disposed) return;
    engine::GameObject* object = GetGameObject();
    if (object->ActiveInHierarchy()) {
        ActivationCheck();
    } else {
        object->SetActive(true);
    }
}

void FeedController::Hide() { GetGameObject()->SetActive(false); }

// ReturnRowViews needs the old dividerRow to find the divider, so it comes before the resets, and
// ClearCache comes last to destroy the views just returned. The groups and the page number stay.
void FeedController::Clear() {
    if (disposed) return;
    ReturnRowViews();
    // The rows go with their views: a later page starts the rows afresh, as it starts the views.
    rows.clear();
    messageRows = 0;
    dividerRow = -1;
    rowsHeight = 0;
    SizeSpacer(spacerAbove, "RowsAbove", 0);
    SizeSpacer(spacerBelow, "RowsBelow", 0);
    if (storage) storage->ClearCache();
}

void FeedController::ActivationCheck() {
    if (disposed || !created) return;
    if (needToReload || Now() >= nextUpdateTime) ReloadFeed(true, true, true);
}

void FeedController::SetActiveScroll(ui::ScrollRect* value) {
    if (activeScroll.Get() == value) return;
    activeScroll = value;
    onFeedShowStateChanged.Invoke(IsFeedShowed());
    if (auto* pull = pullToRefresh.Get()) pull->SetScroll(value);
}

// `hide` blanks the chat until the answer comes, `updateLastFeedId` takes the divider's place anew
// from the state, and `showLoader` puts up the overlay. Activation asks for all three; a pull to
// refresh keeps the old rows visible and shows no overlay.
void FeedController::ReloadFeed(bool hide, bool updateLastFeedId, bool showLoader) {
    needToReload = false;
    if (updateLastFeedId && core != nullptr) localLastFeedItemId = core->State().LastFeedItemId();
    if (hide) {
        if (auto* cap = emptyFeedCap.Get()) cap->SetActive(false);
        if (auto* container = feedContainer.Get()) container->SetActive(false);
    }
    // Pages still on their way belong to the feed being replaced.
    ++feedGeneration;
    // The old rows stay until page 1 arrives, as UpdateFeed does the clearing, so a failed reload
    // can show them again.
    LoadFeed(1, true, showLoader, true);
}

// `clearOld` is set for page 1 only, while `reloading` stays true for the further pages a reload
// fetches. onPageLoading keeps OnScroll from asking for a page while one is under way.
void FeedController::LoadFeed(int pageNumber, bool clearOld, bool showLoader, bool reloading) {
    if (showLoader)
        if (auto* overlay = loader.Get()) overlay->Show(this);
    onPageLoading = true;
    if (core == nullptr) return;
    const engine::Ref<FeedController> self(this);
    const uint64_t generation = feedGeneration;
    core->GetTimeline(
        pageNumber,
        engine::Guarded(self,
                        [this, pageNumber, clearOld, reloading, generation](Networking::FeedItems items) {
                            if (disposed || generation != feedGeneration) return;
                            nextUpdateTime = Now() + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                                         std::chrono::duration<double>(nextUpdateInterval));
                            LoadProfiles(std::move(items), pageNumber, clearOld, reloading);
                        }),
        engine::Guarded(self, [this, generation](int64_t code, const std::string& message) {
            if (generation == feedGeneration) OnLoadFeedFailed(code, message);
        }));
}

// Gathers the ids of authors and moderators without blanks or duplicates, in order of first
// appearance: author A, then author B with moderator A, gives A, B. The page is placed whether the
// profiles load or not, so a failure there does not cost any items.
void FeedController::LoadProfiles(std::vector<FeedItem> items, int pageNumber, bool clearOld, bool reloading) {
    PlayerProfileCache* cache = core != nullptr ? core->State().ProfileCache() : nullptr;
    std::vector<std::string> ids;
    std::set<std::string> seen;
    for (const auto& item : items) {
        for (const std::string* id : {&item.playerId, &item.info.moderatorId})
            if (!id->empty() && seen.insert(*id).second) ids.push_back(*id);
    }
    // Moved only after the ids have been copied out, and shared because both callbacks below need
    // the items after this call has returned.
    auto shared = std::make_shared<std::vector<FeedItem>>(std::move(items));
    const engine::Ref<FeedController> self(this);
    const uint64_t generation = feedGeneration;
    auto place = [this, shared, pageNumber, clearOld, reloading, generation] {
        // Checked again, because another reload may have started while the profiles were loading.
        if (generation == feedGeneration) UpdateFeed(*shared, pageNumber, clearOld, reloading);
    };
    if (cache == nullptr) {
        place();
        return;
    }
    cache->LoadPlayersAsync(ids, engine::Guarded(self, place),
                            [self, place](int64_t code, const std::string& message) {
                                engine::LogInfo(fmt::format("ValidateFeedProfiles: {}; {}", code, message));
                                if (self) place();
                            });
}

void FeedController::UpdateFeed(const std::vector<FeedItem>& items, int pageNumber, bool clearOld, bool reloading) {
    if (disposed) return;
    page = pageNumber;
    if (clearOld) {
        if (auto* divider = newMessagesDivider.Get()) divider->GetGameObject()->SetActive(false);
        ReturnRowViews();
        rows.clear();
        messageRows = 0;
        dividerRow = -1;
        rowsHeight = 0;
        feedGroups.clear();
    }
    // An empty page ends the paging. As page 1 it means an empty feed; as a later page of a reload
    // it means that the rows placed so far are all there is, so they are shown even below the
    // minimum. For a page asked for by scrolling the feed is already visible.
    if (items.empty()) {
        if (pageNumber == 1) {
            ShowPlaceholder();
        } else if (reloading) {
            ShowFeed();
        }
        pagesEnded = true;
        FinishLoading();
        return;
    }

    std::vector<FeedItemPtr> pageItems;
    pageItems.reserve(items.size());
    for (const auto& item : items) pageItems.push_back(std::make_shared<FeedItem>(item));

    const float width = RowsWidth();
    if (!rows.empty() && width > 0 && std::fabs(width - measuredWidth) > 0.5f) RemeasureFrom(0);
    measuredWidth = width;

    // Remembers where the last group ended, because the new page may extend it. If it held 3 items
    // and the page adds 2, the loop below makes rows for indexes 3 and 4 only.
    const int lastIndex = static_cast<int>(feedGroups.size()) - 1;
    const size_t oldCount = lastIndex >= 0 ? feedGroups[lastIndex].feedItems.size() : 0;
    FeedGroup::UpdateGroups(pageItems, feedGroups);
    // Only the last item of a group, the topmost on screen, is its head, so the former head loses
    // that role when older items join. messageRows is tested because Clear drops the rows but
    // keeps the groups; it also guarantees that the search below, which steps over a divider row,
    // finds a message.
    if (lastIndex >= 0 && feedGroups[lastIndex].feedItems.size() > oldCount && messageRows > 0) {
        // The former head of that group is no longer its last item: the last placed message.
        size_t former = rows.size() - 1;
        while (!rows[former].item) --former;
        rows[former].head = false;
        // BindWindow leaves the views of staying rows as they are, so a bound view has to be told
        // here.
        if (former >= firstRow && former < endRow) {
            if (Message* view = rowViews[former - firstRow].Get()) {
                view->SetIsGroupHead(false);
                view->UpdateViews();
            }
        }
        RemeasureFrom(former);
    }

    const std::string ownId = OwnPlayerId();
    int placed = 0;
    for (size_t g = static_cast<size_t>(std::max(lastIndex, 0)); g < feedGroups.size(); ++g) {
        const FeedGroup& group = feedGroups[g];
        const size_t start = (static_cast<int>(g) == lastIndex) ? oldCount : 0;
        bool own = false;
        for (size_t i = start; i < group.feedItems.size(); ++i) {
            const FeedItemPtr& item = group.feedItems[i];
            if (i == start) {
                own = !ownId.empty() && (item->playerId == ownId || item->info.moderatorId == ownId);
            }
            // An own item counts as seen, along with everything older. With 10 as the last seen id
            // and items 14, 13 (own), 12, 11, 10, the id rises to 13, the divider goes between 14
            // and 13, and 10 no longer matches. Without an own item it goes between 11 and 10.
            // `placed` keeps the divider away when no row of this page comes before the item.
            if (own && item->id > localLastFeedItemId) localLastFeedItemId = item->id;
            if (item->id == localLastFeedItemId && placed >= 1 && newMessagesDivider) {
                // Rows placed afterwards go above it, so it ends between the last-seen item and the newer ones.
                if (dividerRow >= 0) {
                    // rowViews is matched to rows by index, so the views go back before the erase
                    // shifts the rows.
                    ReturnRowViews();
                    rows.erase(rows.begin() + dividerRow);
                    RemeasureFrom(static_cast<size_t>(dividerRow));
                }
                FeedRow divider;
                divider.height = MeasureRow(divider, width);
                dividerRow = static_cast<std::ptrdiff_t>(rows.size());
                AppendRow(std::move(divider));
            }
            FeedRow row{item, own, i + 1 == group.feedItems.size()};
            row.height = MeasureRow(row, width);
            if (row.height < 0) continue;  // a type without a view
            AppendRow(std::move(row));
            ++messageRows;
            ++placed;
        }
    }
    UpdateWindow(true);

    // If the minimum were 20 and each page gave 8 messages, a reload would fetch pages 1 to 3, as
    // 8 and 16 are too few and 24 is enough. What ReloadFeed hid stays hidden in between.
    if (reloading && messageRows < static_cast<size_t>(minReloadMessagesCount)) {
        // The loader and the loading flag stay until a page fills the feed or the pages end.
        LoadFeed(pageNumber + 1, false, true, true);
        return;
    }
    pagesEnded = false;
    ShowFeed();
    FinishLoading();
}

// ---- rows and their views

namespace {
// Rows with a view besides those on screen, so a fast scroll rebinds rarely.
constexpr size_t kMinFeedViews = 16;

ui::VerticalLayoutGroup* ContentLayout(const ui::ScrollRect* scroll) {
    ui::RectTransform* content = scroll != nullptr ? scroll->Content() : nullptr;
    return content != nullptr ? content->GetGameObject()->GetComponent<ui::VerticalLayoutGroup>() : nullptr;
}
}  // namespace

// The width the layout leaves for a row. 0 means that it is not known, and callers then leave
// widths alone.
float FeedController::RowsWidth() const {
    ui::RectTransform* content = feedScroll ? feedScroll->Content() : nullptr;
    if (content == nullptr) return 0;
    const auto* group = ContentLayout(feedScroll.Get());
    const float padding = group != nullptr ? static_cast<float>(group->padding.left + group->padding.right) : 0.0f;
    return std::max(0.0f, content->Width() - padding);
}

// The height the row's view takes in the content, from a view filled as the row's would be;
// -1 for an item without a view.
float FeedController::MeasureRow(const FeedRow& row, float width) {
    if (!row.item) {
        ui::RectTransform* divider = newMessagesDivider.Get();
        return divider != nullptr ? ui::LayoutUtility::GetPreferredSize(divider, 1) : 0.0f;
    }
    // Borrows a view, fills it the way BindWindow does and returns it at the end. The two
    // sequences have to stay alike, or the height kept for the row would not match the view shown
    // in it.
    Message* view = storage ? storage->GetMessageInstance(*row.item) : nullptr;
    if (view == nullptr) return -1;
    PlayerProfileCache* cache = core != nullptr ? core->State().ProfileCache() : nullptr;
    view->Inject(commandHandler.get(), cache, settings);
    view->SetItem(row.item);
    view->SetIsPlayerMessage(row.own);
    view->SetIsGroupHead(row.head);
    view->UpdateViews();
    ui::RectTransform* rect = view->RectTransform();
    float height = 0;
    if (rect != nullptr) {
        if (width > 0 && std::fabs(rect->Width() - width) > 0.01f) rect->SetSizeWithCurrentAnchors(ui::Axis::Horizontal, width);
        ui::detail::LayOutTree(rect);
        height = ui::LayoutUtility::GetPreferredSize(rect, 1);
    }
    storage->ReturnMessage(view);
    return height;
}

// Rows stack upwards from 0, each followed by the spacing. Heights 100, 24 and 80 with a spacing
// of 5 give the bottoms 0, 105 and 134 and a rowsHeight of 219. The bottoms never decrease, which
// the binary searches in UpdateWindow need.
void FeedController::AppendRow(FeedRow row) {
    const auto* group = ContentLayout(feedScroll.Get());
    const float spacing = group != nullptr ? group->spacing : 0.0f;
    row.bottom = rowsHeight;
    rowsHeight += row.height + spacing;
    rows.push_back(std::move(row));
}

// Measures the rows from `first` again (a width change, a head that stopped being one, a moved
// divider) and places the rows after them.
void FeedController::RemeasureFrom(size_t first) {
    // `first` may equal rows.size(), when the erased divider was the last row; then only
    // rowsHeight is set. A row that gets no view keeps its place with height 0, so indexes stay
    // valid. The window is not rebound here, so a forced UpdateWindow has to follow.
    const auto* group = ContentLayout(feedScroll.Get());
    const float spacing = group != nullptr ? group->spacing : 0.0f;
    const float width = RowsWidth();
    float bottom = first == 0 ? 0.0f : rows[first - 1].bottom + rows[first - 1].height + spacing;
    for (size_t i = first; i < rows.size(); ++i) {
        rows[i].height = std::max(0.0f, MeasureRow(rows[i], width));
        rows[i].bottom = bottom;
        bottom += rows[i].height + spacing;
    }
    rowsHeight = bottom;
}

ui::RectTransform* FeedController::Spacer(engine::Ref<ui::LayoutElement>& spacer, const char* name) {
    if (!spacer) {
        ui::RectTransform* content = feedScroll ? feedScroll->Content() : nullptr;
        if (content == nullptr) return nullptr;
        auto* rect = ui::CreateRect(name, content, {0, 0});
        spacer = rect->GetGameObject()->AddComponent<ui::LayoutElement>();
        rect->GetGameObject()->SetActive(false);
    }
    return spacer->GetComponent<ui::RectTransform>();
}

// A spacer is made when first needed and switched off at height 0, since an active one would still
// add the layout's spacing.
void FeedController::SizeSpacer(engine::Ref<ui::LayoutElement>& spacer, const char* name, float height) {
    if (height <= 0 && !spacer) return;
    if (Spacer(spacer, name) == nullptr) return;
    const bool shown = height > 0;
    if (shown && spacer->preferredHeight != height) spacer->SetPreferredHeight(height);
    if (spacer->GetGameObject()->ActiveSelf() != shown) spacer->GetGameObject()->SetActive(shown);
}

// A null entry is either the divider or a row that got no view, and dividerRow tells which.
// Callers that move or drop rows have to call this while the indexes still match.
void FeedController::ReturnRowViews() {
    for (size_t j = 0; j < rowViews.size(); ++j) {
        if (rowViews[j]) {
            if (storage) storage->ReturnMessage(rowViews[j].Get());
        } else if (static_cast<std::ptrdiff_t>(firstRow + j) == dividerRow) {
            if (auto* divider = newMessagesDivider.Get()) divider->GetGameObject()->SetActive(false);
        }
    }
    rowViews.clear();
    showedMessages.clear();
    firstRow = endRow = 0;
}

// Gives the rows in [first, end) their views; the range must lie within `rows`. Going from [0, 16)
// to [10, 26), rows 10 to 15 keep their views, those of rows 0 to 9 go back to the pool, and rows
// 16 to 25 draw from it.
void FeedController::BindWindow(size_t first, size_t end) {
    ui::RectTransform* content = feedScroll ? feedScroll->Content() : nullptr;
    PlayerProfileCache* cache = core != nullptr ? core->State().ProfileCache() : nullptr;
    // Views of rows that stay keep their data; the others go back to the pool first, so the
    // entering rows reuse them.
    std::vector<engine::Ref<Message>> next(end - first);
    for (size_t j = 0; j < rowViews.size(); ++j) {
        const size_t row = firstRow + j;
        if (row >= first && row < end) {
            next[row - first] = rowViews[j];
        } else if (rowViews[j]) {
            if (storage) storage->ReturnMessage(rowViews[j].Get());
        } else if (static_cast<std::ptrdiff_t>(row) == dividerRow) {
            if (auto* divider = newMessagesDivider.Get()) divider->GetGameObject()->SetActive(false);
        }
    }
    const bool wasBound = !rowViews.empty();
    const size_t oldFirst = firstRow, oldEnd = wasBound ? firstRow + rowViews.size() : 0;
    for (size_t row = first; row < end; ++row) {
        const bool kept = wasBound && row >= oldFirst && row < oldEnd;
        if (kept) continue;
        const FeedRow& data = rows[row];
        if (!data.item) {
            if (auto* divider = newMessagesDivider.Get()) divider->GetGameObject()->SetActive(true);
            continue;
        }
        Message* view = storage ? storage->GetMessageInstance(*data.item) : nullptr;
        if (view == nullptr) continue;
        view->Inject(commandHandler.get(), cache, settings);
        view->SetItem(data.item);
        view->SetIsPlayerMessage(data.own);
        view->SetIsGroupHead(data.head);
        view->UpdateViews();
        engine::GameObject* object = view->GetGameObject();
        if (content != nullptr && object->Parent() != content->GetGameObject()) object->SetParent(content->GetGameObject(), false);
        // Activated only after it has been filled, so a reused view does not show its former item.
        object->SetActive(true);
        next[row - first] = engine::Ref<Message>(view);
    }
    rowViews.swap(next);
    firstRow = first;
    endRow = end;
    showedMessages.clear();
    for (const auto& view : rowViews)
        if (view) showedMessages.push_back(view);

    const auto* group = ContentLayout(feedScroll.Get());
    const float spacing = group != nullptr ? group->spacing : 0.0f;
    // A spacer takes the place of its rows and of the spacing after it.
    SizeSpacer(spacerBelow, "RowsBelow", first > 0 ? BottomOf(first) - spacing : 0.0f);
    // With heights 100, 24 and 80 and a spacing of 5, a window starting at row 2 gets a lower
    // spacer of 134 - 5 = 129, and the layout's own spacing brings row 2 back to 134. A window
    // ending at row 1 gets an upper spacer of 219 - 105 - 5 = 109, which is 24 + 5 + 80.
    SizeSpacer(spacerAbove, "RowsAbove", end < rows.size() ? rowsHeight - BottomOf(end) - spacing : 0.0f);
    // Sibling order is the feed's, oldest at the top: spacer, views (and the divider), spacer.
    if (content == nullptr) return;
    if (spacerAbove) spacerAbove->GetGameObject()->SetAsLastSibling();
    // Each call moves an object behind all its siblings, so going from the oldest row down to
    // `first` leaves the newest last. The test comes before the decrement, which lets the unsigned
    // index stop at 0.
    for (size_t row = end; row-- > first;) {
        if (const auto& view = rowViews[row - first]) view->GetGameObject()->SetAsLastSibling();
        else if (static_cast<std::ptrdiff_t>(row) == dividerRow && newMessagesDivider)
            newMessagesDivider->GetGameObject()->SetAsLastSibling();
    }
    if (spacerBelow) spacerBelow->GetGameObject()->SetAsLastSibling();
}

// While scrolling, with `force` false, nothing is rebound as long as the bound window covers the
// rows on screen. Callers that changed the rows have to force it, as the indexes alone would not
// show the change.
void FeedController::UpdateWindow(bool force) {
    if (rows.empty()) {
        ReturnRowViews();
        SizeSpacer(spacerAbove, "RowsAbove", 0);
        SizeSpacer(spacerBelow, "RowsBelow", 0);
        return;
    }
    ui::ScrollRect* view = feedScroll.Get();
    ui::RectTransform* content = view != nullptr ? view->Content() : nullptr;
    ui::RectTransform* viewport = view != nullptr ? view->Viewport() : nullptr;
    const float width = RowsWidth();
    if (width > 0 && std::fabs(width - measuredWidth) > 0.5f) {
        // Wrapped texts change their height with the width.
        RemeasureFrom(0);
        measuredWidth = width;
        force = true;
    }
    const auto* group = ContentLayout(view);
    const float padding = group != nullptr ? static_cast<float>(group->padding.bottom) : 0.0f;
    // The content grows upwards from the viewport's bottom: scrolling to older rows moves it down.
    const float seenBottom = (content != nullptr ? -content->AnchoredPosition().y : 0.0f) - padding;
    // With the content at y = -500 and a bottom padding of 10, seenBottom is 490, and a viewport
    // of 1200 puts seenTop at 1690. Rows of 100 without spacing then give row 4, spanning 400 to
    // 500, as the first seen and row 17 as the end.
    const float height = viewport != nullptr ? viewport->Height() : 0.0f;
    const float seenTop = seenBottom + height;
    const size_t n = rows.size();
    // The first row whose top is above `at`, and the first row whose bottom is above `at`.
    auto rowEndingAbove = [&](float at) {
        return static_cast<size_t>(std::partition_point(rows.begin(), rows.end(),
                                                        [at](const FeedRow& r) { return r.bottom + r.height <= at; }) -
                                   rows.begin());
    };
    auto rowStartingAbove = [&](float at) {
        return static_cast<size_t>(
            std::partition_point(rows.begin(), rows.end(), [at](const FeedRow& r) { return r.bottom < at; }) - rows.begin());
    };
    // Clamped to the last row, since a position beyond the rows finds none; seenEnd is at least
    // one further, so the range is never empty.
    const size_t seenFirst = std::min(rowEndingAbove(seenBottom), n - 1);
    const size_t seenEnd = std::max(seenFirst + 1, rowStartingAbove(seenTop));
    const bool covered = !rowViews.empty() && seenFirst >= firstRow && seenEnd <= endRow;
    if (!force && covered) return;
    // One viewport either way beyond the rows on screen.
    size_t first = std::min(rowEndingAbove(seenBottom - height), seenFirst);
    size_t end = std::max(rowStartingAbove(seenTop + height), seenEnd);
    // Short windows grow at both ends by turns until they hold 16 rows or all there are. From [3,
    // 8) of 40 rows it goes to [2, 9), [1, 10) and [0, 11), and then at the far end alone to [0,
    // 16).
    while (end - first < std::min(kMinFeedViews, n)) {
        if (end < n) ++end;
        if (end - first < kMinFeedViews && first > 0) --first;
    }
    BindWindow(first, end);
}

void FeedController::ShowFeed() {
    if (auto* cap = emptyFeedCap.Get()) cap->SetActive(false);
    if (auto* container = feedContainer.Get()) container->SetActive(true);
    SetActiveScroll(feedScroll.Get());
    // The window already holds its views by now, so this destroys only those left idle after
    // measuring and rebinding.
    if (storage) storage->ClearCache();
}

void FeedController::ShowPlaceholder() {
    if (auto* cap = emptyFeedCap.Get()) cap->SetActive(true);
    if (auto* container = feedContainer.Get()) container->SetActive(false);
    SetActiveScroll(emptyFeedScroll.Get());
}

void FeedController::FinishLoading() {
    if (auto* overlay = loader.Get()) overlay->Hide(this);
    onPageLoading = false;
    if (auto* pull = pullToRefresh.Get())
        if (pull->State() == PullToRefresh::RefreshState::OnRefresh) pull->FinishRefresh();
}

// `page` stays as it was, so after a failed next page in a validated state a later scroll asks for
// the same page again. Without a validated state the landing panel checks it instead of a warning
// being shown.
void FeedController::OnLoadFeedFailed(int64_t code, const std::string& message) {
    if (disposed) return;
    if (core != nullptr && core->State().Validated()) {
        if (notifications != nullptr) {
            notifications->ShowNotification(
                Notification(NotificationType::Warning, ClansLocalization::Get("CLANS_NOTIF_ERROR_LOAD_FEED", Modificator::DontModify)));
        }
        engine::LogInfo(fmt::format("OnLoadFeedFailed: {}; {}", code, message));
        onPageLoading = false;
    } else if (auto* panel = landing.Get()) {
        panel->CheckStateForValidity();
    }
    if (auto* overlay = loader.Get()) overlay->Hide(this);
    if (auto* pull = pullToRefresh.Get())
        if (pull->State() == PullToRefresh::RefreshState::OnRefresh) pull->FinishRefresh();
    // A reload that hid the feed shows again what it hid, so the chat is never left blank.
    const bool capShown = emptyFeedCap && emptyFeedCap->ActiveSelf();
    const bool feedShown = feedContainer && feedContainer->ActiveSelf();
    if (!capShown && !feedShown) {
        // Views still bound from the earlier load come back as they were; without any, the
        // placeholder takes over, and its scroll can be pulled to try again.
        if (!showedMessages.empty()) {
            if (auto* container = feedContainer.Get()) container->SetActive(true);
            SetActiveScroll(feedScroll.Get());
        } else {
            ShowPlaceholder();
        }
    }
}

void FeedController::OnScroll(engine::Vector2 position) {
    UpdateWindow(false);
    ui::ScrollRect* active = activeScroll.Get();
    if (active == nullptr) return;
    const bool refreshing = pullToRefresh && pullToRefresh->State() == PullToRefresh::RefreshState::OnRefresh;
    // Position 1 is the top, where the oldest rows are, so a value above the threshold means that
    // the loaded rows are running out. The flags hold the request back during a refresh, after the
    // last page and while another page is loading.
    if (!refreshing && !pagesEnded && !onPageLoading && static_cast<double>(position.y) > loadNextPagePosition)
        LoadFeed(page + 1, false, false, false);
    if (auto* content = active->Content()) onFeedScrolled.Invoke(content->AnchoredPosition().y);
}

void FeedController::ScrollFeedToBottom() {
    ui::ScrollRect* active = activeScroll.Get();
    if (active == nullptr) return;
    // Momentum or an earlier tween would work against the new one. The tween is bound to the
    // content, which is where this method and OnDestroy look when they cancel.
    active->StopMovement();
    if (auto* content = active->Content()) tween::CancelAll(content->GetGameObject());
    tween::NormalizedPosition(active, {0, 0}, 0.3f)
        .SetEase(tween::Ease::InOutQuad)
        .BindTo(active->Content() != nullptr ? active->Content()->GetGameObject() : GetGameObject());
}

// Whitespace alone counts as no message, and the input is told that sending failed. isspace needs
// unsigned values, hence the parameter type: a plain char from UTF-8 text may be negative.
void FeedController::SendMessageRequest(const std::string& message) {
    ChatingControl* input = chatingControl.Get();
    const bool blank = std::all_of(message.begin(), message.end(), [](unsigned char c) { return std::isspace(c) != 0; });
    if (message.empty() || blank) {
        if (input != nullptr) input->MessageSendingFailed();
        return;
    }
    if (core == nullptr) return;
    const engine::Ref<FeedController> self(this);
    core->SendMessage(
        message,
        engine::Guarded(self,
                        [this](NetworkSuccessAnswer answer) {
                            if (disposed) return;
                            ChatingControl* control = chatingControl.Get();
                            // An answer can arrive and still refuse the message, so failure is
                            // handled here as well as in the error callback. On success the feed
                            // reloads from page 1 without being hidden.
                            if (answer.success) {
                                ReloadFeed(false, true, true);
                                if (control != nullptr) control->MessageSendingSuccess();
                                return;
                            }
                            if (control != nullptr) control->MessageSendingFailed();
                            if (notifications != nullptr) {
                                notifications->ShowNotification(Notification(
                                    NotificationType::Warning,
                                    ClansLocalization::Get("CLANS_NOTIF_ERROR_SEND_MESSAGE", Modificator::DontModify)));
                            }
                        }),
        engine::Guarded(self, [this](int64_t code, const std::string& text) {
            if (disposed) return;
            if (core != nullptr && !core->State().Validated()) {
                if (auto* panel = landing.Get()) panel->CheckStateForValidity();
                return;
            }
            if (notifications != nullptr) {
                notifications->ShowNotification(Notification(
                    NotificationType::Warning, ClansLocalization::Get("CLANS_NOTIF_ERROR_SEND_MESSAGE", Modificator::DontModify)));
            }
            engine::LogInfo(fmt::format("Send Message Fail: {}; {}", code, text));
            if (auto* control = chatingControl.Get()) control->MessageSendingFailed();
        }));
}

// Uses only a profile that is already cached; without a cache the input gets the id and a null
// profile.
void FeedController::AnswerToPlayer(const std::string& playerId) {
    PlayerProfileCache* cache = core != nullptr ? core->State().ProfileCache() : nullptr;
    IPlayerProfile* profile = cache != nullptr ? cache->GetCachedPlayer(playerId) : nullptr;
    if (auto* input = chatingControl.Get()) input->AnswerToPlayer(playerId, profile);
}

}  // namespace Clans::UI
