#include "clans/fragments/top/TopListController.h"

#include <fmt/format.h>

#include "clans/core/ClanCore.h"
#include "clans/core/model/ValidateHelper.h"
#include "clans/fragments/top/ClanTopFragment.h"
#include "clans/fragments/top/SearchingController.h"
#include "foundation/core/InvariantNumber.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Routine.h"
#include "platform/tween/Tween.h"

namespace Clans::UI {

// ---- row

void ClanCellController::Inject(TopListController* list, std::shared_ptr<const PredefinedIconsContainer> icons,
                                const SpritePack* scorePack) {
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
            if (auto* list = listController.Get()) list->OnClanSelected(clan);
        }));
    }
}

void ClanCellController::OnDestroy() {
    if (auto* mark = userClanMoveMark.Get()) tween::CancelAll(mark->GetGameObject());
}

void ClanCellController::SetData(std::shared_ptr<Clans::Clan> clanValue, int64_t placeValue, bool userClan,
                                 bool canShowUserMark) {
    clan = std::move(clanValue);
    place = placeValue;
    isUserClan = userClan;
    UpdateViews();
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
    tween::CancelAll(mark->GetGameObject());
    if (force) mark->SetAnchoredPosition({0, 0});
    else tween::MoveAnchored(mark, {0, 0}, moveMarkTime).SetEase(tween::Ease::OutQuad);
}

void ClanCellController::HideUserClanMoveMark(bool force) {
    auto* mark = userClanMoveMark.Get();
    if (mark == nullptr) return;
    tween::CancelAll(mark->GetGameObject());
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
    if (auto* spinner = loader.Get()) spinner->OnShow().AddListener(engine::Guarded(self, [this] { LoadNextPage(); }));
}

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

void TopListController::DeactivateRows() {
    for (const auto& cell : cells)
        if (auto* row = cell.Get()) row->GetGameObject()->SetActive(false);
}

void TopListController::HideMarks(bool force) {
    if (auto* mark = topEdgeMark.Get()) mark->Hide(force);
    if (auto* mark = bottomEdgeMark.Get()) mark->Hide(force);
}

void TopListController::HideLoader() {
    if (auto* spinner = loader.Get()) spinner->Hide();
}

void TopListController::SwitchToTopType(TopType top, bool force) {
    if (!force && top == currentTop) return;
    currentTop = top;
    DeactivateRows();
    if (auto* page = fragment.Get()) page->OnListUpdateStarted();
    SetAllLoaded(false);
    currentPage = 1;
    LoadTop(top, 1, true);
}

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
    if (disposed) co_return;
    if (reload) {
        if (auto* owner = fragment.Get()) owner->OnListUpdateFinished();
        userClanCell = nullptr;
        HideMarks(true);
    }
    // An answer for another tab, page or a running search is stale.
    if (top != currentTop || page != currentPage || onSearchMode) co_return;
    onLoad = false;
    if (top == TopType::Recomendations) {
        SetAllLoaded(true);
        if (auto* form = searching.Get(); form != nullptr && form->IsSearchEnabled()) SetShown(recomendationsTitle, true);
        recomendationsResponse = response;
    } else {
        SetShown(recomendationsTitle, false);
    }
    static const std::vector<std::shared_ptr<Clans::Clan>> kNone;
    UpdateList(response ? &response->clans : &kNone, response ? response->userClan : nullptr, reload, false);
    if (reload) {
        if (auto* cell = userClanCell.Get()) cell->ShowUserClanMoveMark();
    }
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
            owner->OnListUpdateFailed(engine::Guarded(self, [this, top] { SwitchToTopType(top, true); }));
        }
    } else if (top == currentTop && !onSearchMode && currentPage > 1) {
        // The failed page is asked for again by the next scroll to the end.
        --currentPage;
    }
    onLoad = false;
    HideLoader();
}

