#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clans/core/config/IconContainers.h"
#include "clans/core/model/Clan.h"
#include "clans/core/model/ClanModels.h"
#include "clans/core/model/TopResponse.h"
#include "clans/fragments/top/TopTypes.h"
#include "clans/widgets/CommonViews.h"
#include "clans/widgets/InputWidgets.h"
#include "clans/widgets/Loaders.h"
#include "framework/spritepacks/SpritePack.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ScrollRect.h"

class ClanCore;

namespace Clans::UI {

class ClanTopFragment;
class SearchingController;
class TopListController;

// One clan row of the rankings.
class ClanCellController : public engine::Component {
public:
    static constexpr float moveMarkTime = 0.2f;

    engine::Ref<ui::Text> titleText;
    engine::Ref<ui::Text> placeText;
    engine::Ref<ui::Text> scoreText;
    engine::Ref<ui::Text> userAmountText;
    engine::Ref<engine::GameObject> privacyMarker;
    engine::Ref<engine::GameObject> userClanMarker;
    engine::Ref<ui::RectTransform> userClanMoveMark;
    engine::Ref<ui::Button> button;
    engine::Ref<PredefinedIconView> iconView;
    engine::Ref<SpritePackView> scoreImage;

    void Inject(TopListController* listController, std::shared_ptr<const PredefinedIconsContainer> clanIcons,
                const SpritePack* scorePack);
    void SetData(std::shared_ptr<Clans::Clan> clan, int64_t place, bool isUserClan, bool canShowUserMark);
    void ShowUserClanMoveMark(bool force = false);
    void HideUserClanMoveMark(bool force = false);
    ui::RectTransform* RectTransform();
    const std::shared_ptr<Clans::Clan>& Clan() const { return clan; }
    int64_t Place() const { return place; }
    bool IsUserClan() const { return isUserClan; }

    void Start() override;
    void OnDestroy() override;

private:
    void UpdateViews();

    engine::Ref<ui::RectTransform> rectTransform;
    engine::Ref<TopListController> listController;
    std::shared_ptr<const PredefinedIconsContainer> clanIcons;
    std::shared_ptr<Clans::Clan> clan;
    int64_t place = 0;
    bool isUserClan = false;
};

// The contents of an edge mark: the player's clan and its place.
class TopMarkController : public engine::Component {
public:
    engine::Ref<ui::Text> nameText;
    engine::Ref<ui::Text> placeText;

    void SetClan(const Clans::Clan& clan, int64_t place);
};

// The rankings list: pages of a top as the player scrolls, or of a search while one runs.
// Every loaded row is kept as data; only the rows near the viewport have a view, and two spacers
// stand for the rows above and below them, so the content keeps the height of the whole list.
class TopListController : public engine::Component {
public:
    static constexpr float loaderBaseHeightDefault = 68;
    static constexpr double answerDelay = 0.25;

    // Set in the template.
    engine::Ref<ClanCellController> cellPrefab;
    engine::Ref<ui::RectTransform> root;
    engine::Ref<ui::ScrollRect> scroll;
    engine::Ref<EdgeAnchoredMark> topEdgeMark;
    engine::Ref<EdgeAnchoredMark> bottomEdgeMark;
    std::vector<engine::Ref<TopMarkController>> markControllers;
    engine::Ref<engine::GameObject> clansNotFoundedAlert;
    engine::Ref<engine::GameObject> recomendationsTitle;
    engine::Ref<ui::RectTransform> loaderTransform;
    engine::Ref<ui::LayoutElement> loaderLayoutElement;
    float loaderBaseHeight = loaderBaseHeightDefault;
    engine::Ref<CircleLoader> loader;

    void Inject(ClanCore* core, std::shared_ptr<const PredefinedIconsContainer> clanIcons,
                std::optional<SpritePack> scorePack, ClanTopFragment* fragment, SearchingController* searching);
    void SwitchToTopType(TopType top, bool force);
    void OnFocus();
    void OnLostFocus();
    void CheckMarksForShow();
    void InvalidateCache() { recomendationsResponse.reset(); }
    void OnClanSelected(const std::shared_ptr<Clans::Clan>& clan);
    bool AllLoaded() const { return allLoaded; }
    void SetAllLoaded(bool value);

