/*
 * Keeps the state of the search form and turns its widgets into one ClanSearch value. Three events
 * tell the header and the list that the form has opened, has closed or has sent a search. Inject
 * has to come before the first opening, which selects the base country.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clans/core/config/IconContainers.h"
#include "clans/fragments/top/TopTypes.h"
#include "clans/widgets/CountrySelector.h"
#include "clans/widgets/InputWidgets.h"
#include "platform/engine/Component.h"
#include "platform/ui/Controls.h"

namespace Clans::UI {

// The search form over the rankings: a name, a country and the public and can-join filters.
class SearchingController : public engine::Component {
public:
    static constexpr int maxNameLength = 25;

    // Set in the template.
    engine::Ref<ui::Button> searchButton;
    // Takes the place of searchButton while the open form holds nothing it could search for.
    engine::Ref<engine::GameObject> inactiveSearchButton;
    engine::Ref<StateExtendedInputField> clanNameInputField;
    engine::Ref<ui::Toggle> publicClanToggle;
    engine::Ref<ui::Toggle> canJoinToggle;
    engine::Ref<SearchCountrySelector> countrySelector;

    ui::Event<> onSearchingStarted;
    ui::Event<> onSearchingFinished;
    // Carries a finished ClanSearch, so listeners need not read the widgets.
    SearchingEvent onSearchParamsChanged;

    void Inject(std::shared_ptr<const CountriesContainer> countries, std::string baseCountry,
                std::vector<std::string> importantCountries);
    bool IsSearchEnabled() const { return isSearchEnabled; }
    ui::Event<>& OnSearchingStarted() { return onSearchingStarted; }
    ui::Event<>& OnSearchingFinished() { return onSearchingFinished; }
    SearchingEvent& OnSearchParamsChanged() { return onSearchParamsChanged; }

    void OnOpenSearchClick();
    void EnableSearch();
    void SearchNotify();
    void CheckSearchButtonActivity();
    void CloseSearch();
    // The search the form would start now.
    Clans::ClanSearch CurrentSearch() const;

    void Start() override;

private:
    engine::Routine PostInitialize(bool initCountrySelector);
    std::string SelectedCountry() const;

    std::string baseCountry;
    std::shared_ptr<const CountriesContainer> countriesContainer;
    // Survives closing, so that later openings reselect the base country instead of initiating the
    // selector again.
    bool countrySelectorInitiated = false;
    bool isSearchEnabled = false;
};

}  // namespace Clans::UI
