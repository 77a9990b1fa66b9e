/*
 * Shows the donations a player has received and plays the animation of taking them. The page
 * validates with the server, then has the donors' profiles loaded, then fills the list; a failure
 * in either step does not stop the next one. While the list is shown, Update refreshes the
 * countdowns. Take makes the adapter send the donations to the game, scroll to the top and animate
 * each row: accepted rows slide out, the others stay and turn locked. When no row is moving or
 * locking any more, the adapter's callback slides the button panel away and closes the page.
 */
#include "clans/fragments/resources/ResourceTakeFragment.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "clans/core/config/ClansLocalization.h"
#include "clans/core/model/PlayerProfiles.h"
#include "clans/core/model/ValidateHelper.h"
#include "clans/core/resourceshare/Warehouse.h"
#include "clans/widgets/CommonViews.h"
#include "clans/widgets/ScreenHelpers.h"
#include "foundation/core/ColorUtils.h"
#include "foundation/core/DateUtils.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/tween/Tween.h"

namespace Clans::UI {

using Korvel::UI::Additional::VerticalInfiniteController;

namespace {

// One out-of-line writer of the rows' texts: GCC 12 at -O3 reports a false maybe-uninitialized
// in an inlined Text::SetText here.
[[gnu::noinline]] void PutText(ui::Text* text, const std::string& value) { text->SetText(value); }

// Adds without signed overflow, which is undefined in C++, and stops at the type's limits instead.
// The tests subtract b on the side where that cannot overflow. For a = max - 5 and b = 10, a is
// greater than max - 10, so the result is max.
int64_t SaturatingAdd(int64_t a, int64_t b) {
    if (b > 0 && a > std::numeric_limits<int64_t>::max() - b) return std::numeric_limits<int64_t>::max();
    if (b < 0 && a < std::numeric_limits<int64_t>::min() - b) return std::numeric_limits<int64_t>::min();
    return a + b;
}

}  // namespace

// ---- ResourceTakeItem ----

ui::RectTransform* ResourceTakeItem::RectTransform() {
    // Looked up on first use and then cached. An empty or dead Ref triggers a new lookup, and the
    // result can still be null, so callers check it.
    if (!rectTransform) rectTransform = GetComponent<ui::RectTransform>();
    return rectTransform.Get();
}

void ResourceTakeItem::Inject(std::shared_ptr<const PredefinedIconsContainer> icons, PlayerProfileCache* cache,
                              const WarehouseConfig* warehouseConfig, IGameAdapter* gameAdapter) {
    playerIcons = std::move(icons);
    profileCache = cache;
    config = warehouseConfig;
    game = gameAdapter;
    // BindItem reads this flag to inject a row object only once. A recycled row keeps its
    // dependencies and gets only new data.
    initialized = true;
}

void ResourceTakeItem::SetData(int rowIndex, std::shared_ptr<IncomingDonation> value, const GameResource* resource,
                               int64_t actualTime) {
    if (disposed) return;
    index = rowIndex;
    donation = std::move(value);
    // A row without a donation is hidden, and the empty donation makes UpdateTimer and OnProfile
    // leave it alone.
    if (!donation) {
        GetGameObject()->SetActive(false);
        return;
    }
    // A temporary name made from the id fills the row until the profile arrives. OnProfile
    // replaces it, and if no profile comes, it stays.
    if (auto* name = nicknameText.Get()) PutText(name, ValidateHelper::PlayerIdToTempNick(donation->playerId));
    if (auto* amount = amountText.Get()) {
        std::string text = "+";
        if (game != nullptr) text += game->AmountToPrettyString(donation->value);
        PutText(amount, std::move(text));
    }
    if (auto* image = resourceImage.Get()) {
        if (resource != nullptr) image->SetSprite(WidgetTemplates::CoreSprite(resource->icon));
        image->SetEnabled(resource != nullptr);
    }
    // The seconds left are not negative for a donation that is still shown, so -1 matches no real
    // value and forces UpdateTimer to write the text for the new donation.
    shownSeconds = -1;
    UpdateTimer(actualTime);
    if (profileCache != nullptr) {
        profileCache->GetPlayerAsync(donation->playerId,
                                     engine::Guarded(engine::Ref<ResourceTakeItem>(this),
                                                     [this](IPlayerProfile* profile) { OnProfile(profile); }),
                                     nullptr);
    }
    GetGameObject()->SetActive(true);
}

void ResourceTakeItem::OnProfile(IPlayerProfile* profile) {
    // A row reused for another donor keeps the new donor's name.
    if (disposed || profile == nullptr || !donation || profile->Id() != donation->playerId) return;
    // A profile with an empty nickname falls back to the same temporary name SetData used, so the
    // row does not go blank.
    if (auto* name = nicknameText.Get()) {
        std::string nickname = profile->Nickname();
        if (nickname.empty()) nickname = ValidateHelper::PlayerIdToTempNick(donation->playerId);
        PutText(name, std::move(nickname));
    }
    if (auto* icon = playerIcon.Get()) icon->SetIcon(profile->Icon(), playerIcons.get());
}

// Shows how long the donation has left and hides the row once its age exceeds the forget time.
// With grabTime 1000, a forget time of 3600 and the clock at 1600, the age is 600 and 3000 seconds
// are left. At 4600 the row still shows 0; at 4601 it is hidden.
void ResourceTakeItem::UpdateTimer(int64_t actualTime) {
    if (disposed || !donation) return;
    const int64_t forget = config != nullptr ? config->incomeDonationForgetTime : 0;
    if (forget <= 0) {
        // Nothing is forgotten by age: no time runs out.
        static const std::string kNoTime;
        // shownSeconds doubles as a marker here: 0 means the text has already been cleared, so
        // later ticks do not write it again.
        if (shownSeconds != 0 && timerText) PutText(timerText.Get(), kNoTime);
        shownSeconds = 0;
        return;
    }
    const int64_t age = SaturatingAdd(actualTime, -donation->grabTime);
    if (age > forget) {
        if (GetGameObject()->ActiveSelf()) GetGameObject()->SetActive(false);
        return;
    }
    const int64_t left = SaturatingAdd(SaturatingAdd(donation->grabTime, forget), -actualTime);
    if (left == shownSeconds) return;  // the text changes once a second
    shownSeconds = left;
    if (auto* text = timerText.Get()) PutText(text, DateUtils::SecondsToHHMMSS(left));
}

// Cross-fades from the normal look to the locked one. If a canvas is missing or the row is
// disposed, the end state is set at once and onComplete still runs, because the adapter counts on
// that call to finish the take.
void ResourceTakeItem::Lock(Block<> onComplete) {
    auto* normal = defaultCanvas.Get();
    auto* locked = lockedCanvas.Get();
    if (disposed || normal == nullptr || locked == nullptr) {
        if (normal != nullptr) normal->alpha = 0;
        if (locked != nullptr) locked->alpha = 1;
        DelegateUtils::SafeInvoke(onComplete);
        return;
    }
    tween::FadeAlpha(normal, 0, lockTime).BindTo(normal->GetGameObject());
    tween::FadeAlpha(locked, 1, lockTime).BindTo(locked->GetGameObject()).OnComplete([onComplete] {
        DelegateUtils::SafeInvoke(onComplete);
    });
}

void ResourceTakeItem::OnDestroy() {
    // Set first, so that a late profile or timer call finds the row closed. The fades are bound to
    // the canvases' own objects, so tweens have to be cancelled there as well as on the row.
    disposed = true;
    tween::CancelAll(GetGameObject());
    if (auto* normal = defaultCanvas.Get()) tween::CancelAll(normal->GetGameObject());
    if (auto* locked = lockedCanvas.Get()) tween::CancelAll(locked->GetGameObject());
}

// ---- ResourceTakeInfiniteAdapter ----

ResourceTakeInfiniteAdapter::ResourceTakeInfiniteAdapter(Warehouse* store,
                                                         std::shared_ptr<const PredefinedIconsContainer> icons,
                                                         PlayerProfileCache* cache, IGameAdapter* gameAdapter,
                                                         ActualTimeSource clock, ui::CanvasGroup* group)
    : warehouse(store),
      playerIcons(std::move(icons)),
      profileCache(cache),
      game(gameAdapter),
      chronometer(std::move(clock)),
      canvasGroup(group) {
    if (warehouse != nullptr) {
        // The adapter keeps its own list of shared pointers. Rows can therefore still show their
        // donations after the warehouse has dropped them from its state.
        for (const auto& donation : warehouse->State().IncomingDonations()) donations.push_back(donation);
    }
    // The divider search below needs the donations in order of grab time. The stable sort keeps
    // the warehouse's order for equal times.
    std::stable_sort(donations.begin(), donations.end(), [](const auto& x, const auto& y) {
        return IncomingDonation::GrabTimeCompare(x.get(), y.get()) < 0;
    });
    const int64_t oldTime = warehouse != nullptr ? warehouse->State().Config().incomeDonationOldTime : 0;
    // Donations grabbed at or after the threshold count as new. With the clock at 1000 and an old
    // time of 100 the threshold is 900, so grab times 500, 800 and 950 put the divider at index 2.
    // If the first donation is already new, or none is, there is no divider.
    const int64_t threshold = SaturatingAdd(Now(), -oldTime);
    for (size_t i = 0; i < donations.size(); ++i) {
        if (donations[i] && donations[i]->grabTime >= threshold) {
            // Only old donations followed by new ones get a divider.
            if (i > 0) newMessageIndex = static_cast<int>(i);
            break;
        }
    }
}

VerticalInfiniteController* ResourceTakeInfiniteAdapter::List() const {
    // Null when no controller is set or it is of another type, so each caller checks the result.
    return dynamic_cast<VerticalInfiniteController*>(Controller());
}

ui::RectTransform* ResourceTakeInfiniteAdapter::Content() const {
    auto* list = List();
    return list != nullptr && list->Scroll() != nullptr ? list->Scroll()->Content() : nullptr;
}

bool ResourceTakeInfiniteAdapter::IsValidIndex(int index) {
    if (index < 0 || donations.empty()) return false;
    const int count = static_cast<int>(donations.size());
    // The divider takes up one extra row. With 3 donations, indexes 0 to 3 are valid when there is
    // a divider and 0 to 2 when there is none.
    return newMessageIndex >= 1 ? index <= count : index < count;
}

engine::GameObject* ResourceTakeInfiniteAdapter::InstantiatePrefab(engine::GameObject* prefab) {
    return prefab != nullptr ? engine::Instantiate(prefab, nullptr) : nullptr;
}

void ResourceTakeInfiniteAdapter::SetupParent(ui::RectTransform* item, ui::RectTransform* parent) {
    if (item == nullptr || parent == nullptr) return;
    if (item->GetGameObject()->Parent() != parent->GetGameObject()) item->GetGameObject()->SetParent(parent->GetGameObject(), false);
}

void ResourceTakeInfiniteAdapter::BindItem(engine::GameObject* item, int index, int type) {
    if (item == nullptr) return;
    item->SetActive(true);
    if (type == typeNewMessage) {
        newMessage = item;
        return;
    }
    auto* row = item->GetComponent<ResourceTakeItem>();
    if (row == nullptr) return;
    if (!row->Initialized()) {
        // The row keeps a pointer into the warehouse's config, so the warehouse must outlive the
        // rows.
        row->Inject(playerIcons, profileCache, warehouse != nullptr ? &warehouse->State().Config() : nullptr, game);
    }
    // Rows after the divider are shifted by one. With the divider at 2, row 1 shows donation 1 and
    // row 3 shows donation 2.
    const int at = newMessageIndex >= 1 && index > newMessageIndex ? index - 1 : index;
    std::shared_ptr<IncomingDonation> donation =
        at >= 0 && static_cast<size_t>(at) < donations.size() ? donations[static_cast<size_t>(at)] : nullptr;
    const GameResource* resource =
        donation && warehouse != nullptr ? warehouse->GetResourceWithTypeById(donation->resourceType, donation->resourceId)
                                         : nullptr;
    row->SetData(index, donation, resource, Now());
    // A recycled row object is listed once, at its newest place.
    std::erase_if(items, [row](const engine::Ref<ResourceTakeItem>& r) { return !r || r.Get() == row; });
    items.emplace_back(row);
    // Rows bound during a take are also put aside here, because ItemDone has to place and animate
    // them itself.
    if (onTaking) {
        ++boundDuringTake;
        pendingRows.emplace_back(row);
    }
}

void ResourceTakeInfiniteAdapter::UnbindItem(engine::GameObject* item, int, int type) {
    if (item == nullptr) return;
    item->SetActive(false);  // a pooled row is not drawn
    // During a take only the hiding happens. The items list and the divider are left as they are,
    // since AnimateItems and ItemDone work from them.
    if (onTaking) return;
    if (type == typeNewMessage) {
        newMessage = nullptr;
        return;
    }
    auto* row = item->GetComponent<ResourceTakeItem>();
    std::erase_if(items, [row](const engine::Ref<ResourceTakeItem>& r) { return !r || r.Get() == row; });
}

// Asks the cache for the donors' profiles before the list is shown. onDone runs after success and
// failure alike, so missing profiles do not hold up the page. A donor with two donations is listed
// twice in ids.
void ResourceTakeInfiniteAdapter::Validate(Block<> onDone) {
    if (profileCache == nullptr) {
        DelegateUtils::SafeInvoke(onDone);
        return;
    }
    std::vector<std::string> ids;
    for (const auto& donation : donations)
        if (donation) ids.push_back(donation->playerId);
    profileCache->LoadPlayersAsync(ids, onDone, [onDone](int64_t, const std::string&) { DelegateUtils::SafeInvoke(onDone); });
}

void ResourceTakeInfiniteAdapter::Tick() {
    if (disposed) return;
    // One clock reading serves all rows, so their countdowns change together.
    const int64_t now = Now();
    for (const auto& row : items)
        if (auto* alive = row.Get()) alive->UpdateTimer(now);
}

float ResourceTakeInfiniteAdapter::ScrollToTopTime(float contentY) {
    // Time is distance over speed, up to a cap. If the speed were 1000 and the cap 0.5, an offset
    // of 300 would take 0.3 and one of 2000 would take 0.5.
    return std::min(std::fabs(contentY) / scrollSpeed, scrollMaxMoveTime);
}

void ResourceTakeInfiniteAdapter::TakeResources(Block<> done) {
    std::erase_if(items, [](const engine::Ref<ResourceTakeItem>& r) { return !r; });
    // With no live rows nothing is sent and done runs at once. A second call after the take has
    // started is ignored, and its done is not called.
    if (items.empty() || takeStarted) {
        if (!takeStarted) DelegateUtils::SafeInvoke(done);
        return;
    }
    takeStarted = true;
    onComplete = std::move(done);
    auto* list = List();
    if (list != nullptr && list->Scroll() != nullptr) list->Scroll()->SetEnabled(true);
    if (auto* group = canvasGroup.Get()) group->blocksRaycasts = false;
    // This must come before the animation: AnimateItem takes a donation as accepted when the
    // warehouse no longer has it.
    if (warehouse != nullptr) warehouse->SendAllIncomingDonationsToGame();

    ui::RectTransform* content = Content();
    // The tween may outlive the adapter, so it holds only a weak pointer. That works only while
    // the adapter is owned by a shared_ptr, as the page's Inject arranges.
    std::weak_ptr<ResourceTakeInfiniteAdapter> weak = weak_from_this();
    if (content == nullptr) {
        AnimateItems();
        return;
    }
    tween::MoveAnchoredY(content, 0, ScrollToTopTime(content->AnchoredPosition().y))
        .SetEase(tween::Ease::OutQuad)
        .BindTo(content->GetGameObject())
        .OnComplete([weak] {
            if (auto self = weak.lock()) self->AnimateItems();
        });
}

void ResourceTakeInfiniteAdapter::AnimateItems() {
    if (onTaking || disposed) return;
    // From here on BindItem collects new rows for ItemDone and UnbindItem stops removing rows from
    // items.
    onTaking = true;
    if (auto* divider = newMessage.Get()) {
        if (auto* group = divider->GetComponent<ui::CanvasGroup>()) {
            tween::FadeAlpha(group, 0, dividerFadeTime).BindTo(divider);
        } else {
            divider->SetActive(false);
        }
    }
    // Rows without a RectTransform have to go first, because the sort below dereferences it. The
    // highest row comes first, since each row's target depends on the rows above it.
    std::erase_if(items, [](const engine::Ref<ResourceTakeItem>& r) { return !r || r->RectTransform() == nullptr; });
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return a->RectTransform()->AnchoredPosition().y > b->RectTransform()->AnchoredPosition().y;
    });
    if (items.empty()) {
        CheckComplete();
        return;
    }
    currentTakePosition = items.front()->RectTransform()->AnchoredPosition().y;
    restX = items.front()->RectTransform()->AnchoredPosition().x;
    // The loop runs over a copy, so a change to items during the animation cannot invalidate it.
    const auto rows = items;
    for (const auto& row : rows)
        if (auto* alive = row.Get()) AnimateItem(alive);
}

