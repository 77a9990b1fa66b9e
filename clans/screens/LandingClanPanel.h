#pragma once

#include <vector>

#include "clans/screens/ClanPanel.h"
#include "clans/screens/LandingHeader.h"
#include "clans/screens/photo/PhotoController.h"
#include "clans/screens/LandingParts.h"
#include "clans/screens/chat/FeedController.h"
#include "clans/screens/cards/CardsListController.h"
#include "clans/widgets/ContextMenu.h"
#include "foundation/core/Delegates.h"

class NotificationsFeature;

namespace Clans::UI {

// The clans screen of a registered player: re-validates the clans state each time it opens and
// shows the player's status (clan plate, pending request, kicked, disbanded or newcomer views)
// under the page stack, the context menu, the loader and the error plate. The chat feed, the
// cards strip and the event slot join it with their own screens.
class LandingClanPanel : public ClanPanel {
public:
    engine::Ref<ui::RectTransform> contentRectTransform;
    engine::Ref<ContextController> contextController;
    engine::Ref<PhotoController> photoController;  // the chat's photo viewer
    engine::Ref<FragmentsController> fragmentsController;
    engine::Ref<PlayerInfoController> playerInfo;
    engine::Ref<NoClanController> noClan;
    engine::Ref<ErrorController> error;
    engine::Ref<LoaderController> loader;
    engine::Ref<ClanInfoPlate> clanPlate;
    engine::Ref<ui::RectTransform> keyboardOffsetRect;
    engine::Ref<HeaderController> header;
    engine::Ref<ClanRequestController> clanRequests;
    engine::Ref<ui::Button> profileButton;
    engine::Ref<ui::Button> clanButton;
    engine::Ref<ui::Button> clanJoinRequestsButton;
    engine::Ref<ui::Button> ourGamesButton;
    engine::Ref<ui::Button> supportButton;
    engine::Ref<ui::Button> clansButton;
    std::vector<engine::Ref<ui::Button>> closeButtons;
    engine::Ref<ui::RectTransform> gameSectionRoot;
    engine::Ref<FeedController> feed;
    engine::Ref<CardsListController> cardsList;

    const char* ClassName() const override { return "LandingClanPanel"; }
    void InjectFinished() override;

    void RevalidateClan(bool showLoader, Block<> onSuccess, FailBlock onFail);
    void ReloadClanInfo(Block<> onSuccess, FailBlock onFail) { RevalidateClan(false, std::move(onSuccess), std::move(onFail)); }
    void CheckStateForValidity();
    void CancelClanRequest(Block<> onSuccess);
    void ShowClanActualState();

    void OpenProfileRequest();
    void OpenClanRequest();
    void OnClanJoinRequestButtonPressed();
    void OnOurGamesButtonPressed();
    void OnSupportButtonPressed();
    void OnclansButtonPressed();
    void OnKeyboardRatioChanged(float heightRatio);

    GameSection* GetGameSection() const { return gameSection.Get(); }

    void Start() override;

protected:
    void DestroyHandler() override;

private:
    void ReinitializeRequest();
    void OnFragmentsCountChanged(int count);
    void ShowCommonError(Block<> repeat);

    NotificationsFeature* notifications = nullptr;
    engine::Ref<GameSection> gameSection;
    int previousFragmentsCount = 0;
    uint64_t keyboardToken = 0;
    bool keyboardSubscribed = false;
};

}  // namespace Clans::UI