    // What the page shows, for its owner and tests.
    TopType CurrentTop() const { return currentTop; }
    int CurrentPage() const { return currentPage; }
    bool OnLoad() const { return onLoad; }
    bool OnSearchMode() const { return onSearchMode; }
    const std::vector<engine::Ref<ClanCellController>>& Cells() const { return cells; }
    // The active row views in order (the rows near the viewport).
    std::vector<ClanCellController*> ActiveCells() const;
    // Every loaded row, in list order, with or without a view.
    struct RowData {
        std::shared_ptr<Clans::Clan> clan;
        int64_t place = 0;
        bool isUserClan = false;
        bool markShown = false;
    };
    const std::vector<RowData>& Rows() const { return rows; }
    // The row index of the first view in ActiveCells.
    size_t FirstShownRow() const { return firstRow; }
    ClanCellController* UserClanCell() const { return userClanCell.Get(); }
    bool HasCachedRecommendations() const { return recomendationsResponse != nullptr; }

    void LoadNextPage();
    void OnScroll(engine::Vector2 position);
    // Shows a page of a top as its answer does (the first with reload), places counted on.
    void ShowClans(const std::vector<std::shared_ptr<Clans::Clan>>& clans, const std::shared_ptr<Clans::Clan>& userClan,
                   bool reload) {
        UpdateList(&clans, userClan, reload, false);
    }

    void Start() override;
    void OnDestroy() override { disposed = true; }

private:
    void DeactivateRows();
    void LoadTop(TopType top, int page, bool reload);
    std::string GetLocalCountry() const;
    engine::Routine OnTopLoadFinished(std::shared_ptr<TopResponse> response, TopType top, int page, bool reload);
    void OnPageLoadFailed(int64_t code, const std::string& message, TopType top, bool reload);
    void UpdateList(const std::vector<std::shared_ptr<Clans::Clan>>* clans, const std::shared_ptr<Clans::Clan>& userClan,
                    bool reload, bool useWorldPlace);
    void HideMarks(bool force);
    void HideLoader();
    void OnStartSearching();
    void OnFinishSearching();
    void OnSearchParamsChanged(const Clans::ClanSearch& search);
    void SearchClans(const Clans::ClanSearch& search, int page, bool reload);
    void OnSearchAnswer(const std::vector<std::shared_ptr<Clans::Clan>>& clans, const Clans::ClanSearch& search, int page,
                        bool reload);
    void OnSearchFailed(int64_t code, const std::string& message, const Clans::ClanSearch& search, int page, bool reload);
    bool SearchApplies(const Clans::ClanSearch& search, int page) const;
    void SetShown(const engine::Ref<engine::GameObject>& object, bool value);
    // Binds the views to the rows around the viewport, when the viewport left the bound rows.
    void UpdateWindow(bool force);
    void BindWindow(size_t first);
    float RowHeight() const;
    float RowsTop() const;
    ui::RectTransform* Spacer(engine::Ref<ui::LayoutElement>& spacer, const char* name);
    // Sizes the spacers to the rows without a view; true when one was made.
    bool PlaceSpacers();
    size_t WindowRows() const;

    ClanCore* core = nullptr;
    std::shared_ptr<const PredefinedIconsContainer> clanIcons;
    std::optional<SpritePack> scorePack;
    engine::Ref<ClanTopFragment> fragment;
    engine::Ref<SearchingController> searching;
    TopType currentTop = TopType::Local;
    int64_t place = 0;
    int currentPage = 1;
    bool allLoaded = false;
    bool onLoad = true;
    bool onSearchMode = false;
    std::optional<Clans::ClanSearch> search;
    std::shared_ptr<TopResponse> recomendationsResponse;
    std::shared_ptr<Clans::Clan> userClan;
    engine::Ref<ClanCellController> userClanCell;
    std::vector<engine::Ref<ClanCellController>> cells;
    std::vector<RowData> rows;
    size_t firstRow = 0;
    std::ptrdiff_t userRow = -1;  // the row of the player's clan, -1 without one
    engine::Ref<ui::LayoutElement> spacerAbove, spacerBelow;
    bool disposed = false;
};

}  // namespace Clans::UI
