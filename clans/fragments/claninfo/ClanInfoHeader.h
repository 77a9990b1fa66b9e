#pragma once

#include <memory>
#include <string>
#include <vector>

#include "clans/core/config/IconContainers.h"
#include "clans/core/model/Clan.h"
#include "clans/widgets/CommonViews.h"
#include "foundation/assets/Atlas.h"
#include "foundation/ui/ButtonLoaderAnimator.h"
#include "foundation/ui/TypedEvents.h"
#include "platform/engine/Component.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"

class ClanCore;

namespace Clans::UI {

// The tabs of the landscape clan page.
enum class InfoType : int { Info = 0, Users = 1, Requests = 2 };

class InfoTypeEvent : public ui::Event<InfoType> {};

// The join button: public and private clans read differently; a loader while the join runs.
class JoinButtonController : public engine::Component {
public:
    static constexpr float delay = 0.6f;

    engine::Ref<ui::Image> buttonIcon;
    engine::Ref<ui::Text> title;
    engine::Ref<ui::Text> subtitle;
    engine::Ref<Korvel::UI::ButtonLoaderAnimator> loaderAnimator;
    std::string publicClanIconName;
    std::string privateClanIconName;

    ui::Button* Button();
    std::shared_ptr<Korvel::Dodevirur::Atlas> Atlas();
    void SetDataFromClan(const Clan* clan);
    // Non-interactive, loader running; onShowed once it has waited the real-time delay.
    void ShowLoader(Block<> onShowed);
    // After the real-time delay the loader stops; interactive again once stopped.
    void HideLoader(bool success);

private:
    engine::Routine WaitThen(Block<> then);
    std::shared_ptr<Korvel::Dodevirur::Atlas> atlas;
    engine::Ref<ui::Button> button;
};

// Shown instead of the join button when the player cannot join.
class EngagedButtonController : public engine::Component {
public:
    engine::Ref<engine::GameObject> scoreContainer;
    engine::Ref<engine::GameObject> userAmountContainer;
    engine::Ref<ui::Text> scoreText;

    void SetBlockedByUserAmount();
    void SetBlockedByScore(double score);
};

// The clan's data and membership buttons, shared by the portrait and landscape headers.
class ClanHeaderFields {
public:
    std::vector<engine::Ref<ui::Text>> worldPlaceTexts;
    engine::Ref<ui::Text> localPlaceText;
    engine::Ref<ui::Text> localPlaceCountryText;
    engine::Ref<ui::Image> countryFlagImage;
    engine::Ref<ui::Text> createDateText;
    engine::Ref<ui::Text> scoreText;
    engine::Ref<ui::Text> userAmountText;
    engine::Ref<ui::Text> clanNameText;
    engine::Ref<ui::Text> clanDescText;
    engine::Ref<ui::Text> joinRequirementText;
    engine::Ref<PredefinedIconView> iconView;
    engine::Ref<engine::GameObject> privacyMarker;
    engine::Ref<engine::GameObject> inClanButtonsContainer;
    engine::Ref<ui::Button> editButton;
    engine::Ref<ui::Button> inviteButton;
    engine::Ref<ui::Button> exitButton;
    engine::Ref<JoinButtonController> joinButtonController;
    engine::Ref<ui::Button> joinCancelButton;
    engine::Ref<EngagedButtonController> engagedButton;

    virtual ~ClanHeaderFields() = default;
    void Inject(ClanCore* core, const CountriesContainer* countries, const PredefinedIconsContainer* clanIcons);
    const std::shared_ptr<Clans::Clan>& GetClan() const { return clan; }
    void SetClan(std::shared_ptr<Clans::Clan> value);

    ui::Button* EditButton() const { return editButton.Get(); }
    ui::Button* InviteButton() const { return inviteButton.Get(); }
    ui::Button* ExitButton() const { return exitButton.Get(); }
    JoinButtonController* GetJoinButtonController() const { return joinButtonController.Get(); }
    ui::Button* JoinCancelButton() const { return joinCancelButton.Get(); }

protected:
    // The own-clan decision of the last update.
    virtual void Refreshed(bool ownClan, bool ownMember) = 0;
    ClanCore* Core() const { return core; }

private:
    void Refresh();

    ClanCore* core = nullptr;
    const CountriesContainer* countries = nullptr;
    const PredefinedIconsContainer* clanIcons = nullptr;
    std::shared_ptr<Clans::Clan> clan;
};

// The portrait page's header: rolls up for the own clan, has the (hidden) push switch.
class ClanInfoRollable : public RollableItem, public ClanHeaderFields {
public:
    engine::Ref<engine::GameObject> pushNotificationContainer;
    engine::Ref<ui::Toggle> pushToggle;

    void Start() override;
    void OnDestroy() override;
    bool Disposed() const { return disposed; }

protected:
    void Refreshed(bool ownClan, bool ownMember) override;

private:
    engine::Routine RollAtEndOfFrame(bool rollup);
    void OnPushToggled(bool on);
    bool disposed = false;
};

// The landscape page's header: the same views, no push switch, no rolling.
class ClanInfoControllerLandscape : public engine::Component, public ClanHeaderFields {
protected:
    void Refreshed(bool, bool) override {}
};

// The three tabs of the landscape page.
class LandscapeSwitchController : public engine::Component {
public:
    engine::Ref<ui::Toggle> info;
    engine::Ref<ui::Toggle> users;
    engine::Ref<ui::Toggle> requests;

    InfoType TopType() const { return topType; }
    InfoTypeEvent& OnTopTypeChanged() { return onTopTypeChanged; }
    void Awake() override;

private:
    InfoType topType = InfoType::Info;
    InfoTypeEvent onTopTypeChanged;
};

}  // namespace Clans::UI
