/*
 * Declares the rankings header in a portrait and a landscape form, the tab switches they use and a
 * base for pages with indexed tabs. A switch turns toggles into a type or an index and announces
 * it; a header listens to its switch and to the search form, and shows or hides its containers to
 * match. The owner injects the data before Start and passes in the countries when a world answer
 * comes.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "clans/core/config/IconContainers.h"
#include "clans/core/model/ClanModels.h"
#include "clans/fragments/Fragment.h"
#include "clans/fragments/FragmentsController.h"
#include "clans/fragments/top/TopTypes.h"
#include "clans/widgets/CommonViews.h"
#include "clans/widgets/Loaders.h"
#include "foundation/ui/TypedEvents.h"
#include "platform/ui/Controls.h"

class ClanCore;

namespace Clans::UI {

class SearchingController;

namespace ClanTop {

// The three tabs of the rankings; only a tab turning on is reported.
class TopSwitchController : public engine::Component {
public:
    engine::Ref<ui::Toggle> localTop;
    engine::Ref<ui::Toggle> worldTop;
    engine::Ref<ui::Toggle> newTop;
    // The last tab that turned on; Local until a toggle reports otherwise.
    Clans::UI::TopType topType = Clans::UI::TopType::Local;
    TopTypeEvent onTopTypeChanged;

    Clans::UI::TopType TopType() const { return topType; }
    TopTypeEvent& OnTopTypeChanged() { return onTopTypeChanged; }

    void Start() override;
};

}  // namespace ClanTop

namespace BaseTop {

// Tabs by index; only a toggle turning on is reported.
class TopSwitchController : public engine::Component {
public:
    // The order matters: a toggle's position is the index that listeners receive.
    std::vector<engine::Ref<ui::Toggle>> toggleList;
    int index = 0;
    Korvel::UI::Additional::IntEvent onTopSwitched;

    int Index() const { return index; }
    Korvel::UI::Additional::IntEvent& OnTopSwitched() { return onTopSwitched; }

    void Start() override;
};

}  // namespace BaseTop

// The rankings header in portrait: tabs, the local top's flag, the world top's best countries and
// the create-clan button; while the search form is open it shows the search rows and rolls up.
class ClanTopRollable : public RollableItem {
public:
    engine::Ref<ClanTop::TopSwitchController> topSwitch;
    engine::Ref<ui::Image> playerCountryImage;
    std::vector<engine::Ref<CountryTopView>> countryTopViews;
    // Shown while the search form is open and hidden when it closes, the opposite of
    // topTabsContainer.
    std::vector<engine::Ref<engine::GameObject>> searchContainers;
    engine::Ref<engine::GameObject> topTabsContainer;
    // Visible on the world tab, outside a search and with countries at hand; SwitchTop and
    // UpdateCountriesTop both maintain this.
    engine::Ref<engine::GameObject> countryTopContainer;
    // Hidden for a player who is in a clan and during a search.
    engine::Ref<engine::GameObject> createClanContainer;
    engine::Ref<engine::GameObject> rollupContainer;
    engine::Ref<ui::Button> createClanButton;

    // Has to precede Start, which reads the form, the flag and the current country just once.
    void Inject(ClanCore* core, std::shared_ptr<const CountriesContainer> countries, SearchingController* searching,
                std::string currentCountry);
    ui::Button* CreateClanButton() const { return createClanButton.Get(); }
    ClanTop::TopSwitchController* TopSwitch() const { return topSwitch.Get(); }
    // Null and an empty list both mean that there are no countries to show.
    void UpdateCountriesTop(const std::vector<CountryTopEntry>* countriesEntry);
    Clans::UI::TopType TopType() const { return topType; }
    bool HasCountryTop() const { return hasCountryTop; }

    void Start() override;

private:
    void CreateClanCheck();
    // Applies a top even if it is already the current one; OnTopChanged is the variant that skips
    // repeats.
    void SwitchTop(Clans::UI::TopType type);
    void OnTopChanged(Clans::UI::TopType type);
    void OnSearchStarted();
    void OnSearchFinished();
    // Rolls the header down at the end of the frame.
    engine::Routine PostRolldown();

    ClanCore* core = nullptr;
    std::shared_ptr<const CountriesContainer> countries;
    engine::Ref<SearchingController> searching;
    // The top the header has applied. It can differ from the switch's value for a moment, because
    // the switch stores its tab before it notifies the header.
    Clans::UI::TopType topType = Clans::UI::TopType::Local;
    // Remembers whether the last world answer filled the country views, so the container can be
    // restored after a tab change or a search.
    bool hasCountryTop = false;
    std::string currentCountry;
};

// The same header for a landscape layout: nothing rolls, country names are shown with the flags.
class ClanTopControllerLandscape : public engine::Component {
public:
    engine::Ref<ClanTop::TopSwitchController> topSwitch;
    engine::Ref<ui::Image> playerCountryImage;
    engine::Ref<ui::Text> playerCountryName;
    std::vector<engine::Ref<CountryTopView>> countryTopViews;
    std::vector<engine::Ref<engine::GameObject>> searchContainers;
    // Hidden during a search in addition to the tabs; the portrait header has no such list.
    std::vector<engine::Ref<engine::GameObject>> topContainers;
    engine::Ref<engine::GameObject> topTabsContainer;
    engine::Ref<engine::GameObject> countryTopContainer;
    engine::Ref<engine::GameObject> createClanContainer;
    engine::Ref<ui::Button> createClanButton;

    void Inject(ClanCore* core, std::shared_ptr<const CountriesContainer> countries, SearchingController* searching,
                std::string currentCountry);
    ui::Button* CreateClanButton() const { return createClanButton.Get(); }
    ClanTop::TopSwitchController* TopSwitch() const { return topSwitch.Get(); }
    // Unlike portrait, fills in localized country names beside the flags.
    void UpdateCountriesTop(const std::vector<CountryTopEntry>* countriesEntry);
    Clans::UI::TopType TopType() const { return topType; }

    void Start() override;

private:
    void CreateClanCheck();
    void SwitchTop(Clans::UI::TopType type);
    void OnSearchStarted();
    void OnSearchFinished();

    ClanCore* core = nullptr;
    std::shared_ptr<const CountriesContainer> countries;
    engine::Ref<SearchingController> searching;
    Clans::UI::TopType topType = Clans::UI::TopType::Local;
    bool hasCountryTop = false;
    std::string currentCountry;
};

// A page with a tab switch and a small loader; the game has no page of this kind.
class BaseTopFragment : public Fragment {
public:
    engine::Ref<BaseTop::TopSwitchController> topSwitchController;
    engine::Ref<CircleLoader> circleLoader;

    FragmentKind Kind() const override { return FragmentKind::InGameFragment; }
    // A missing loader counts as idle.
    bool IsCircleLoaderWork() const { return circleLoader && circleLoader->IsWork(); }
    BaseTop::TopSwitchController* TopSwitchController() const { return topSwitchController.Get(); }
    void ShowCircleLoader();
    void HideCircleLoader();
    virtual void OnCircleLoaderShowed() {}
    // OnPageStart calls this with index 0 and force set; later calls come from the tabs with force
    // off.
    virtual void SwitchTop(int index, bool force) = 0;

    void OnPageStart() override;

protected:
    BaseTopFragment() = default;
    BaseTopFragment(const BaseTopFragment&) = default;
};

}  // namespace Clans::UI
