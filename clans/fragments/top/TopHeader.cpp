/*
 * Drives the tab switches and the two rankings headers by showing and hiding containers. A tab
 * turning on is stored in its switch and then announced; the header reacts by switching tops, and
 * the search form's events swap the tab rows for the search rows and back. The world top's
 * countries arrive separately through UpdateCountriesTop, so each header remembers whether it has
 * any and shows them just on the world tab. Inject must run before Start, which makes the
 * subscriptions.
 */
#include "clans/fragments/top/TopHeader.h"

#include <algorithm>
#include <cctype>

#include "clans/core/ClanCore.h"
#include "clans/core/config/ClansLocalization.h"
#include "clans/fragments/top/SearchingController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"

namespace Clans::UI {

namespace {

// Tolerates an unset reference, so a layout may leave out a container.
void SetActive(const engine::Ref<engine::GameObject>& object, bool value) {
    if (auto* target = object.Get()) target->SetActive(value);
}

bool ActiveSelf(const engine::Ref<engine::GameObject>& object) { return object && object->ActiveSelf(); }

// Converts byte by byte. The unsigned char parameter matters: toupper is undefined for negative
// values, which bytes above 127 can be in a plain char.
std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// Fills the views from the first entries; returns how many were filled, the rest deactivated.
size_t FillCountryViews(const std::vector<engine::Ref<CountryTopView>>& views, const std::vector<CountryTopEntry>& entries,
                        const CountriesContainer* countries, bool withNames) {
    size_t i = 0;
    for (; i < views.size() && i < entries.size(); ++i) {
        auto* view = views[i].Get();
        // An empty slot still uses up its entry, so view and entry keep the same index and the
        // returned count is an index into the views.
        if (view == nullptr) continue;
        view->GetGameObject()->SetActive(true);
        const std::string& code = entries[i].name;
        std::optional<std::string> name;
        // Names are looked up by country code just for the landscape header; portrait leaves the
        // optional empty.
        if (withNames) name = ClansLocalization::Get(code, Modificator::DontModify);
        view->SetView(countries != nullptr ? (*countries)[code] : nullptr, name);
    }
    return i;
}

// Completes FillCountryViews, with its result as from: five views and three entries give 3, so the
// views at 3 and 4 are hidden.
void HideViewsFrom(const std::vector<engine::Ref<CountryTopView>>& views, size_t from) {
    for (size_t i = from; i < views.size(); ++i)
        if (auto* view = views[i].Get()) view->GetGameObject()->SetActive(false);
}

}  // namespace

namespace ClanTop {

void TopSwitchController::Start() {
    const engine::Ref<TopSwitchController> self(this);
    const std::pair<ui::Toggle*, Clans::UI::TopType> tabs[] = {{localTop.Get(), Clans::UI::TopType::Local},
                                                               {worldTop.Get(), Clans::UI::TopType::World},
                                                               {newTop.Get(), Clans::UI::TopType::Recomendations}};
    for (const auto& [toggle, type] : tabs) {
        if (toggle == nullptr) continue;
        // The type is captured with an initializer because C++17 does not allow a structured
        // binding to be captured by its plain name.
        toggle->onValueChanged.AddListener(engine::Guarded(self, [this, type = type](bool on) {
            if (!on) return;
            // Stored before the event, so a listener that asks TopType gets the new tab.
            topType = type;
            onTopTypeChanged.Invoke(type);
        }));
    }
}

}  // namespace ClanTop

namespace BaseTop {

void TopSwitchController::Start() {
    if (toggleList.empty()) return;
    const engine::Ref<TopSwitchController> self(this);
    // The reported index is the position in toggleList; a skipped empty slot does not shift the
    // tabs after it.
    for (size_t i = 0; i < toggleList.size(); ++i) {
        auto* toggle = toggleList[i].Get();
        if (toggle == nullptr) continue;
        toggle->onValueChanged.AddListener(engine::Guarded(self, [this, i](bool on) {
            if (!on) return;
            index = static_cast<int>(i);
            onTopSwitched.Invoke(index);
        }));
    }
}

}  // namespace BaseTop

// ---- portrait header

void ClanTopRollable::Inject(ClanCore* coreValue, std::shared_ptr<const CountriesContainer> countriesValue,
                             SearchingController* searchingValue, std::string country) {
    core = coreValue;
    countries = std::move(countriesValue);
    searching = searchingValue;
    currentCountry = std::move(country);
}

void ClanTopRollable::Start() {
    const engine::Ref<ClanTopRollable> self(this);
    if (auto* form = searching.Get()) {
        form->OnSearchingStarted().AddListener(engine::Guarded(self, [this] { OnSearchStarted(); }));
        form->OnSearchingFinished().AddListener(engine::Guarded(self, [this] { OnSearchFinished(); }));
    }
    if (auto* tabs = topSwitch.Get())
        tabs->OnTopTypeChanged().AddListener(engine::Guarded(self, [this](Clans::UI::TopType type) { OnTopChanged(type); }));
    if (auto* flag = playerCountryImage.Get()) flag->SetSprite(countries ? (*countries)[currentCountry] : nullptr);
    CreateClanCheck();
    // Calls SwitchTop directly because OnTopChanged ignores a type equal to the current one. The
    // header starts as Local, so the first roll down would otherwise be lost on the local tab.
    SwitchTop(topSwitch ? topSwitch->TopType() : topType);
}

void ClanTopRollable::CreateClanCheck() {
    // Without a core the button is shown, as for a player who has no clan.
    SetActive(createClanContainer, core == nullptr || !core->State().IsUserInClan());
}

// Hides the countries when leaving the world top and shows them when entering it, if there are
// any. Called with World while already on World, both steps run and the container ends up matching
// hasCountryTop; OnSearchFinished relies on this to restore it.
void ClanTopRollable::SwitchTop(Clans::UI::TopType type) {
    if (topType == Clans::UI::TopType::World) SetActive(countryTopContainer, false);
    if (type == Clans::UI::TopType::World) SetActive(countryTopContainer, hasCountryTop);
    topType = type;
    if (GetGameObject()->ActiveInHierarchy()) StartRoutine(PostRolldown());
}

engine::Routine ClanTopRollable::PostRolldown() {
    // The wait puts the roll down after the container changes made in the current frame.
    co_await engine::WaitForEndOfFrame();
    Rolldown();
}

void ClanTopRollable::OnTopChanged(Clans::UI::TopType type) {
    if (type != topType) SwitchTop(type);
}

// Leaves topType alone, so that OnSearchFinished can bring back the same top.
void ClanTopRollable::OnSearchStarted() {
    for (const auto& object : searchContainers) SetActive(object, true);
    SetActive(topTabsContainer, false);
    SetActive(countryTopContainer, false);
    SetActive(createClanContainer, false);
    SetActive(rollupContainer, true);
    Rollup();
}

void ClanTopRollable::OnSearchFinished() {
    for (const auto& object : searchContainers) SetActive(object, false);
    SetActive(topTabsContainer, true);
    SetActive(rollupContainer, false);
    CreateClanCheck();
    SwitchTop(topType);
}

// Takes the countries of a world answer. Null or empty input clears the flag as well as the view,
// so a later switch to the world tab does not show old countries.
void ClanTopRollable::UpdateCountriesTop(const std::vector<CountryTopEntry>* entries) {
    if (entries == nullptr || entries->empty()) {
        hasCountryTop = false;
        SetActive(countryTopContainer, false);
        return;
    }
    const size_t filled = FillCountryViews(countryTopViews, *entries, countries.get(), false);
    hasCountryTop = filled > 0;
    // With entries present, a zero here means that the layout has no country views.
    if (!hasCountryTop) {
        SetActive(countryTopContainer, false);
        return;
    }
    const bool world = (topSwitch ? topSwitch->TopType() : topType) == Clans::UI::TopType::World;
    // Rolls down just when the container appears; refreshing one that is already visible leaves
    // the header where it is.
    if (world && !ActiveSelf(countryTopContainer)) {
        SetActive(countryTopContainer, true);
        if (GetGameObject()->ActiveInHierarchy()) StartRoutine(PostRolldown());
    }
    HideViewsFrom(countryTopViews, filled);
}

// ---- landscape header

void ClanTopControllerLandscape::Inject(ClanCore* coreValue, std::shared_ptr<const CountriesContainer> countriesValue,
                                        SearchingController* searchingValue, std::string country) {
    core = coreValue;
    countries = std::move(countriesValue);
    searching = searchingValue;
    currentCountry = std::move(country);
}

void ClanTopControllerLandscape::Start() {
    const engine::Ref<ClanTopControllerLandscape> self(this);
    if (auto* form = searching.Get()) {
        form->OnSearchingStarted().AddListener(engine::Guarded(self, [this] { OnSearchStarted(); }));
        form->OnSearchingFinished().AddListener(engine::Guarded(self, [this] { OnSearchFinished(); }));
    }
    if (auto* tabs = topSwitch.Get()) {
        tabs->OnTopTypeChanged().AddListener(engine::Guarded(self, [this](Clans::UI::TopType type) {
            if (type != topType) SwitchTop(type);
        }));
    }
    if (auto* flag = playerCountryImage.Get()) flag->SetSprite(countries ? (*countries)[currentCountry] : nullptr);
    // The flag is accompanied by the country's localized name in capitals, taken once at start.
    if (auto* name = playerCountryName.Get()) name->SetText(Upper(ClansLocalization::Get(currentCountry, Modificator::DontModify)));
    CreateClanCheck();
    SwitchTop(topSwitch ? topSwitch->TopType() : topType);
}

void ClanTopControllerLandscape::CreateClanCheck() {
    SetActive(createClanContainer, core == nullptr || !core->State().IsUserInClan());
}

// Follows the same hide-then-show order as the portrait header, with no roll down to start.
void ClanTopControllerLandscape::SwitchTop(Clans::UI::TopType type) {
    if (topType == Clans::UI::TopType::World) SetActive(countryTopContainer, false);
    if (type == Clans::UI::TopType::World) SetActive(countryTopContainer, hasCountryTop);
    topType = type;
}

void ClanTopControllerLandscape::OnSearchStarted() {
    for (const auto& object : searchContainers) SetActive(object, true);
    // The landscape layout has further containers that belong to the tops; they go away with the
    // tabs and return in OnSearchFinished.
    for (const auto& object : topContainers) SetActive(object, false);
    SetActive(topTabsContainer, false);
    SetActive(countryTopContainer, false);
    SetActive(createClanContainer, false);
}

void ClanTopControllerLandscape::OnSearchFinished() {
    for (const auto& object : searchContainers) SetActive(object, false);
    for (const auto& object : topContainers) SetActive(object, true);
    SetActive(topTabsContainer, true);
    CreateClanCheck();
    SwitchTop(topType);
}

// Works like the portrait version but asks for names as well. The flag is kept even when another
// tab is selected, so SwitchTop can show the countries later.
void ClanTopControllerLandscape::UpdateCountriesTop(const std::vector<CountryTopEntry>* entries) {
    if (entries == nullptr || entries->empty()) {
        hasCountryTop = false;
        SetActive(countryTopContainer, false);
        return;
    }
    const size_t filled = FillCountryViews(countryTopViews, *entries, countries.get(), true);
    hasCountryTop = filled > 0;
    if (!hasCountryTop) {
        SetActive(countryTopContainer, false);
        return;
    }
    const bool world = (topSwitch ? topSwitch->TopType() : topType) == Clans::UI::TopType::World;
    if (world && !ActiveSelf(countryTopContainer)) SetActive(countryTopContainer, true);
    HideViewsFrom(countryTopViews, filled);
}

// ---- top page base

void BaseTopFragment::ShowCircleLoader() {
    if (auto* loader = circleLoader.Get()) loader->Show();
}

void BaseTopFragment::HideCircleLoader() {
    if (auto* loader = circleLoader.Get()) loader->Hide();
}

// The first tab is forced, since the switch already starts at index 0. The loader's listener is
// added after that, so a show event raised inside this first SwitchTop does not reach
// OnCircleLoaderShowed.
void BaseTopFragment::OnPageStart() {
    Fragment::OnPageStart();
    const engine::Ref<BaseTopFragment> self(this);
    if (auto* tabs = topSwitchController.Get())
        tabs->OnTopSwitched().AddListener(engine::Guarded(self, [this](int i) { SwitchTop(i, false); }));
    SwitchTop(0, true);
    if (auto* loader = circleLoader.Get()) loader->OnShow().AddListener(engine::Guarded(self, [this] { OnCircleLoaderShowed(); }));
}

}  // namespace Clans::UI
