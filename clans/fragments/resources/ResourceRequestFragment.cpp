/*
 * Lets the player pick one resource and sends the request for it to the warehouse. Inject builds
 * the adapter, which takes its resource list at that moment, and a routine started by OnPageStart
 * hands the adapter to the list. The adapter fills the rows and receives their taps. A tap locks
 * all rows, shows the loader and calls the warehouse; success closes the page, while failure
 * unlocks the rows and hides the loader. Inject has to run before the routine resumes, or the list
 * gets no adapter.
 */
#include "clans/fragments/resources/ResourceRequestFragment.h"

#include <fmt/format.h>

#include "clans/core/config/ClansLocalization.h"
#include "clans/core/resourceshare/Warehouse.h"
#include "clans/widgets/ScreenHelpers.h"
#include "foundation/core/ColorUtils.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/notifications/NotificationsFeature.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace Clans::UI {

void GameResourceItem::Awake() {
    if (auto* own = button.Get()) {
        // The listener reads onClick at the moment of the tap, not now, so the adapter can set the
        // callback after Awake has run.
        own->onClick.AddListener(engine::Guarded(engine::Ref<GameResourceItem>(this), [this] {
            DelegateUtils::SafeInvoke(onClick, this);
        }));
    }
}

void GameResourceItem::SetData(const ::GameResource& resource, double value, const std::string& amountStr) {
    gameResource = resource;
    amount = value;
    UpdateView(amountStr);
}

void GameResourceItem::UpdateView(const std::string& amountStr) {
    // Without a resource the row keeps whatever it showed before. Each widget is checked on its
    // own, so a template may leave some of them out.
    if (!gameResource) return;
    if (auto* name = nameText.Get()) name->SetText(ClansLocalization::Get(gameResource->nameKey, Modificator::ToUpper));
    if (auto* text = amountText.Get()) text->SetText(amountStr);
    if (auto* image = resourceImage.Get()) image->SetSprite(WidgetTemplates::CoreSprite(gameResource->icon));
}

RequestResourceInfiniteAdapter::RequestResourceInfiniteAdapter(ResourceRequestFragment* page, Warehouse* store,
                                                               IGameAdapter* gameAdapter)
    : fragment(page), warehouse(store), game(gameAdapter) {
    // Without a warehouse the list stays empty and the title is the only valid row.
    if (warehouse != nullptr) resources = warehouse->GenerateAvailableResourcesList();
}

bool RequestResourceInfiniteAdapter::IsValidIndex(int index) {
    // Index 0 is the title and resource n sits at index n + 1. With 3 resources, indexes 0 to 3
    // are valid and 4 is not.
    if (index < 0) return false;
    if (index == 0) return true;
    return static_cast<size_t>(index - 1) < resources.size();
}

engine::GameObject* RequestResourceInfiniteAdapter::InstantiatePrefab(engine::GameObject* prefab) {
    return prefab != nullptr ? engine::Instantiate(prefab, nullptr) : nullptr;
}

void RequestResourceInfiniteAdapter::BindItem(engine::GameObject* item, int index, int type) {
    if (item == nullptr) return;
    item->SetActive(true);
    // The title row needs no data, so being made active is all it gets. The index check also
    // protects the index - 1 lookup below.
    if (type != typeResource || !IsValidIndex(index) || index == 0) return;
    auto* row = item->GetComponent<GameResourceItem>();
    if (row == nullptr) return;
    const ::GameResource& resource = resources[static_cast<size_t>(index - 1)];
    const double amount = warehouse != nullptr ? warehouse->GetRequestingAmountOfResources(resource) : 0;
    row->SetAmount(amount);
    row->SetResource(resource);
    row->UpdateView(game != nullptr ? game->AmountToPrettyString(amount) : std::string());
    // Rows are recycled: one callback per row object.
    if (!row->onClick) row->onClick = [this](GameResourceItem* tapped) { OnResourceSelected(tapped); };
}

void RequestResourceInfiniteAdapter::OnResourceSelected(GameResourceItem* item) {
    if (requestsLocked || item == nullptr) return;
    // Locked before the request goes out, so further taps on any row are ignored while it runs.
    // Success leaves the lock on, because the page closes then.
    requestsLocked = true;
    ResourceRequestFragment* page = fragment.Get();
    if (page != nullptr) page->ShowLoader();
    engine::Ref<ResourceRequestFragment> guard(page);
    // A failed request frees the rows again: the page stays open, so the player may pick once more.
    FailBlock onFail = [this, guard](int64_t code, const std::string& message) {
        if (auto* alive = guard.Get(); alive != nullptr && !alive->Disposed()) {
            // The page owns this adapter: alive and not disposed means the adapter is too.
            if (alive->Adapter().get() == this) requestsLocked = false;
            alive->HideLoader();
        }
        // The warning and the log entry do not depend on the page, so they appear even if it was
        // closed before the answer came.
        if (auto* notifications = FeatureStorageUtils::Get<NotificationsFeature>()) {
            notifications->ShowNotification(Notification(
                NotificationType::Warning, ClansLocalization::Get("CLANS_ERROR_COMMON_TITLE", Modificator::DontModify)));
        }
        engine::LogError(fmt::format("OnResourceSelected: {}; {}", code, message));
    };
    if (warehouse == nullptr) {
        // Goes through the same failure path as a refused request, so the loader is hidden and the
        // rows are unlocked again.
        onFail(-1, "No required data");
        return;
    }
    const std::optional<::GameResource>& chosen = item->Resource();
    warehouse->RequestResource(
        chosen ? &*chosen : nullptr, item->Amount(),
        [guard] {
            if (auto* alive = guard.Get(); alive != nullptr && !alive->Disposed()) alive->CloseRequest();
        },
        onFail);
}

ResourceRequestFragment::ResourceRequestFragment() : backgroundColor(ColorUtils::FromHex(0x786656FFu)) {}

void ResourceRequestFragment::Inject(Warehouse* warehouse, IGameAdapter* game) {
    adapter = std::make_shared<RequestResourceInfiniteAdapter>(this, warehouse, game);
}

void ResourceRequestFragment::OnPageStart() {
    Fragment::OnPageStart();
    StartRoutine(FillList());
}

engine::Routine ResourceRequestFragment::FillList() {
    // The adapter is looked up only after the wait, so the one injected last before the next fixed
    // update is the one the list gets.
    co_await engine::WaitForFixedUpdate();
    if (auto* list = controller.Get(); list != nullptr && adapter) {
        list->SetAdapter(adapter);
        list->Initiate(0);
    }
}

void ResourceRequestFragment::ShowLoader() { Fragment::ShowLoader("", backgroundColor); }

}  // namespace Clans::UI
