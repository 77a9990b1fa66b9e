/*
 * Declares the parts of the page where a player collects donations: a row component, the adapter
 * that supplies rows to an infinite list, and the page that holds the adapter. The list works by
 * index and type, so the adapter mixes donation rows and one divider row in a single index range.
 * Donations are shared pointers held by both the adapter and the row showing them, while services
 * such as the warehouse, profile cache and game arrive as plain pointers. Rows and page are
 * components created without arguments, so Inject has to supply these services before they are
 * needed.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clans/core/config/IconContainers.h"
#include "clans/core/resourceshare/ResourceRecords.h"
#include "clans/fragments/Fragment.h"
#include "clans/fragments/FragmentsController.h"
#include "foundation/ui/InfiniteList.h"
#include "framework/core/GameInterfaces.h"
#include "platform/ui/Controls.h"

namespace Clans {
// Only named here, because this header uses them through pointers. A source file that calls their
// methods has to include their own headers.
class Warehouse;
class PlayerProfileCache;
class IPlayerProfile;
}  // namespace Clans

namespace Clans::UI {

class PredefinedIconView;

// The clock the take page reads (the trusted time, Unix seconds).
using ActualTimeSource = std::function<int64_t()>;

// A donation row: the donor, the amount, the resource and the time left before it is forgotten.
class ResourceTakeItem : public engine::Component {
public:
    static constexpr float lockTime = 0.2f;

    // BuildResourceTakePage fills these references once, on the template row. Their targets sit
    // under the row itself, so each copy of the template gets its own set. A new field here also
    // needs wiring there.
    engine::Ref<PredefinedIconView> playerIcon;
    engine::Ref<ui::Text> nicknameText;
    engine::Ref<ui::Text> amountText;
    engine::Ref<ui::Text> timerText;
    engine::Ref<ui::Image> resourceImage;
    // Two backgrounds of the same size in one row. The template gives lockedCanvas an alpha of 0,
    // so a row starts with its normal look.
    engine::Ref<ui::CanvasGroup> defaultCanvas;
    engine::Ref<ui::CanvasGroup> lockedCanvas;

    void Inject(std::shared_ptr<const PredefinedIconsContainer> icons, PlayerProfileCache* cache,
                const WarehouseConfig* warehouseConfig, IGameAdapter* gameAdapter);
    void SetData(int index, std::shared_ptr<IncomingDonation> donation, const GameResource* resource,
                 int64_t actualTime);
    void UpdateTimer(int64_t actualTime);
    void Lock(Block<> onComplete);

    bool Initialized() const { return initialized; }
    int Index() const { return index; }
    // Returns a reference to the row's own pointer, not a copy. Once the row is given another
    // donation, the reference reads the new one, so copy the pointer to hold on to the current
    // donation.
    const std::shared_ptr<IncomingDonation>& Donation() const { return donation; }
    ui::RectTransform* RectTransform();
    bool Disposed() const { return disposed; }

    void OnDestroy() override;

private:
    void OnProfile(IPlayerProfile* profile);

    std::shared_ptr<const PredefinedIconsContainer> playerIcons;
    // Not owned, like the two pointers below: the row never frees these objects, and they must
    // outlive its use of them. The icons above are shared and stay alive with the row.
    PlayerProfileCache* profileCache = nullptr;
    const WarehouseConfig* config = nullptr;
    IGameAdapter* game = nullptr;
    bool disposed = false;
    bool initialized = false;
    // -1 is no list position, so an unbound row can't be mistaken for row 0.
    int index = -1;
    // Shared with the adapter's list, so the donation stays alive while the row shows it even if
    // the list lets go of it first.
    std::shared_ptr<IncomingDonation> donation;
    engine::Ref<ui::RectTransform> rectTransform;
    // Starts at -1 so that a real value of 0 seconds still counts as different from what a fresh
    // row shows.
    int64_t shownSeconds = -1;  // the time left the timer text shows
};

// The rows of the take page and the take animation.
class ResourceTakeInfiniteAdapter : public Korvel::UI::Additional::InfiniteAdapter,
                                    public std::enable_shared_from_this<ResourceTakeInfiniteAdapter> {
public:
    // The type numbers follow the order in which BuildResourceTakePage adds its templates:
    // donation row first, divider second. Change both places together.
    static constexpr int typeResource = 0;
    static constexpr int typeNewMessage = 1;
    static constexpr float scrollSpeed = 320;
    static constexpr float scrollMaxMoveTime = 0.6f;
    static constexpr float moveItemYSpeed = 240;
    static constexpr float slideOutX = -320;
    static constexpr float slideOutTime = 0.2f;
    static constexpr float dividerFadeTime = 0.2f;

    // shared_from_this can't be used inside the constructor and later works only if a shared_ptr
    // owns the adapter, so create it with make_shared rather than on the stack.
    ResourceTakeInfiniteAdapter(Warehouse* warehouse, std::shared_ptr<const PredefinedIconsContainer> playerIcons,
                                PlayerProfileCache* profileCache, IGameAdapter* game, ActualTimeSource chronometer,
                                ui::CanvasGroup* canvasGroup);

    // The divider takes up a list index of its own. With newMessageIndex at 3, index 3 is the
    // divider and 0, 1, 2 and 4 are donation rows. At the initial -1 no list index matches, so
    // every row is a donation.
    int GetTypeByIndex(int index) override { return index == newMessageIndex ? typeNewMessage : typeResource; }
    void BindItem(engine::GameObject* item, int index, int type) override;
    void UnbindItem(engine::GameObject* item, int index, int type) override;
    bool IsValidIndex(int index) override;
    engine::GameObject* InstantiatePrefab(engine::GameObject* prefab) override;
    void SetupParent(ui::RectTransform* item, ui::RectTransform* parent) override;

    void Validate(Block<> onComplete);
    void Tick();
    void TakeResources(Block<> onComplete);
    void Dispose();

    // The time the scroll to the top takes from a content at y.
    static float ScrollToTopTime(float contentY);

    int NewMessageIndex() const { return newMessageIndex; }
    // A reference to the live vector, as with Items below. Don't loop over it while calling
    // something that may add or remove entries.
    const std::vector<std::shared_ptr<IncomingDonation>>& Donations() const { return donations; }
    const std::vector<engine::Ref<ResourceTakeItem>>& Items() const { return items; }
    bool OnTaking() const { return onTaking; }
    bool Disposed() const { return disposed; }
    float CurrentTakePosition() const { return currentTakePosition; }
    int LockedItemsCount() const { return lockedItemsCount; }

private:
    Korvel::UI::Additional::VerticalInfiniteController* List() const;
    ui::RectTransform* Content() const;
    // Calling an empty std::function throws, so a missing clock reads as 0, the start of Unix
    // time.
    int64_t Now() const { return chronometer ? chronometer() : 0; }
    void AnimateItems();
    void AnimateItem(ResourceTakeItem* row);
    void ItemDone(ResourceTakeItem* row, bool accepted);
    void CheckComplete();

    Warehouse* warehouse = nullptr;
    std::shared_ptr<const PredefinedIconsContainer> playerIcons;
    PlayerProfileCache* profileCache = nullptr;
    IGameAdapter* game = nullptr;
    ActualTimeSource chronometer;
    engine::Ref<ui::CanvasGroup> canvasGroup;
    int newMessageIndex = -1;
    std::vector<std::shared_ptr<IncomingDonation>> donations;
    bool disposed = false;
    bool onTaking = false;
    bool takeStarted = false;
    float currentTakePosition = 0;
    float restX = 0;  // where rows stand before they slide out
    int lockedItemsCount = 0;
    int movingCount = 0;  // rows still travelling to the take position or sliding out
    int boundDuringTake = 0;
    Block<> onComplete;
    std::vector<engine::Ref<ResourceTakeItem>> items;
    std::vector<engine::Ref<ResourceTakeItem>> pendingRows;  // bound by the list while taking
    engine::Ref<engine::GameObject> newMessage;
};

// The page that lists the donations to the player's requests and hands them to the game.
class ResourceTakeFragment : public Fragment {
public:
    static constexpr float panelSlideTime = 0.2f;
    static constexpr float closeDelay = 0.4f;

    engine::Ref<Korvel::UI::Additional::VerticalInfiniteController> infiniteController;
    engine::Ref<ui::Button> takeActiveButton;
    engine::Ref<ui::Button> takeInactiveButton;
    engine::Ref<ui::RectTransform> takeContainer;
    engine::Ref<ui::CanvasGroup> scrollCanvasGroup;
    engine::Color loaderColor;
    engine::Color loaderTextColor;

    ResourceTakeFragment();
    // The page is created by AddComponent, which passes no constructor arguments, so its services
    // come in here. The warehouse is kept as a plain pointer and must outlive the page's use of
    // it.
    void Inject(Warehouse* warehouse, PlayerProfileCache* profileCache,
                std::shared_ptr<const PredefinedIconsContainer> playerIcons, IGameAdapter* game,
                ActualTimeSource chronometer);
    FragmentKind Kind() const override { return FragmentKind::ResourceTake; }
    void OnPageStart() override;
    void OnPageDestroy() override;
    void Update() override;

    void Take();
    // Holds null until the page has an adapter, so check it before use.
    const std::shared_ptr<ResourceTakeInfiniteAdapter>& Adapter() const { return adapter; }
    bool Closing() const { return closing; }

private:
    void ValidationFinished();
    void ProfilesLoaded();
    void StartClosing();
    engine::Routine FillList();

    Warehouse* warehouse = nullptr;
    std::shared_ptr<ResourceTakeInfiniteAdapter> adapter;
    bool listing = false;
    bool closing = false;
};

}  // namespace Clans::UI
