#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clans/core/config/IconContainers.h"
#include "foundation/ui/InfiniteList.h"
#include "foundation/ui/ScreenComponents.h"
#include "foundation/ui/TypedEvents.h"
#include "platform/engine/Component.h"
#include "platform/ui/Graphics.h"

namespace Clans::UI {

using Korvel::UI::Additional::HorizontalInfiniteController;
using Korvel::UI::Additional::InfiniteAdapter;
using Korvel::UI::Additional::ScrollPaginator;
using Korvel::UI::Additional::StringEvent;

// Feeds the flag carousel: each item is a FlagView; a country's code is its flag's name.
class CountryListBaseAdapter : public InfiniteAdapter {
public:
    void BindItem(engine::GameObject* item, int index, int type) override;
    void UnbindItem(engine::GameObject* item, int index, int type) override;
    engine::GameObject* InstantiatePrefab(engine::GameObject* prefab) override;

    // The flag index of a code (the list's own rule for a code without a flag).
    virtual int GetCountryIndex(const std::optional<std::string>& country) = 0;
    // The code at an index clamped into the list; empty for a list without flags.
    virtual std::string GetCountryByIndex(int index) = 0;
    // The index clamped into the flags the list offers (the first one when it has none).
    virtual int ClampIndex(int index) = 0;

protected:
    virtual ui::SpritePtr FlagAt(int index) = 0;
};

// Every flag of the container from its start index: 0 with "any", 1 without.
class CountryListContainerAdapter : public CountryListBaseAdapter {
public:
    CountryListContainerAdapter(std::shared_ptr<const CountriesContainer> countriesValue, int startIndexValue)
        : countries(std::move(countriesValue)), startIndex(startIndexValue) {}

    bool IsValidIndex(int index) override;
    int GetCountryIndex(const std::optional<std::string>& country) override;
    std::string GetCountryByIndex(int index) override;
    int ClampIndex(int index) override;
    int StartIndex() const { return startIndex; }

protected:
    ui::SpritePtr FlagAt(int index) override;

private:
    int Count() const { return countries ? countries->Count() : 0; }
    std::shared_ptr<const CountriesContainer> countries;
    int startIndex = 0;
};

// A flag array of its own (the container's flags with the preferred codes first).
class CountryListArrayAdapter : public CountryListBaseAdapter {
public:
    CountryListArrayAdapter(std::shared_ptr<const CountriesContainer> containerValue, CountriesContainer::Flags flags)
        : container(std::move(containerValue)), countries(std::move(flags)) {}

    bool IsValidIndex(int index) override;
    int GetCountryIndex(const std::optional<std::string>& country) override;
    std::string GetCountryByIndex(int index) override;
    int ClampIndex(int index) override;
    const CountriesContainer::Flags& Flags() const { return countries; }

protected:
    ui::SpritePtr FlagAt(int index) override;

private:
    std::shared_ptr<const CountriesContainer> container;
    CountriesContainer::Flags countries;
};

// An endless carousel of flags that snaps to one flag at a time; the snapped flag is the
// selected country, shown by its localised name and reported as a code.
class BaseCountrySelector : public engine::Component {
public:
    engine::Ref<HorizontalInfiniteController> infiniteController;
    engine::Ref<ScrollPaginator> paginator;
    engine::Ref<ui::Text> countryText;
    // The arrows beside the flag, which tell that the flags swipe and step one flag each.
    engine::Ref<ui::Button> previousButton, nextButton;
    bool needAnyCountry = false;
    StringEvent onCountryChange;

    const std::optional<std::string>& Selected() const { return selected; }
    StringEvent& OnCountryChange() { return onCountryChange; }
    bool NeedAnyCountry() const { return needAnyCountry; }
    const std::shared_ptr<CountryListBaseAdapter>& Adapter() const { return adapter; }

    void Setup(std::shared_ptr<const CountriesContainer> countries);
    // The first placement at a code; the carousel's snaps select from then on.
    void Initiate(const std::optional<std::string>& code);
    // Moves an initiated picker to a code without animation.
    void Select(const std::optional<std::string>& code);
    // Snaps the carousel one flag on (direction > 0) or back (< 0), as a swipe would.
    void Step(int direction);

    void OnDestroy() override;

protected:
    virtual std::shared_ptr<CountryListBaseAdapter> CreateAdapter(std::shared_ptr<const CountriesContainer> countries) = 0;
    BaseCountrySelector() = default;
    BaseCountrySelector(const BaseCountrySelector&) = default;

private:
    void SelectIndex(int index);

    std::shared_ptr<CountryListBaseAdapter> adapter;
    std::optional<std::string> selected;
    engine::Ref<ScrollPaginator> subscribed_;
    Korvel::UI::Additional::IntEvent::Token pageToken_ = 0;
};

// Every flag of the container, with or without "any".
class CountrySelector : public BaseCountrySelector {
public:
    void Inject(std::shared_ptr<const CountriesContainer> container) { Setup(std::move(container)); }

protected:
    std::shared_ptr<CountryListBaseAdapter> CreateAdapter(std::shared_ptr<const CountriesContainer> countries) override;
};

// The container's flags with the preferred codes first.
class SearchCountrySelector : public BaseCountrySelector {
public:
    std::optional<std::vector<std::string>> countries;

    void Inject(std::shared_ptr<const CountriesContainer> container, std::optional<std::vector<std::string>> preferred);

protected:
    std::shared_ptr<CountryListBaseAdapter> CreateAdapter(std::shared_ptr<const CountriesContainer> container) override;
};

}  // namespace Clans::UI
