/*
 * Drives a flag carousel and turns the flag it rests on into a selected country code. Setup asks
 * the subclass for an adapter, which maps list indices to flags and codes and hands sprites to the
 * carousel's items. Initiate then places the list and listens to the paginator, whose snaps reach
 * SelectIndex; that updates the name, stores the code and reports it. Setup has to come first,
 * because without an adapter the placing and stepping calls return at once.
 */
#include "clans/widgets/CountrySelector.h"

#include <algorithm>

#include "clans/core/config/ClansLocalization.h"
#include "clans/widgets/CommonViews.h"
#include "platform/engine/GameObject.h"

namespace Clans::UI {

namespace {
// A missing flag gives an empty code, which is how an empty list ends up reporting one.
std::string NameOf(const ui::SpritePtr& flag) { return flag ? flag->name : std::string(); }
}  // namespace

// ---- CountryListBaseAdapter ----

void CountryListBaseAdapter::BindItem(engine::GameObject* item, int index, int /*type*/) {
    if (auto* view = item != nullptr ? item->GetComponent<FlagView>() : nullptr) view->SetSprite(FlagAt(index));
}

void CountryListBaseAdapter::UnbindItem(engine::GameObject* item, int /*index*/, int /*type*/) {
    // Clears the sprite so that an item taken out of use does not keep its old flag.
    if (auto* view = item != nullptr ? item->GetComponent<FlagView>() : nullptr) view->SetSprite(nullptr);
}

engine::GameObject* CountryListBaseAdapter::InstantiatePrefab(engine::GameObject* prefab) {
    return prefab != nullptr ? engine::Instantiate(prefab) : nullptr;
}

// ---- CountryListContainerAdapter ----

bool CountryListContainerAdapter::IsValidIndex(int index) { return index >= startIndex && index < Count(); }

ui::SpritePtr CountryListContainerAdapter::FlagAt(int index) {
    // With a start index of 1, index 0 gives no flag although the container has one there.
    return IsValidIndex(index) ? (*countries)[index] : nullptr;
}

// An unknown code falls back to the container's default country. The result may lie before
// startIndex, or be -1 without a container, so callers pass it through ClampIndex.
int CountryListContainerAdapter::GetCountryIndex(const std::optional<std::string>& country) {
    if (!countries) return -1;
    const int index = countries->GetCountryIndex(country);
    return index == -1 ? countries->DefaultCountryIndex() : index;
}

// The lower bound is applied last. With 5 flags and start 1, 9 becomes 4 and 0 becomes 1; without
// flags the result is 1, not -1.
int CountryListContainerAdapter::ClampIndex(int index) { return std::max(startIndex, std::min(index, Count() - 1)); }

std::string CountryListContainerAdapter::GetCountryByIndex(int index) { return NameOf(FlagAt(ClampIndex(index))); }

// ---- CountryListArrayAdapter ----

bool CountryListArrayAdapter::IsValidIndex(int index) {
    return index >= 0 && index < static_cast<int>(countries.size());
}

ui::SpritePtr CountryListArrayAdapter::FlagAt(int index) {
    return IsValidIndex(index) ? countries[static_cast<size_t>(index)] : nullptr;
}

int CountryListArrayAdapter::GetCountryIndex(const std::optional<std::string>& country) {
    // Searches this adapter's own array, as its order can differ from the container's.
    return CountriesContainer::GetCountryIndex(&countries, country);
}

int CountryListArrayAdapter::ClampIndex(int index) {
    // The size is cast before 1 is subtracted, so an empty array gives -1, raised to 0, instead of
    // a wrapped unsigned value.
    return std::max(0, std::min(index, static_cast<int>(countries.size()) - 1));
}

std::string CountryListArrayAdapter::GetCountryByIndex(int index) { return NameOf(FlagAt(ClampIndex(index))); }

// ---- BaseCountrySelector ----

void BaseCountrySelector::Setup(std::shared_ptr<const CountriesContainer> countries) {
    // CreateAdapter reads needAnyCountry here, so a later change of that flag needs another Setup.
    adapter = CreateAdapter(std::move(countries));
    if (HorizontalInfiniteController* list = infiniteController.Get()) list->SetAdapter(adapter);
}

void BaseCountrySelector::Initiate(const std::optional<std::string>& code) {
    if (!adapter) return;
    ScrollPaginator* pages = paginator.Get();
    // Subscribed once: a second placement must not report every snap twice.
    if (pages != nullptr && subscribed_.Get() != pages) {
        engine::Ref<BaseCountrySelector> self(this);
        pageToken_ = pages->OnPageSelected().AddListener([self](int index) {
            if (self) self->SelectIndex(index);
        });
        subscribed_ = pages;
    }
    // The list starts at the flag that is selected, also for a code the list has no flag for.
    const int index = adapter->ClampIndex(adapter->GetCountryIndex(code));
    if (HorizontalInfiniteController* list = infiniteController.Get()) list->Initiate(index);
    // Page 0 now stands for the starting flag, and the offset turns the paginator's pages into
    // list indices.
    if (pages != nullptr) pages->indexOffset = index;
    // The first placement also fires onCountryChange, not just later snaps.
    SelectIndex(index);
}

void BaseCountrySelector::Select(const std::optional<std::string>& code) {
    if (!adapter) return;
    const int index = adapter->ClampIndex(adapter->GetCountryIndex(code));
    if (HorizontalInfiniteController* list = infiniteController.Get()) list->ToIndex(index, false);
    if (ScrollPaginator* pages = paginator.Get()) {
        // The list rests at its start again: page 0 is the new flag, and a snap still running
        // would carry the list off it.
        pages->CancelAnimation();
        pages->ResetSelectedPageIndex();
        pages->indexOffset = index;
    }
    SelectIndex(index);
}

// Only the sign of direction counts. The selection is not changed here; it follows when the
// paginator reports the new page.
void BaseCountrySelector::Step(int direction) {
    ScrollPaginator* pages = paginator.Get();
    if (pages == nullptr || direction == 0 || !adapter) return;
    // The carousel's pages run the other way: the next flag lies one page to the left.
    const int page = pages->SelectedPageIndex() + (direction > 0 ? -1 : 1);
    // MoveToIndex counts opposite to SelectedPageIndex: from page 0, a step forward gives page -1
    // and the call MoveToIndex(1).
    pages->MoveToIndex(-page, false);
}

void BaseCountrySelector::SelectIndex(int index) {
    if (!adapter) return;
    const std::string code = adapter->GetCountryByIndex(index);
    if (ui::Text* text = countryText.Get()) text->SetText(ClansLocalization::Get(code, Modificator::DontModify));
    // Stored before the event, so a listener that reads Selected() sees the new code.
    selected = code;
    onCountryChange.Invoke(code);
}

void BaseCountrySelector::OnDestroy() {
    if (ScrollPaginator* pages = subscribed_.Get()) pages->OnPageSelected().RemoveListener(pageToken_);
}

// ---- the two pickers ----

std::shared_ptr<CountryListBaseAdapter> CountrySelector::CreateAdapter(std::shared_ptr<const CountriesContainer> countries) {
    // The start index has to be read before the pointer is moved into the adapter.
    const int start = countries ? countries->GetIndexOffset(needAnyCountry) : 0;
    return std::make_shared<CountryListContainerAdapter>(std::move(countries), start);
}

void SearchCountrySelector::Inject(std::shared_ptr<const CountriesContainer> container,
                                   std::optional<std::vector<std::string>> preferred) {
    // Stored before Setup, which calls CreateAdapter, where the preferred codes are read.
    countries = std::move(preferred);
    Setup(std::move(container));
}

std::shared_ptr<CountryListBaseAdapter> SearchCountrySelector::CreateAdapter(std::shared_ptr<const CountriesContainer> container) {
    CountriesContainer::Flags flags;
    // Without a container the list stays empty, so indices clamp to 0 and the code is empty.
    if (container) flags = container->GetCountriesSorted(needAnyCountry, countries);
    return std::make_shared<CountryListArrayAdapter>(std::move(container), std::move(flags));
}

}  // namespace Clans::UI