// Moves a row up to the first free place, then slides it out if accepted or locks it there if not.
// Take rows of height 100 at 0, -100 and -200, where only the second is refused. The first slides
// out and leaves its place free, the second moves up to 0 and stays, and the third moves to -100
// before sliding out.
void ResourceTakeInfiniteAdapter::AnimateItem(ResourceTakeItem* row) {
    ui::RectTransform* rect = row->RectTransform();
    if (rect == nullptr) return;
    // A row already at or above its target would give a zero or negative time, so the time is kept
    // at 0 or more.
    const float time = std::max(0.0f, (currentTakePosition - rect->AnchoredPosition().y) / moveItemYSpeed);
    engine::GameObject* object = row->GetGameObject();
    tween::MoveAnchoredY(rect, currentTakePosition, time).BindTo(object);
    const auto& donation = row->Donation();
    const bool accepted = donation && warehouse != nullptr && !warehouse->HasIncomingDonation(donation.get());
    // Counted before any tween starts; ItemDone takes it off again. CheckComplete holds back the
    // end of the take while this is above zero.
    ++movingCount;
    std::weak_ptr<ResourceTakeInfiniteAdapter> weak = weak_from_this();
    const engine::Ref<ResourceTakeItem> target(row);
    if (accepted) {
        // The delay equals the time of the upward move, so the row slides sideways only after it
        // has reached its place.
        tween::MoveAnchoredX(rect, slideOutX, slideOutTime)
            .SetDelay(time)
            .SetEase(tween::Ease::InQuad)
            .BindTo(object)
            .OnComplete([weak, target] {
                if (auto self = weak.lock()) self->ItemDone(target.Get(), true);
            });
        return;
    }
    // The next row stops under this one.
    currentTakePosition -= rect->Height();
    tween::DelayedCall(object, time, [weak, target] {
        auto self = weak.lock();
        auto* alive = target.Get();
        if (!self || self->disposed || alive == nullptr) return;
        // Must be raised before Lock, which can call back at once when a canvas is missing;
        // ItemDone would otherwise lower the count first.
        ++self->lockedItemsCount;
        alive->Lock([weak, target] {
            if (auto again = weak.lock()) again->ItemDone(target.Get(), false);
        });
    });
}

