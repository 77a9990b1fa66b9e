#pragma once

#include <memory>
#include <string>
#include <vector>

#include "clans/fragments/Fragment.h"
#include "clans/fragments/FragmentsController.h"
#include "foundation/ui/InfiniteList.h"
#include "framework/core/GameInterfaces.h"
#include "platform/ui/Controls.h"

namespace Clans {
class Warehouse;
}

namespace Clans::UI {

class ResourceRequestFragment;

// A resource row: the resource's name, icon and the amount a request asks for.
class GameResourceItem : public engine::Component {
public:
    engine::Ref<ui::Text> nameText;
    engine::Ref<ui::Text> amountText;
    engine::Ref<ui::Image> resourceImage;
    engine::Ref<ui::Button> button;

    Block<GameResourceItem*> onClick;

    void SetData(const GameResource& gameResource, double amount, const std::string& amountStr);
    void UpdateView(const std::string& amountStr);
    const std::optional<::GameResource>& Resource() const { return gameResource; }
    void SetResource(const ::GameResource& value) { gameResource = value; }
    double Amount() const { return amount; }
    void SetAmount(double value) { amount = value; }

    void Awake() override;
    void OnDestroy() override { onClick = nullptr; }

private:
    std::optional<::GameResource> gameResource;
    double amount = 0;
};

// The rows of the request page: a title row, then one row per available resource.
class RequestResourceInfiniteAdapter : public Korvel::UI::Additional::InfiniteAdapter {
public:
    static constexpr int typeTitle = 0;
    static constexpr int typeResource = 1;

    RequestResourceInfiniteAdapter(ResourceRequestFragment* fragment, Warehouse* warehouse, IGameAdapter* game);

    int GetTypeByIndex(int index) override { return index == 0 ? typeTitle : typeResource; }
    void BindItem(engine::GameObject* item, int index, int type) override;
    bool IsValidIndex(int index) override;
    engine::GameObject* InstantiatePrefab(engine::GameObject* prefab) override;
    void OnResourceSelected(GameResourceItem* item);

    const std::vector<::GameResource>& Resources() const { return resources; }
    bool RequestsLocked() const { return requestsLocked; }

private:
    engine::Ref<ResourceRequestFragment> fragment;
    Warehouse* warehouse = nullptr;
    IGameAdapter* game = nullptr;
    std::vector<::GameResource> resources;  // fixed while the page is open
    bool requestsLocked = false;
};

// The page that asks the clan for one of the game's shareable resources; a success closes it, a failure frees the rows.
class ResourceRequestFragment : public Fragment {
public:
    // Set in the template: the list.
    engine::Ref<Korvel::UI::Additional::VerticalInfiniteController> controller;
    engine::Color backgroundColor;

    ResourceRequestFragment();
    void Inject(Warehouse* warehouse, IGameAdapter* game);
    FragmentKind Kind() const override { return FragmentKind::ResourceRequest; }
    void OnPageStart() override;

    void ShowLoader();
    void HideLoader() { Fragment::HideLoader(); }
    void Close() { CloseRequest(); }
    const std::shared_ptr<RequestResourceInfiniteAdapter>& Adapter() const { return adapter; }

private:
    engine::Routine FillList();
    std::shared_ptr<RequestResourceInfiniteAdapter> adapter;
};

}  // namespace Clans::UI
