/*
 * Runs the search form as a two-state switch: a press on the button opens a closed form, and a
 * press in an open one sends the current search. Every change of a widget leads back to one check,
 * which rebuilds the search from the widgets and decides whether the button can be pressed.
 * Opening resets the fields at once but leaves the country selector to a routine at the end of the
 * frame, which closing the form stops.
 */
#include "clans/fragments/top/SearchingController.h"

#include "clans/core/model/ValidateHelper.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"

namespace Clans::UI {

const char* TopTypeName(TopType type) {
    switch (type) {
        case TopType::Local: return "Local";
        case TopType::World: return "World";
        case TopType::Recomendations: return "Recomendations";
    }
    return "Unknown";
}

// The container is copied into the form first because the selector then takes over the caller's
// pointer. The important countries go to the selector alone.
void SearchingController::Inject(std::shared_ptr<const CountriesContainer> countries, std::string base,
                                 std::vector<std::string> importantCountries) {
    countriesContainer = countries;
    baseCountry = std::move(base);
    if (auto* selector = countrySelector.Get()) selector->Inject(std::move(countries), std::move(importantCountries));
}

void SearchingController::Start() {
    const engine::Ref<SearchingController> self(this);
    if (auto* button = searchButton.Get()) button->onClick.AddListener(engine::Guarded(self, [this] { OnOpenSearchClick(); }));
    // One callback serves all the widgets. Their event arguments are dropped because the check
    // reads the widgets afresh.
    auto check = engine::Guarded(self, [this] { CheckSearchButtonActivity(); });
    if (auto* field = clanNameInputField.Get()) {
        field->contentType = ui::InputField::ContentType::Autocorrected;
        field->SetCharacterLimit(maxNameLength);
        field->onValueChanged.AddListener([check](const std::string&) mutable { check(); });
    }
    for (auto* toggle : {publicClanToggle.Get(), canJoinToggle.Get()})
        if (toggle != nullptr) toggle->onValueChanged.AddListener([check](bool) mutable { check(); });
    if (auto* selector = countrySelector.Get()) selector->OnCountryChange().AddListener([check](const std::string&) mutable { check(); });
    CheckSearchButtonActivity();
}

void SearchingController::OnOpenSearchClick() {
    if (isSearchEnabled) SearchNotify();
    else EnableSearch();
}

void SearchingController::EnableSearch() {
    // Set before the event below, so that listeners asking IsSearchEnabled already see an open
    // form.
    isSearchEnabled = true;
    if (auto* field = clanNameInputField.Get()) {
        field->SetText("");
        field->GetGameObject()->SetActive(true);
    }
    onSearchingStarted.Invoke();
    // The header shows the field's row on the event above: selected before that, the field
    // would still be hidden and refuse the focus, and the player's typing would go nowhere.
    if (auto* field = clanNameInputField.Get()) field->ActivateInputField();
    // Both toggles on means no filter, since CurrentSearch inverts them: a fresh form restricts
    // nothing but the name.
    for (auto* toggle : {publicClanToggle.Get(), canJoinToggle.Get()})
        if (toggle != nullptr) toggle->SetIsOn(true);
    const bool initCountrySelector = !countrySelectorInitiated;
    countrySelectorInitiated = true;
    if (GetGameObject()->ActiveInHierarchy()) StartRoutine(PostInitialize(initCountrySelector));
}

engine::Routine SearchingController::PostInitialize(bool initCountrySelector) {
    co_await engine::WaitForEndOfFrame();
    if (auto* selector = countrySelector.Get()) {
        // The first opening initiates the selector, later ones just move it back to the base
        // country. The button is checked again afterwards because the selected country is part of
        // the search.
        if (initCountrySelector) selector->Initiate(baseCountry);
        else selector->Select(baseCountry);
    }
    CheckSearchButtonActivity();
    if (auto* field = clanNameInputField.Get()) field->UpdateVisualState();
}

std::string SearchingController::SelectedCountry() const {
    const auto* selector = countrySelector.Get();
    return selector != nullptr ? selector->Selected().value_or(baseCountry) : baseCountry;
}

// Builds the search from the widgets. An "any country" choice becomes an empty country; without a
// container, the base country counts as that choice. A toggle switched off sets its filter, and a
// missing toggle sets none.
Clans::ClanSearch SearchingController::CurrentSearch() const {
    const std::string country = SelectedCountry();
    const bool any = countriesContainer ? countriesContainer->IsAnyCountryFlag(country) : country == baseCountry;
    const auto* name = clanNameInputField.Get();
    const auto* publicOnly = publicClanToggle.Get();
    const auto* canJoin = canJoinToggle.Get();
    return Clans::ClanSearch(name != nullptr ? name->GetText() : std::string(), any ? std::string() : country,
                             publicOnly != nullptr && !publicOnly->IsOn(), canJoin != nullptr && !canJoin->IsOn());
}

void SearchingController::SearchNotify() { onSearchParamsChanged.Invoke(CurrentSearch()); }

// A closed form keeps the button active, since a press opens it. An open form needs one filter or
// a valid name: with both toggles on and any country chosen, the name alone decides, while
// switching one toggle off is enough even with an invalid name.
void SearchingController::CheckSearchButtonActivity() {
    bool active = !isSearchEnabled;
    if (!active) {
        const Clans::ClanSearch search = CurrentSearch();
        active = search.publicOnly || search.canJoin || !search.country.empty() ||
                 !ValidateHelper::GetClanNameValidationError(search.search);
    }
    if (auto* button = searchButton.Get()) button->GetGameObject()->SetActive(active);
    if (auto* inactive = inactiveSearchButton.Get()) inactive->SetActive(!active);
}

// Closing twice is harmless to listeners, as the finished event goes out just for an open form.
// The flag falls before the event, so listeners see the form closed.
void SearchingController::CloseSearch() {
    if (!isSearchEnabled) return;
    isSearchEnabled = false;
    if (auto* field = clanNameInputField.Get()) field->GetGameObject()->SetActive(false);
    onSearchingFinished.Invoke();
    StopAllRoutines();
    CheckSearchButtonActivity();
}

}  // namespace Clans::UI