void TopListController::UpdateList(const std::vector<std::shared_ptr<Clans::Clan>>* clans,
                                   const std::shared_ptr<Clans::Clan>& userClanValue, bool reload, bool useWorldPlace) {
    if (clans == nullptr || clans->empty()) {
        SetAllLoaded(true);
        CheckMarksForShow();
        return;
    }
    size_t index = 0;
    if (reload) {
        userClan = userClanValue;
        if (userClan) {
            const int64_t markPlace = currentTop == TopType::Local   ? userClan->LocalPlace()
                                      : currentTop == TopType::World ? userClan->WorldPlace()
                                                                     : 0;
            for (const auto& mark : markControllers)
                if (auto* contents = mark.Get()) contents->SetClan(*userClan, markPlace);
        }
        place = 0;
        for (; index < clans->size() && index < cells.size(); ++index)
            PrepareCell(cells[index].Get(), (*clans)[index], userClanValue, true, useWorldPlace);
    }
    for (size_t i = index; i < clans->size(); ++i) {
        auto* prefab = cellPrefab.Get();
        auto* parent = root.Get();
        if (prefab == nullptr || parent == nullptr) break;
        ClanCellController* row = engine::Instantiate(prefab, parent->GetGameObject());
        row->Inject(this, clanIcons, scorePack ? &*scorePack : nullptr);
        cells.emplace_back(row);
        PrepareCell(row, (*clans)[i], userClanValue, reload, useWorldPlace);
    }
    if (reload) {
        const size_t keep = std::max(index, clans->size());
        while (cells.size() > keep) {
            if (auto* row = cells.back().Get()) engine::Destroy(row->GetGameObject());
            cells.pop_back();
        }
    }
    CheckMarksForShow();
    if (auto* end = loaderTransform.Get()) end->GetGameObject()->SetAsLastSibling();
}

void TopListController::PrepareCell(ClanCellController* row, const std::shared_ptr<Clans::Clan>& clan,
                                    const std::shared_ptr<Clans::Clan>& userClanValue, bool reload, bool useWorldPlace) {
    if (row == nullptr) return;
    if (!useWorldPlace) ++place;
    const bool isUserClan = clan && userClanValue && clan->Id() == userClanValue->Id();
    const int64_t shownPlace = useWorldPlace ? (clan ? clan->WorldPlace() : 0) : place;
    row->SetData(clan, shownPlace, isUserClan, !reload);
    row->GetGameObject()->SetActive(true);
    if (isUserClan) userClanCell = row;
}

void TopListController::CheckMarksForShow() {
    if (!userClan) return;
    auto* top = topEdgeMark.Get();
    auto* bottom = bottomEdgeMark.Get();
    auto* cell = userClanCell.Get();
    if (cell == nullptr || !cell->GetGameObject()->ActiveSelf()) {
        if (bottom != nullptr) bottom->Show(false);
        if (top != nullptr) top->Hide(false);
        return;
    }
    auto* view = scroll.Get();
    auto* content = view != nullptr ? view->Content() : nullptr;
    auto* rect = cell->RectTransform();
    if (content == nullptr || rect == nullptr) return;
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
    if (auto* cell = userClanCell.Get()) cell->ShowUserClanMoveMark();
}

void TopListController::OnLostFocus() {
    if (auto* cell = userClanCell.Get()) cell->HideUserClanMoveMark();
}

void TopListController::OnClanSelected(const std::shared_ptr<Clans::Clan>& clan) {
    if (auto* page = fragment.Get()) page->OpenClan(clan);
}

void TopListController::OnScroll(engine::Vector2 position) {
    CheckMarksForShow();
    auto* spinner = loader.Get();
    if (!onLoad && position.y <= 0.01f && !allLoaded && spinner != nullptr && !spinner->IsWork()) spinner->Show();
}

void TopListController::LoadNextPage() {
    if (disposed || onLoad || allLoaded) return;
    ++currentPage;
    if (onSearchMode && search) SearchClans(*search, currentPage, false);
    else LoadTop(currentTop, currentPage, false);
}

// ---- search

void TopListController::OnStartSearching() {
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
    onSearchMode = true;
    search = value;
    SetAllLoaded(false);
    SearchClans(value, 1, true);
}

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
            currentTop = TopType::Recomendations;
            currentPage = 1;
            DeactivateRows();
            LoadTop(TopType::Recomendations, 1, true);
            return;
        }
        UpdateList(&clans, nullptr, reload, true);
    }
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
                if (disposed || !onSearchMode || !search || !(*search == value)) return;
                currentPage = 1;
                SearchClans(value, 1, true);
            }));
        }
    }
    HideLoader();
    if (SearchApplies(value, page)) {
        onLoad = false;
        if (!reload && currentPage > 1) --currentPage;
    }
}

void TopListController::OnFinishSearching() {
    onSearchMode = false;
    DeactivateRows();
    // The tab chosen before the search comes back with its own top.
    const TopType tab = fragment ? fragment->SelectedTopType() : currentTop;
    SwitchToTopType(tab, true);
    SetShown(clansNotFoundedAlert, false);
    SetShown(recomendationsTitle, false);
}

}  // namespace Clans::UI
