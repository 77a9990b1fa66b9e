/*
 * Declares the page that shows a single clan and lets the player join, leave, edit or manage its
 * members. The widget references are public for the template to fill, and any of them may be
 * empty, as the portrait template has no landscape parts. Inject then supplies the services and
 * the clan, and the page hooks start the work. The public request methods ask or prepare first,
 * while the private steps behind them send the request and handle its failure.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clans/core/config/ClansConfiguration.h"
#include "clans/core/model/Clan.h"
#include "clans/fragments/Fragment.h"
#include "clans/fragments/FragmentsController.h"
#include "clans/fragments/claninfo/ClanInfoHeader.h"
#include "clans/fragments/claninfo/UsersList.h"
#include "clans/fragments/joinrequests/ClanJoinRequestsFragment.h"
#include "clans/widgets/ContextMenu.h"
#include "framework/spritepacks/SpritePack.h"
#include "platform/ui/ScreenPlane.h"

// Declarations are enough here because the header only passes these types around as pointers; the
// source file includes the full definitions.
class ClanCore;
class NotificationsFeature;
class AlertsFeature;

namespace Clans::UI {

// One clan on the page stack: its header, members, invite code and the membership actions.
class ClanInfoFragment : public Fragment {
public:
    // These take the score icons from the settings, not the scorePack given to Inject, which is
    // meant for the join request rows.
    std::vector<engine::Ref<SpritePackView>> scoreImages;
    engine::Ref<ui::Image> background;
    engine::Ref<ClanInfoRollable> headerRollable;
    engine::Ref<engine::GameObject> inviteContainer;
    engine::Ref<UsersListController> usersController;
    engine::Ref<ui::Text> requestsCountText;
    engine::Ref<ui::Button> inviteButton;
    engine::Ref<ui::Text> inviteCodeText;
    engine::Ref<ui::Button> requestsButton;
    // The landscape layout (none in the portrait template).
    engine::Ref<ClanInfoControllerLandscape> controllerLandscape;
    engine::Ref<LandscapeSwitchController> landscapeSwitchController;
    engine::Ref<engine::GameObject> clanInfoRoot;
    engine::Ref<engine::GameObject> usersRoot;
    engine::Ref<engine::GameObject> requestsRoot;
    engine::Ref<ui::ScrollRect> scrollRequests;
    engine::Ref<JoinRequestCell> cellPrefab;

    // Call once the widget references are filled and before OnPageStart. The plain pointers are
    // not owned and must outlive the page, while the clan is shared.
    void Inject(ClanCore* core, const ClanFullSettings* settings, NotificationsFeature* notifications,
                AlertsFeature* alerts, ContextController* contextController, FragmentsController* fragmentsController,
                std::shared_ptr<Clans::Clan> clan, const PredefinedIconsContainer* profileIcons,
                const SpritePack* scorePack);
    FragmentKind Kind() const override { return FragmentKind::ClanInfo; }
    ui::ScrollRect* ScrollRequests() const { return scrollRequests.Get(); }
    // Returns the field itself, so the pointer behind the reference changes when a reload brings a
    // new clan; copy it to hold on to one.
    const std::shared_ptr<Clans::Clan>& GetClan() const { return clan; }
    InfoType CurrentTab() const { return currentTab; }

    void OnPageStart() override;
    void OnFocus() override;
    void LostFocus() override;
    void OnScrollToTopFinished() override;

    void OnUserSelected(const std::shared_ptr<ClanUser>& user, IPlayerProfile* userProfile, engine::Vector2 position,
                        const ui::ScreenToWorld& cam);
    void OnTabChanged(InfoType type);

    void ReloadClan();
    void UpdateViews();
    void JoinRequest();
    void ExitRequest();
    void EditRequest();
    void ShowContextMenuForUser(const std::shared_ptr<ClanUser>& user, IPlayerProfile* userProfile,
                                engine::Vector2 position, const ui::ScreenToWorld& cam);
    void PromoteUserRequest(const std::shared_ptr<ClanUser>& user);
    void DemoteUserRequest(const std::shared_ptr<ClanUser>& user);
    void KickUserRequest(const std::shared_ptr<ClanUser>& user, IPlayerProfile* userProfile);
    // Sends the kick without asking; KickUserRequest is the way in that shows the alert first.
    void KickUser(const std::shared_ptr<ClanUser>& user);
    // The landscape request list (nothing starts it in the portrait layout).
    void LoadRequests();

private:
    void Join();
    void LeaveAndJoin();
    void LeaveAndClose();
    // The repeat is handed to the error shown after a failed leave, so it should restart the
    // caller's whole step, not just the request.
    void Leave(Block<> onSuccess, Block<> repeat);
    void OnJoinFailed(int64_t code, const std::string& message);
    void OnLeaveFailed(int64_t code, const std::string& message, Block<> repeat);
    void OpenProfile(const std::shared_ptr<ClanUser>& user);
    void ChangeMember(bool promote, const std::shared_ptr<ClanUser>& user);
    void Toast(const char* key) const;
    // A call loaderDelay seconds later, unless the page went meanwhile.
    void Later(std::function<void()> step);
    void FailLater(Block<> repeat);
    bool PlayerIsAdministrator() const;
    engine::Color Background() const;

    ClanCore* core = nullptr;
    const ClanFullSettings* settings = nullptr;
    NotificationsFeature* notifications = nullptr;
    AlertsFeature* alerts = nullptr;
    // A Ref, unlike the services above, so the page can test whether the menu still exists and
    // open the profile if it does not.
    engine::Ref<ContextController> contextController;
    std::shared_ptr<Clans::Clan> clan;
    // Empty until the first menu opens, because building it needs the preferences of the context
    // controller.
    std::optional<Menu::Builder> menuBuilder;
    std::vector<std::shared_ptr<ClanUser>> requestUsers;
    // This and scorePack are used only when join request rows are added.
    const PredefinedIconsContainer* profileIcons = nullptr;
    const SpritePack* scorePack = nullptr;
    InfoType currentTab = InfoType::Info;
};

}  // namespace Clans::UI