void ResourceTakeInfiniteAdapter::ItemDone(ResourceTakeItem* row, bool accepted) {
    if (disposed) return;
    --movingCount;
    if (!accepted) --lockedItemsCount;
    // Rows below the bound ones come in as earlier ones finish.
    const int before = boundDuringTake;
    // The last live row has to be found before ForceAddNext, because rows bound by that call are
    // appended to items and would be taken for it.
    ResourceTakeItem* previousLast = nullptr;
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if ((previousLast = it->Get()) != nullptr) break;
    pendingRows.clear();
    if (auto* list = List()) list->ForceAddNext();
    const bool added = boundDuringTake > before;
    const auto fresh = pendingRows;
    pendingRows.clear();
    for (const auto& entry : fresh) {
        ResourceTakeItem* fresher = entry.Get();
        ui::RectTransform* rect = fresher != nullptr ? fresher->RectTransform() : nullptr;
        if (rect == nullptr) continue;
        ui::RectTransform* above = previousLast != nullptr && previousLast != fresher ? previousLast->RectTransform() : nullptr;
        // Places the new row directly below the last one: under a row at -300 with height 100 it
        // goes to -400. The x is reset because a recycled row may still stand where it slid out.
        if (above != nullptr) rect->SetAnchoredPosition({restX, above->AnchoredPosition().y - above->Height()});
        else rect->SetAnchoredPosition({restX, rect->AnchoredPosition().y});
        previousLast = fresher;
        AnimateItem(fresher);
    }
    // Only accepted rows go back to the list. Refused ones stay visible in their locked look.
    if (accepted && row != nullptr) {
        if (auto* list = List()) list->ForceReturnItem(row->RectTransform(), row->Index());
    }
    // If rows were added, their own animations lead back here later, so the take is not finished
    // yet.
    if (!added) CheckComplete();
}

