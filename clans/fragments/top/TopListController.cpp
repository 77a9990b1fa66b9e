/*
 * Shows the tops and search results as one long list while keeping views just for the rows near
 * the screen. Loaded pages are appended to a plain row array; a window of reused cells is bound to
 * part of it, and two spacers stand in for the rows above and below. Scrolling moves the window
 * and, at the end, shows the loader, whose show event asks for the next page. The current top,
 * page and search tell fresh answers from stale ones, and onLoad keeps page loads from
 * overlapping. Reloads pass that lock, so an answer must be checked before it touches the list.
 */
#include "clans/fragments/top/TopListController.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "clans/core/ClanCore.h"
#include "clans/core/model/ValidateHelper.h"
#include "clans/fragments/top/ClanTopFragment.h"
#include "clans/fragments/top/SearchingController.h"
#include "foundation/core/InvariantNumber.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Routine.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UiFactory.h"

namespace Clans::UI {

// ---- row

void ClanCellController::Inject(TopListController* list, std::shared_ptr<const PredefinedIconsContainer> icons,
                                const SpritePack* scorePack) {
    // Runs once, when BindWindow creates the view; moving the view to another row needs SetData
    // alone.
    listController = list;
    clanIcons = std::move(icons);
    if (auto* view = scoreImage.Get()) view->SetSpritePack(scorePack);
}

ui::RectTransform* ClanCellController::RectTransform() {
    if (!rectTransform) rectTransform = GetComponent<ui::RectTransform>();
    return rectTransform.Get();
}

void ClanCellController::Start() {
    if (auto* press = button.Get()) {
        press->onClick.AddListener(engine::Guarded(engine::Ref<ClanCellController>(this), [this] {
            // The clan is read at the press, not when the listener is added, so a reused view
            // opens the clan it shows now.
            if (auto* list = listController.Get()) list->OnClanSelected(clan);
        }));
    }
}

void ClanCellController::OnDestroy() {
    // Ends a slide still running on the mark before its object goes away.
    if (auto* mark = userClanMoveMark.Get()) tween::CancelAll(mark->GetGameObject());
}

void ClanCellController::SetData(std::shared_ptr<Clans::Clan> clanValue, int64_t placeValue, bool userClan,
                                 bool canShowUserMark) {
    clan = std::move(clanValue);
    place = placeValue;
    isUserClan = userClan;
    UpdateViews();
    // Must follow UpdateViews, which puts the mark in its hidden position so that a reused view
    // does not inherit it from its previous row.
    if (canShowUserMark) ShowUserClanMoveMark(true);
}

void ClanCellController::UpdateViews() {
    if (!clan) return;
    if (auto* text = titleText.Get()) text->SetText(clan->Title());
    if (auto* text = placeText.Get()) text->SetText(ValidateHelper::PlaceToString(place));
    if (auto* text = scoreText.Get()) text->SetText(InvariantNumber::FormatDouble(clan->Score()));
    if (auto* text = userAmountText.Get()) text->SetText(fmt::format("{}/{}", clan->Amount(), clan->Capacity()));
    if (auto* marker = privacyMarker.Get()) marker->SetActive(!clan->IsPublic());
    if (auto* marker = userClanMarker.Get()) marker->SetActive(isUserClan);
    if (auto* view = iconView.Get()) view->SetIcon(clan->Icon(), clanIcons.get());
    HideUserClanMoveMark(true);
}

void ClanCellController::ShowUserClanMoveMark(bool force) {
    auto* mark = userClanMoveMark.Get();
    if (mark == nullptr) return;
    // An unfinished slide in the other direction would otherwise keep moving the mark.
    tween::CancelAll(mark->GetGameObject());
    if (force) mark->SetAnchoredPosition({0, 0});
    else tween::MoveAnchored(mark, {0, 0}, moveMarkTime).SetEase(tween::Ease::OutQuad);
}

void ClanCellController::HideUserClanMoveMark(bool force) {
    auto* mark = userClanMoveMark.Get();
    if (mark == nullptr) return;
    tween::CancelAll(mark->GetGameObject());
    // The hidden position is one mark width along x: a mark 120 wide rests at 120 and slides to 0
    // to be seen.
    const engine::Vector2 hidden{mark->GetRect().width, 0};
    if (force) mark->SetAnchoredPosition(hidden);
    else tween::MoveAnchored(mark, hidden, moveMarkTime).SetEase(tween::Ease::InQuad);
}

void TopMarkController::SetClan(const Clans::Clan& clan, int64_t place) {
    if (auto* text = nameText.Get()) text->SetText(clan.Title());
    // The marks show the place as it came, 0 included.
    if (auto* text = placeText.Get()) text->SetText(fmt::format("#{}", place));
}

// ---- list

void TopListController::Inject(ClanCore* coreValue, std::shared_ptr<const PredefinedIconsContainer> icons,
                               std::optional<SpritePack> score, ClanTopFragment* page, SearchingController* form) {
    core = coreValue;
    clanIcons = std::move(icons);
    scorePack = std::move(score);
    fragment = page;
    searching = form;
}

// Expects Inject to have run, as the form is subscribed to here.
void TopListController::Start() {
    HideMarks(true);
    const engine::Ref<TopListController> self(this);
    if (auto* view = scroll.Get())
        view->onValueChanged.AddListener(engine::Guarded(self, [this](engine::Vector2 position) { OnScroll(position); }));
    if (auto* form = searching.Get()) {
        form->OnSearchingStarted().AddListener(engine::Guarded(self, [this] { OnStartSearching(); }));
        form->OnSearchingFinished().AddListener(engine::Guarded(self, [this] { OnFinishSearching(); }));
        form->OnSearchParamsChanged().AddListener(
            engine::Guarded(self, [this](const Clans::ClanSearch& value) { OnSearchParamsChanged(value); }));
    }
    // Paging hangs on this event: OnScroll merely shows the loader, and the request follows from
    // it being shown.
    if (auto* spinner = loader.Get()) spinner->OnShow().AddListener(engine::Guarded(self, [this] { LoadNextPage(); }));
}

// With everything loaded the loader's row shrinks to nothing, so no empty strip remains under the
// last clan.
void TopListController::SetAllLoaded(bool value) {
    allLoaded = value;
    if (auto* element = loaderLayoutElement.Get()) element->SetMinHeight(value ? 0 : loaderBaseHeight);
}

std::vector<ClanCellController*> TopListController::ActiveCells() const {
    std::vector<ClanCellController*> result;
    for (const auto& cell : cells)
        if (auto* row = cell.Get(); row != nullptr && row->GetGameObject()->ActiveSelf()) result.push_back(row);
    return result;
}

void TopListController::SetShown(const engine::Ref<engine::GameObject>& object, bool value) {
    if (auto* target = object.Get()) target->SetActive(value);
}

// Empties the list but keeps the cell objects for the next answer. The row array, the own row's
// index and the window start are reset together because the latter two point into the array; the
// spacers are then recomputed for zero rows.
void TopListController::DeactivateRows() {
    for (const auto& cell : cells)
        if (auto* row = cell.Get()) row->GetGameObject()->SetActive(false);
    rows.clear();
    userRow = -1;
    firstRow = 0;
    userClanCell = nullptr;
    PlaceSpacers();
}

void TopListController::HideMarks(bool force) {
    if (auto* mark = topEdgeMark.Get()) mark->Hide(force);
    if (auto* mark = bottomEdgeMark.Get()) mark->Hide(force);
}

void TopListController::HideLoader() {
    if (auto* spinner = loader.Get()) spinner->Hide();
}

// Starts a tab from page 1. currentTop and currentPage are set before the request, since an answer
// is accepted just when it matches them. force repeats the load for a tab that is already current,
// as after an error or a search.
void TopListController::SwitchToTopType(TopType top, bool force) {
    if (!force && top == currentTop) return;
    currentTop = top;
    DeactivateRows();
    if (auto* page = fragment.Get()) page->OnListUpdateStarted();
    SetAllLoaded(false);
    currentPage = 1;
    LoadTop(top, 1, true);
}

// The clan's country goes before the player's own. A missing clan object falls through to the
// profile, and a missing profile or country gives an empty string.
std::string TopListController::GetLocalCountry() const {
    if (core == nullptr) return {};
    const auto& state = core->State();
    if (state.IsUserInClan()) {
        if (const auto clan = state.Clan()) return clan->Country();
    }
    auto* cache = state.ProfileCache();
    return cache != nullptr ? cache->LocalPlayer().Country().value_or(std::string()) : std::string();
}

void TopListController::LoadTop(TopType top, int page, bool reload) {
    if (onSearchMode) return;
    // A next page is dropped while another load runs or when the end is reached. A reload passes
    // both tests, because a tab change must not wait for the old tab's answer.
    if (!reload && (allLoaded || onLoad)) return;
    onLoad = true;
    if (core == nullptr) return;
    const engine::Ref<TopListController> self(this);
    auto success = engine::Guarded(self, [this, top, page, reload](std::shared_ptr<TopResponse> response) {
        if (!disposed) StartRoutine(OnTopLoadFinished(std::move(response), top, page, reload));
    });
    auto failure = engine::Guarded(self, [this, top, reload](int64_t code, const std::string& message) {
        OnPageLoadFailed(code, message, top, reload);
    });
    switch (top) {
        case TopType::Recomendations:
            // A stored answer goes through the same callback as a fresh one, so it gets the same
            // delay and the same stale check. No page is sent, as this top is treated as a single
            // page.
            if (recomendationsResponse) success(recomendationsResponse);
            else core->GetRecommendedClans(success, failure);
            break;
        case TopType::World: core->GetWorldTop(page, success, failure); break;
        case TopType::Local: core->GetLocalTop(page, GetLocalCountry(), success, failure); break;
    }
}

engine::Routine TopListController::OnTopLoadFinished(std::shared_ptr<TopResponse> response, TopType top, int page,
                                                     bool reload) {
    co_await engine::WaitForSecondsRealtime(answerDelay);
    // The list may have been disposed of during the wait, so the check made before the routine is
    // repeated.
    if (disposed) co_return;
    // Comes before the stale check: a reload told the page that it started, so its end is reported
    // even if its rows are no longer wanted.
    if (reload) {
        if (auto* owner = fragment.Get()) owner->OnListUpdateFinished();
        userClanCell = nullptr;
        HideMarks(true);
    }
    // An answer for another tab, page or a running search is stale.
    if (top != currentTop || page != currentPage || onSearchMode) co_return;
    // Released by a matching answer alone. A stale one leaves the lock to the request that
    // replaced it, for example when World page 2 arrives after a switch to Local.
    onLoad = false;
    if (top == TopType::Recomendations) {
        SetAllLoaded(true);
        if (auto* form = searching.Get(); form != nullptr && form->IsSearchEnabled()) SetShown(recomendationsTitle, true);
        // Kept for later visits to this top; a null answer is kept as null, so the next visit asks
        // again.
        recomendationsResponse = response;
    } else {
        SetShown(recomendationsTitle, false);
    }
    static const std::vector<std::shared_ptr<Clans::Clan>> kNone;
    // A null response is handled as an empty page, which marks the list as fully loaded.
    UpdateList(response ? &response->clans : &kNone, response ? response->userClan : nullptr, reload, false);
    // Follows UpdateList because it needs the own row's index and view from the new rows.
    if (reload) OnFocus();
    // The countries are taken from page 1 of the world top; the cast gives null for another kind
    // of answer and for a null one.
    if (auto* world = dynamic_cast<WorldTopResponse*>(response.get()); world != nullptr && page == 1) {
        if (auto* owner = fragment.Get()) owner->OnCountriesTopCome(&world->countries);
    }
    HideLoader();
}

void TopListController::OnPageLoadFailed(int64_t code, const std::string& message, TopType top, bool reload) {
    engine::LogInfo(fmt::format("OnPageLoadFailed: {}; {}", code, message));
    if (disposed) return;
    if (reload) {
        if (auto* owner = fragment.Get()) {
            const engine::Ref<TopListController> self(this);
            // The repeat is bound to the tab that failed, not to the one current when the player
            // presses it.
            owner->OnListUpdateFailed(engine::Guarded(self, [this, top] { SwitchToTopType(top, true); }));
        }
    } else if (top == currentTop && !onSearchMode && currentPage > 1) {
        // The failed page is asked for again by the next scroll to the end.
        --currentPage;
    }
    onLoad = false;
    HideLoader();
}

// Adds one answer to the list, for tops and searches alike. An empty answer ends the paging and
// leaves the existing rows in place. A reload replaces the rows and the own clan; a later page is
// appended.
void TopListController::UpdateList(const std::vector<std::shared_ptr<Clans::Clan>>* clans,
                                   const std::shared_ptr<Clans::Clan>& userClanValue, bool reload, bool useWorldPlace) {
    if (clans == nullptr || clans->empty()) {
        SetAllLoaded(true);
        CheckMarksForShow();
        return;
    }
    if (reload) {
        userClan = userClanValue;
        if (userClan) {
            // The edge marks show the rank that fits the tab: the local or the world place, and 0
            // for recommendations.
            const int64_t markPlace = currentTop == TopType::Local   ? userClan->LocalPlace()
                                      : currentTop == TopType::World ? userClan->WorldPlace()
                                                                     : 0;
            for (const auto& mark : markControllers)
                if (auto* contents = mark.Get()) contents->SetClan(*userClan, markPlace);
        }
        // The counter runs on across pages: if page 1 brings 50 clans, page 2 starts at 51. Search
        // results leave it alone and show the clan's world place.
        place = 0;
        rows.clear();
        userRow = -1;
    }
    rows.reserve(rows.size() + clans->size());
    for (const auto& clan : *clans) {
        if (!useWorldPlace) ++place;
        const bool isUserClan = clan && userClanValue && clan->Id() == userClanValue->Id();
        const int64_t shownPlace = useWorldPlace ? (clan ? clan->WorldPlace() : 0) : place;
        // A later page shows the own clan's mark at once; a reload slides it in afterwards.
        rows.push_back({clan, shownPlace, isUserClan, isUserClan && !reload});
        if (isUserClan) userRow = static_cast<std::ptrdiff_t>(rows.size()) - 1;
    }
    if (reload) {
        // Surplus views go, the rest are reused.
        const size_t keep = std::min(rows.size(), cells.size());
        // Removing from the back keeps the front views for the first rows: with 24 views and 10
        // rows, 14 views are destroyed.
        while (cells.size() > keep) {
            if (auto* row = cells.back().Get()) engine::Destroy(row->GetGameObject());
            cells.pop_back();
        }
    }
    // Forced because the rows have changed even where the window covers the same indexes.
    UpdateWindow(true);
    CheckMarksForShow();
    if (auto* end = loaderTransform.Get()) end->GetGameObject()->SetAsLastSibling();
}

namespace {
// Rows with a view besides those on screen: enough to scroll a screen either way between rebinds.
constexpr size_t kMinBoundRows = 24;

// A negative preferred height means that none is set, so the object's own rectangle is used
// instead.
float PreferredOrOwnHeight(const engine::GameObject* object) {
    if (const auto* element = object->GetComponent<ui::LayoutElement>(); element != nullptr && element->preferredHeight >= 0)
        return element->preferredHeight;
    const auto* rect = object->GetComponent<ui::RectTransform>();
    return rect != nullptr ? rect->GetRect().height : 0.0f;
}
}  // namespace

float TopListController::RowHeight() const {
    float height = 0;
    if (auto* prefab = cellPrefab.Get()) height = PreferredOrOwnHeight(prefab->GetGameObject());
    const auto* parent = root.Get();
    const auto* group = parent != nullptr ? parent->GetGameObject()->GetComponent<ui::VerticalLayoutGroup>() : nullptr;
    // This is the distance from one row to the next: 100 high with spacing 8 gives 108. The
    // minimum of 1 protects the divisions in WindowRows and UpdateWindow from a zero height.
    return std::max(1.0f, height + (group != nullptr ? group->spacing : 0.0f));
}

// Adds up the top padding and the active children in front of the rows, giving the offset where
// row 0 begins. It stops at the upper spacer, because that one stands for rows and must not be
// counted as a header.
float TopListController::RowsTop() const {
    const auto* parent = root.Get();
    if (parent == nullptr) return 0;
    const auto* group = parent->GetGameObject()->GetComponent<ui::VerticalLayoutGroup>();
    float top = group != nullptr ? static_cast<float>(group->padding.top) : 0.0f;
    const float spacing = group != nullptr ? group->spacing : 0.0f;
    const engine::GameObject* above = spacerAbove ? spacerAbove->GetGameObject() : nullptr;
    const engine::GameObject* first = !cells.empty() && cells.front() ? cells.front()->GetGameObject() : nullptr;
    for (const engine::GameObject* child : parent->GetGameObject()->Children()) {
        if (child == above || child == first) break;
        if (child->ActiveSelf()) top += PreferredOrOwnHeight(child) + spacing;
    }
    return top;
}

ui::RectTransform* TopListController::Spacer(engine::Ref<ui::LayoutElement>& spacer, const char* name) {
    if (!spacer) {
        auto* parent = root.Get();
        if (parent == nullptr) return nullptr;
        auto* rect = ui::CreateRect(name, parent, {0, 0});
        spacer = rect->GetGameObject()->AddComponent<ui::LayoutElement>();
        // Stays inactive until PlaceSpacers has given it rows to stand for.
        rect->GetGameObject()->SetActive(false);
    }
    return spacer->GetComponent<ui::RectTransform>();
}

// Sizes both spacers so that the content is as long as if all the rows had views. It counts active
// cells, so it must run after they are bound. The result tells whether a spacer was created, which
// means that the sibling order has to be set again.
bool TopListController::PlaceSpacers() {
    const auto* parent = root.Get();
    const auto* group = parent != nullptr ? parent->GetGameObject()->GetComponent<ui::VerticalLayoutGroup>() : nullptr;
    const float spacing = group != nullptr ? group->spacing : 0.0f;
    const float stride = RowHeight();
    size_t bound = 0;
    for (const auto& cell : cells)
        if (cell && cell->GetGameObject()->ActiveSelf()) ++bound;
    // Compared before subtracting, since unsigned values would wrap. With 100 rows, a window
    // starting at 30 and 24 bound cells, 46 remain below.
    const size_t below = rows.size() > firstRow + bound ? rows.size() - firstRow - bound : 0;
    const std::pair<engine::Ref<ui::LayoutElement>*, size_t> spacers[] = {{&spacerAbove, firstRow}, {&spacerBelow, below}};
    bool created = false;
    for (const auto& [spacer, count] : spacers) {
        if (count == 0 && !*spacer) continue;
        created = created || !*spacer;
        if (Spacer(*spacer, spacer == &spacerAbove ? "RowsAbove" : "RowsBelow") == nullptr) return created;
        // A spacer takes the place of its rows and of the spacing between them.
        const float height = count > 0 ? static_cast<float>(count) * stride - spacing : 0.0f;
        // One spacing is left out because the layout group adds it after the spacer: 30 rows at a
        // stride of 108 with spacing 8 give 3232.
        if ((*spacer)->preferredHeight != height) (*spacer)->SetPreferredHeight(height);
        if ((*spacer)->GetGameObject()->ActiveSelf() != (count > 0)) (*spacer)->GetGameObject()->SetActive(count > 0);
    }
    return created;
}

// Aims at three viewport heights plus two rows, at least kMinBoundRows and at most the rows there
// are. A viewport of 1080 with a stride of 108 gives 30 + 2 = 32.
size_t TopListController::WindowRows() const {
    size_t windowRows = kMinBoundRows;
    if (auto* view = scroll.Get())
        if (auto* viewport = view->Viewport())
            windowRows = std::max(windowRows, static_cast<size_t>(std::ceil(3 * viewport->GetRect().height / RowHeight())) + 2);
    return std::min(rows.size(), windowRows);
}

void TopListController::BindWindow(size_t first) {
    const size_t count = WindowRows();
    // Keeps the window inside the array: with 100 rows and 24 views it starts at 76 at the latest.
    // The subtraction cannot wrap, because WindowRows is capped at the row count.
    first = std::min(first, rows.size() - count);
    bool made = false;
    while (cells.size() < count) {
        auto* prefab = cellPrefab.Get();
        auto* parent = root.Get();
        if (prefab == nullptr || parent == nullptr) break;
        ClanCellController* row = engine::Instantiate(prefab, parent->GetGameObject());
        row->Inject(this, clanIcons, scorePack ? &*scorePack : nullptr);
        cells.emplace_back(row);
        made = true;
    }
    firstRow = first;
    // Cleared first, then set again in the loop if the own row is inside the new window;
    // CheckMarksForShow reads null as a row without a view.
    userClanCell = nullptr;
    for (size_t j = 0; j < cells.size(); ++j) {
        ClanCellController* view = cells[j].Get();
        if (view == nullptr) continue;
        if (j >= count) {
            if (view->GetGameObject()->ActiveSelf()) view->GetGameObject()->SetActive(false);
            continue;
        }
        const RowData& row = rows[first + j];
        // Filled before it is activated, so a reused view does not appear with its former clan.
        view->SetData(row.clan, row.place, row.isUserClan, row.markShown);
        if (!view->GetGameObject()->ActiveSelf()) view->GetGameObject()->SetActive(true);
        if (row.isUserClan) userClanCell = view;
    }
    // PlaceSpacers stands first on purpose: the other way round, the short circuit would skip it
    // whenever new cells were made. New cells and spacers join at the end of the parent, hence the
    // reordering.
    if (PlaceSpacers() || made) {
        // Sibling order is list order: spacer, views, spacer, then the loader.
        if (spacerAbove) spacerAbove->GetGameObject()->SetAsLastSibling();
        for (const auto& cell : cells)
            if (cell) cell->GetGameObject()->SetAsLastSibling();
        if (spacerBelow) spacerBelow->GetGameObject()->SetAsLastSibling();
        if (auto* end = loaderTransform.Get()) end->GetGameObject()->SetAsLastSibling();
    }
}

// Finds the rows on screen and moves the window when they leave it. With content at 2360, rows
// starting at 200, a stride of 108 and a viewport of 1080, the offset is 2160 and rows 20 to 29
// are seen. A window of 32 gets a margin of 11 and starts at row 9.
void TopListController::UpdateWindow(bool force) {
    if (rows.empty()) {
        for (const auto& cell : cells)
            if (auto* row = cell.Get(); row != nullptr && row->GetGameObject()->ActiveSelf()) row->GetGameObject()->SetActive(false);
        firstRow = 0;
        userClanCell = nullptr;
        PlaceSpacers();
        return;
    }
    auto* view = scroll.Get();
    auto* content = view != nullptr ? view->Content() : nullptr;
    auto* viewport = view != nullptr ? view->Viewport() : nullptr;
    const float stride = RowHeight();
    const float offset = (content != nullptr ? content->AnchoredPosition().y : 0.0f) - RowsTop();
    const float height = viewport != nullptr ? viewport->GetRect().height : 0.0f;
    const auto n = static_cast<std::ptrdiff_t>(rows.size());
    // Clamped because the offset is negative while a heading is still in view and can pass the
    // last row at the other end.
    const auto seenFirst = std::clamp(static_cast<std::ptrdiff_t>(std::floor(offset / stride)), std::ptrdiff_t{0}, n);
    const auto seenEnd = std::clamp(static_cast<std::ptrdiff_t>(std::ceil((offset + height) / stride)), seenFirst, n);
    size_t bound = 0;
    for (const auto& cell : cells)
        if (cell && cell->GetGameObject()->ActiveSelf()) ++bound;
    const auto first = static_cast<std::ptrdiff_t>(firstRow);
    const size_t wanted = WindowRows();
    const bool covered = seenFirst >= first && seenEnd <= first + static_cast<std::ptrdiff_t>(bound);
    // Most scroll steps are meant to end here: the bound cells still cover the screen, so nothing
    // is rebound.
    if (!force && covered && bound == wanted) return;
    // The rows on screen sit in the middle of the bound ones.
    const std::ptrdiff_t margin = std::max<std::ptrdiff_t>(0, (static_cast<std::ptrdiff_t>(wanted) - (seenEnd - seenFirst)) / 2);
    // Near the top the margin would reach below row 0, so it is cut there; BindWindow limits the
    // other end.
    BindWindow(static_cast<size_t>(std::max<std::ptrdiff_t>(0, seenFirst - margin)));
}

// Decides which screen edge points to the own clan's row. Without an own clan the marks are left
// as they are.
void TopListController::CheckMarksForShow() {
    if (!userClan) return;
    auto* top = topEdgeMark.Get();
    auto* bottom = bottomEdgeMark.Get();
    auto* cell = userClanCell.Get();
    if (cell == nullptr || !cell->GetGameObject()->ActiveSelf()) {
        // A row without a view lies beyond the rows near the viewport.
        const bool above = userRow >= 0 && static_cast<size_t>(userRow) < firstRow;
        if (bottom != nullptr) {
            // An own clan not yet among the loaded rows has index -1 and is treated as lying
            // further down, so the bottom mark shows.
            if (above) bottom->Hide(false);
            else bottom->Show(false);
        }
        if (top != nullptr) {
            if (above) top->Show(false);
            else top->Hide(false);
        }
        return;
    }
    auto* view = scroll.Get();
    auto* content = view != nullptr ? view->Content() : nullptr;
    auto* rect = cell->RectTransform();
    if (content == nullptr || rect == nullptr) return;
    // The row's position relative to the top of the viewport, negative downwards. A row at -540
    // with the content scrolled by 648 gives 108, so it has left over the top; below minus the
    // viewport height it has left at the bottom.
    const float y = rect->AnchoredPosition().y + content->AnchoredPosition().y;
    auto* viewport = view->Viewport();
    const float height = viewport != nullptr ? viewport->GetRect().height : 0.0f;
    if (top != nullptr) {
        if (y > 0) top->Show(false);
        else top->Hide(false);
    }
    if (bottom != nullptr) {
        if (y < -height) bottom->Show(false);
        else bottom->Hide(false);
    }
}

void TopListController::OnFocus() {
    // The row keeps the state too, because its view can be reused: BindWindow reads the flag when
    // the row gets a view again.
    if (userRow >= 0) rows[static_cast<size_t>(userRow)].markShown = true;
    if (auto* cell = userClanCell.Get()) cell->ShowUserClanMoveMark();
}

void TopListController::OnLostFocus() {
    if (userRow >= 0) rows[static_cast<size_t>(userRow)].markShown = false;
    if (auto* cell = userClanCell.Get()) cell->HideUserClanMoveMark();
}

void TopListController::OnClanSelected(const std::shared_ptr<Clans::Clan>& clan) {
    if (auto* page = fragment.Get()) page->OpenClan(clan);
}

void TopListController::OnScroll(engine::Vector2 position) {
    // Goes before the mark check, which relies on the window start and the own row's view.
    UpdateWindow(false);
    CheckMarksForShow();
    auto* spinner = loader.Get();
    // A y near 0 is the end of the list. The loader's own state is tested as well, so further
    // scroll events do not show it again while it works.
    if (!onLoad && position.y <= 0.01f && !allLoaded && spinner != nullptr && !spinner->IsWork()) spinner->Show();
}

void TopListController::LoadNextPage() {
    if (disposed || onLoad || allLoaded) return;
    // Raised before the request, because the answer is compared with currentPage. After page 1 the
    // request is for page 2, and a failure sets the number back.
    ++currentPage;
    if (onSearchMode && search) SearchClans(*search, currentPage, false);
    else LoadTop(currentTop, currentPage, false);
}

// ---- search

void TopListController::OnStartSearching() {
    // Fills the list with recommendations until the player sends a search. If they are already the
    // current top, the title is enough. Search mode stays off here, since LoadTop refuses to work
    // in it.
    if (currentTop == TopType::Recomendations) {
        SetShown(recomendationsTitle, true);
    } else {
        if (auto* page = fragment.Get()) page->OnListUpdateStarted();
        DeactivateRows();
        currentPage = 1;
        currentTop = TopType::Recomendations;
        LoadTop(TopType::Recomendations, 1, true);
    }
    SetShown(clansNotFoundedAlert, false);
}

void TopListController::OnSearchParamsChanged(const Clans::ClanSearch& value) {
    currentPage = 1;
    // From here on, answers for a top that are still under way count as stale.
    onSearchMode = true;
    search = value;
    SetAllLoaded(false);
    SearchClans(value, 1, true);
}

// An answer is current if its parameters and page equal the latest ones and the search has not
// ended.
bool TopListController::SearchApplies(const Clans::ClanSearch& value, int page) const {
    return onSearchMode && page == currentPage && search && *search == value;
}

void TopListController::SearchClans(const Clans::ClanSearch& value, int page, bool reload) {
    if (onLoad && !reload) return;
    onLoad = true;
    if (reload) {
        if (auto* owner = fragment.Get()) owner->OnListUpdateStarted();
    }
    if (core == nullptr) return;
    const engine::Ref<TopListController> self(this);
    // The callbacks hold copies of the parameters: value may refer to the stored search, which a
    // newer one can overwrite before the answer arrives.
    core->SearchClan(
        value, page,
        engine::Guarded(self, [this, value, page, reload](const std::vector<std::shared_ptr<Clans::Clan>>& clans) {
            if (!disposed) OnSearchAnswer(clans, value, page, reload);
        }),
        engine::Guarded(self, [this, value, page, reload](int64_t code, const std::string& message) {
            OnSearchFailed(code, message, value, page, reload);
        }));
}

void TopListController::OnSearchAnswer(const std::vector<std::shared_ptr<Clans::Clan>>& clans,
                                       const Clans::ClanSearch& value, int page, bool reload) {
    if (SearchApplies(value, page)) {
        onLoad = false;
        HideLoader();
        const bool nothingFound = reload && clans.empty();
        SetShown(clansNotFoundedAlert, nothingFound);
        SetShown(recomendationsTitle, nothingFound);
        if (nothingFound) {
            // The recommendations' load hides the page loader.
            onSearchMode = false;
            // With search mode cleared, LoadTop accepts the request. The early return leaves the
            // finished report to the recommendations' answer, so the page stays in its loading
            // state until then.
            currentTop = TopType::Recomendations;
            currentPage = 1;
            DeactivateRows();
            LoadTop(TopType::Recomendations, 1, true);
            return;
        }
        // No own clan is passed, so search results carry neither its highlight nor its edge marks,
        // and they show world places.
        UpdateList(&clans, nullptr, reload, true);
    }
    // Reached by a stale reload as well, which still has to close the start it reported.
    if (reload) {
        if (auto* owner = fragment.Get()) owner->OnListUpdateFinished();
    }
}

void TopListController::OnSearchFailed(int64_t code, const std::string& message, const Clans::ClanSearch& value, int page,
                                       bool reload) {
    engine::LogInfo(fmt::format("OnSearchClanLoadFailed: {}; {}", code, message));
    if (disposed) return;
    if (reload) {
        // A search the player started must not end in a silent empty list: the page's error view repeats it.
        const engine::Ref<TopListController> self(this);
        if (auto* owner = fragment.Get()) {
            owner->OnListUpdateFailed(engine::Guarded(self, [this, value] {
                // The repeat may be pressed much later, so it runs just if the same search is
                // still the active one.
                if (disposed || !onSearchMode || !search || !(*search == value)) return;
                currentPage = 1;
                SearchClans(value, 1, true);
            }));
        }
    }
    HideLoader();
    if (SearchApplies(value, page)) {
        onLoad = false;
        // Failing on page 3 sets the number back to 2, so the next scroll to the end asks for 3
        // again. A failed reload stays at page 1.
        if (!reload && currentPage > 1) --currentPage;
    }
}

void TopListController::OnFinishSearching() {
    // Cleared first, because LoadTop returns at once in search mode.
    onSearchMode = false;
    DeactivateRows();
    // The tab chosen before the search comes back with its own top.
    const TopType tab = fragment ? fragment->SelectedTopType() : currentTop;
    // Forced, as the recommendations shown during the search may be the tab's own top, and an
    // unforced call would then leave the emptied list empty.
    SwitchToTopType(tab, true);
    SetShown(clansNotFoundedAlert, false);
    SetShown(recomendationsTitle, false);
}

}  // namespace Clans::UI
