/*
 * Declares an invite page and the row components it shows under three separate roots: rewards to
 * take, rewards already taken and plain clicks on the link. The page and its rows get their
 * services and sprites through Inject, and their pointers stay null until then. A reward row
 * reports a click as an event that carries its item, and the page has a request method taking that
 * same item type. The page also keeps its reward rows in a map, so a row can be found by key.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "clans/core/config/IconContainers.h"
#include "clans/fragments/Fragment.h"
#include "clans/fragments/FragmentsController.h"
#include "clans/widgets/CommonViews.h"
#include "foundation/ui/ButtonLoaderAnimator.h"
#include "framework/core/BackendModels.h"
#include "framework/spritepacks/SpritePack.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Event.h"

class ClanCore;
class ReferalsFeature;
class NotificationsFeature;
class IReferalsModule;

namespace Clans {
class IPlayerProfile;
}

namespace Clans::UI {

// A row of an invited player: his icon and name.
class InviteCellController : public engine::Component {
public:
    engine::Ref<PredefinedIconView> icon;
    engine::Ref<ui::Text> nicknameText;
    engine::Ref<SpritePackView> currencyIconView;  // optional

    // The icon container has a field to stay in, but the currency pack has none, so it can only be
    // put to use during this call.
    void Inject(const PredefinedIconsContainer* iconsContainer, const SpritePack* currencyIconPack);
    void SetData(IPlayerProfile* profile);
    void UpdateView();
    IPlayerProfile* Profile() const { return profile; }

private:
    const PredefinedIconsContainer* iconsContainer = nullptr;
    // Raw and not owned: the row does not keep the profile alive, and it is null at first.
    IPlayerProfile* profile = nullptr;
};

// The take button of a row whose reward is still to take.
class RewardController : public engine::Component {
public:
    using RewardedItemEvent = ui::Event<RewardedItemPtr>;

    engine::Ref<ui::Text> rewardText;
    engine::Ref<ui::Button> button;
    engine::Ref<Korvel::UI::ButtonLoaderAnimator> buttonAnimator;
    engine::Ref<ui::CanvasGroup> awardGroup;
    engine::Ref<ui::CanvasGroup> takenGroup;
    // Passes the clicked row's item, so one listener can serve many rows and still know which
    // reward was meant.
    RewardedItemEvent onClick;

    // The item is kept for the click event, while the amount has no field and cannot be read back
    // from the row.
    void Inject(RewardedItemPtr item, double reward);
    void RewardTaken();
    void RewardNotTaken();
    const RewardedItemPtr& Item() const { return item; }
    RewardedItemEvent& OnClick() { return onClick; }

    void Start() override;
    void OnDestroy() override;

private:
    void Clicked();
    RewardedItemPtr item;
};

// A row of one click on the invite link: when it happened.
class UncollectedInviteController : public engine::Component {
public:
    engine::Ref<ui::Text> timeText;
    void SetTimestamp(int64_t timestamp);
};

// The invite page: the player's link and clan code to share, the reward per invite, the installs
// to take rewards for, those already taken and the link's clicks.
class InvitesFragment : public Fragment {
public:
    engine::Ref<engine::GameObject> availablePrefab;
    engine::Ref<engine::GameObject> collectedPrefab;
    engine::Ref<engine::GameObject> uncollectedPrefab;
    engine::Ref<ui::Text> title;
    engine::Ref<ui::Image> background;
    engine::Ref<engine::GameObject> clanCodeContainer;
    engine::Ref<ui::Text> clanCodeDescription;
    engine::Ref<ui::Button> clanCodeButton;
    engine::Ref<ui::Text> linkText;
    engine::Ref<ui::Button> linkCodeButton;
    engine::Ref<ui::Text> rewardText;
    engine::Ref<ui::RectTransform> availableRoot;
    engine::Ref<ui::RectTransform> collectedRoot;
    engine::Ref<ui::RectTransform> uncollectedRoot;
    engine::Ref<SpritePackView> currencyImage;
    engine::Ref<engine::GameObject> noEventsCap;

    void Inject(ClanCore* core, ReferalsFeature* referals, const PredefinedIconsContainer* playerIcons,
                const SpritePack* currencyIconPack, NotificationsFeature* notifications);

    FragmentKind Kind() const override { return FragmentKind::Invites; }
    void OnPageStart() override;

    void LoadAll();
    void TakeRewardRequest(const RewardedItemPtr& item);

    // Hands out the page's own map, not a copy, so a held reference sees later changes.
    const std::map<std::string, engine::Ref<RewardController>>& RewardButtons() const { return rewardButtons; }

private:
    IReferalsModule* Module() const;
    // An empty optional tells "no id" apart from an id that is an empty string.
    std::optional<std::string> LocalPlayerId() const;
    void LoadLink();
    void LoadRewardInformation();
    void LoadProfiles();
    void DelayedError();
    void UpdateView();
    engine::GameObject* MakeRow(engine::GameObject* prefab, ui::RectTransform* root);
    void ShareClanCode();
    void ShareLink();
    // The return type is deduced, so the body must come before the first call in a source file.
    template <class F>
    auto Guarded(F f);

    // Borrowed pointers: the class declares no destructor to free them, so their targets must live
    // as long as the page uses them.
    ClanCore* core = nullptr;
    ReferalsFeature* referals = nullptr;
    const PredefinedIconsContainer* playerIcons = nullptr;
    const SpritePack* currencyIconPack = nullptr;
    NotificationsFeature* notifications = nullptr;
    // Null at first, which keeps "nothing loaded" distinct from a reward of zero.
    std::shared_ptr<RewardInformation> rewardInformation;
    // One row per key, sorted by key and not by place on screen.
    std::map<std::string, engine::Ref<RewardController>> rewardButtons;
};

}  // namespace Clans::UI