void ResourceTakeInfiniteAdapter::CheckComplete() {
    if (disposed || movingCount > 0 || lockedItemsCount > 0 || !onComplete) return;
    // The callback is moved out and cleared before it runs, so it fires only once even if it leads
    // back into this method.
    Block<> done = std::move(onComplete);
    onComplete = nullptr;
    DelegateUtils::SafeInvoke(done);
}

void ResourceTakeInfiniteAdapter::Dispose() {
    if (disposed) return;
    // Once set, ItemDone and CheckComplete return early, so a take that is cut short no longer
    // calls its done. The rows cancel their own tweens in OnDestroy.
    disposed = true;
    if (auto* content = Content()) tween::CancelAll(content->GetGameObject());
    if (auto* divider = newMessage.Get()) tween::CancelAll(divider);
}

// ---- ResourceTakeFragment ----

ResourceTakeFragment::ResourceTakeFragment()
    : loaderColor(ColorUtils::FromHex(0xC54343FFu)), loaderTextColor(ColorUtils::FromHex(0xFFFFFFFFu)) {}

void ResourceTakeFragment::Inject(Warehouse* store, PlayerProfileCache* profileCache,
                                  std::shared_ptr<const PredefinedIconsContainer> playerIcons, IGameAdapter* game,
                                  ActualTimeSource chronometer) {
    warehouse = store;
    // The adapter copies the donation list in its constructor, so the rows reflect the warehouse
    // at this moment. The canvas group is read here too, so the template's fields must be set
    // before Inject.
    adapter = std::make_shared<ResourceTakeInfiniteAdapter>(store, std::move(playerIcons), profileCache, game,
                                                           std::move(chronometer), scrollCanvasGroup.Get());
}

