/*
 * Declares the rankings page that sits between the header, the search form and the paged list. The
 * list reports the start, end and failure of its loads to the page, hands it the best countries of
 * the world top and passes on the clan of a pressed row. In the other direction, the list asks the
 * page for the selected tab when the search form closes, to know which top to restore.
 */
#pragma once

#include <memory>
#include <vector>

#include "clans/core/State.h"
#include "clans/core/model/Clan.h"
#include "clans/core/model/ClanModels.h"
#include "clans/fragments/Fragment.h"
#include "clans/fragments/FragmentsController.h"
#include "clans/fragments/top/SearchingController.h"
#include "clans/fragments/top/TopHeader.h"
#include "clans/fragments/top/TopListController.h"

class ClanCore;

namespace Clans {
class ClanFullSettings;
}

namespace Clans::UI {

// The clan rankings: local, world and recommended tops in one paged list, with the search form.
class ClanTopFragment : public Fragment {
public:
    engine::Ref<ui::Text> title;
    engine::Ref<ui::Image> background;
    engine::Ref<ClanTopRollable> rollable;
    engine::Ref<ClanTopControllerLandscape> controllerLandscape;  // no layout of this game injects it
    engine::Ref<TopListController> topList;
    engine::Ref<SearchingController> searching;

    void Inject(ClanCore* core, const ClanFullSettings& settings, FragmentsController* fragmentsController);
    FragmentKind Kind() const override { return FragmentKind::ClanTop; }

    void OpenClan(const std::shared_ptr<Clans::Clan>& clan);
    void OnListUpdateStarted();
    void OnListUpdateFinished();
    // repeatBlock starts the failed load again: the same tab, or the same search if that is still
    // the current one.
    void OnListUpdateFailed(Block<> repeatBlock);
    // The list passes a pointer into the world answer's own vector, so it must not be kept beyond
    // the call.
    void OnCountriesTopCome(const std::vector<CountryTopEntry>* countries);
    // The tab the header's switch has chosen.
    TopType SelectedTopType() const;

    void OnPageStart() override;
    void OnPageDestroy() override;
    void OnFocus() override;
    void LostFocus() override;
    bool BackRequest() override;
    bool ProcessBackPress() override;
    void OnScrollToTopFinished() override;

private:
    void OnTopChanged(TopType top);
    void OnClanChanged();
    void CreateClanRequest();
    void ShowPageLoader();

    ClanCore* core = nullptr;
    engine::Ref<FragmentsController> fragmentsController;
    std::shared_ptr<Clans::IState> state;
    uint64_t clanChangedToken = 0;
};

}  // namespace Clans::UI