void ResourceTakeFragment::OnPageStart() {
    Fragment::OnPageStart();
    ShowLoader(ClansLocalization::Get("CLANS_RESOURCES_TAKE_TITLE", Modificator::ToUpper), loaderColor, loaderTextColor);
    const engine::Ref<ResourceTakeFragment> self(this);
    if (warehouse != nullptr) {
        warehouse->ValidateWithServer(engine::Guarded(self, [this] { ValidationFinished(); }),
                                      engine::Guarded(self, [this](int64_t code, const std::string& message) {
                                          // A failed validation is only logged. The page goes on
                                          // with the donations the adapter already has.
                                          engine::LogInfo(fmt::format("OnValidateFailed: {}; {}", code, message));
                                          ValidationFinished();
                                      }));
    } else {
        ValidationFinished();
    }
    if (auto* take = takeActiveButton.Get()) take->onClick.AddListener(engine::Guarded(self, [this] { Take(); }));
    if (auto* inactive = takeInactiveButton.Get()) inactive->GetGameObject()->SetActive(false);
}

// Second step of the start: loads the profiles, or skips straight to the list when there is no
// adapter. The page may have been closed while the server answered, hence the Disposed check here
// and in ProfilesLoaded.
void ResourceTakeFragment::ValidationFinished() {
    if (Disposed()) return;
    const engine::Ref<ResourceTakeFragment> self(this);
    if (!adapter) {
        ProfilesLoaded();
        return;
    }
    adapter->Validate(engine::Guarded(self, [this] { ProfilesLoaded(); }));
}

void ResourceTakeFragment::ProfilesLoaded() {
    if (Disposed()) return;
    HideLoader();
    StartRoutine(FillList());
}

engine::Routine ResourceTakeFragment::FillList() {
    co_await engine::WaitForFixedUpdate();
    if (auto* list = infiniteController.Get(); list != nullptr && adapter) {
        list->SetAdapter(adapter);
        list->Initiate(0);
    }
    // Set after the list has been started, so Update does not tick the adapter before that.
    listing = true;
}

void ResourceTakeFragment::Update() {
    if (listing && adapter) adapter->Tick();
}

void ResourceTakeFragment::Take() {
    if (closing) return;
    // The inactive button takes the place of the active one, which is also made non-interactable,
    // so the take cannot be started twice by tapping.
    if (auto* inactive = takeInactiveButton.Get()) inactive->GetGameObject()->SetActive(true);
    if (auto* active = takeActiveButton.Get()) {
        active->SetInteractable(false);
        active->GetGameObject()->SetActive(false);
    }
    const engine::Ref<ResourceTakeFragment> self(this);
    if (!adapter) {
        StartClosing();
        return;
    }
    adapter->TakeResources(engine::Guarded(self, [this] { StartClosing(); }));
}

void ResourceTakeFragment::StartClosing() {
    if (Disposed() || closing) return;
    // Marks the closing as begun, so a further call to Take or StartClosing does nothing.
    closing = true;
    auto* panel = takeContainer.Get();
    if (panel == nullptr) {
        CloseRequest();
        return;
    }
    // Slides the panel to minus its own height, so one 200 high ends at -200. The closing delay
    // below starts at the same moment as the slide, not after it.
    tween::MoveAnchoredY(panel, -panel->Height(), panelSlideTime).SetEase(tween::Ease::InQuad).BindTo(panel->GetGameObject());
    const engine::Ref<ResourceTakeFragment> self(this);
    tween::DelayedCall(panel->GetGameObject(), closeDelay, engine::Guarded(self, [this] {
        if (!Disposed()) CloseRequest();
    }));
}

void ResourceTakeFragment::OnPageDestroy() {
    Fragment::OnPageDestroy();
    // The delayed close is tied to the panel's object as well, so this cancels it together with
    // the slide.
    if (auto* panel = takeContainer.Get()) tween::CancelAll(panel->GetGameObject());
    if (adapter) adapter->Dispose();
}

}  // namespace Clans::UI
