#pragma once

#include <set>
#include <string>

#include "clans/core/config/ClansConfiguration.h"
#include "clans/widgets/CommonViews.h"
#include "foundation/core/Delegates.h"
#include "platform/engine/Component.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"

class ClanCore;

namespace Clans::UI {

class FragmentsController;
class LandingClanPanel;

// A part of the landing panel that fades in and out as a whole.
class LandingBaseController : public engine::Component {
public:
    static constexpr float fadeTime = 0.3f;

    bool Showed() const { return showed; }
    bool Disposed() const { return disposed; }

    void OnDestroy() final { DestroyHandler(); }
    virtual void DestroyHandler();
    virtual void RunShowTransition();
    virtual void RunHideTransition();

protected:
    ui::CanvasGroup* Group();

private:
    engine::Ref<ui::CanvasGroup> canvasGroup;
    bool showed = false;
    bool disposed = false;
};

// The error plate: a text and an optional repeat of the failed step.
class ErrorController : public LandingBaseController {
public:
    engine::Ref<ui::Text> errorDescription;
    engine::Ref<ui::Button> repeatButton;
    engine::Ref<ui::Button> closeButton;

    void Show(const std::string& message, Block<> repeat);
    void Hide() { RunHideTransition(); }
    void Repeat();
    bool HasRepeat() const { return static_cast<bool>(repeatBlock); }

    void Awake() override;
    void Start() override;
    void RunShowTransition() override;
    void RunHideTransition() override;
    void DestroyHandler() override;

private:
    void SetButtonsInteractable(bool value);
    Block<> repeatBlock;
};

// Shown while at least one requester (compared by identity) holds it.
class LoaderController : public LandingBaseController {
public:
    void Show(const void* requester);
    void Hide(const void* requester);
    size_t RequestersCount() const { return requesters.size(); }

private:
    std::set<const void*> requesters;
};

// The views of a player who is not (or not yet) a member: newcomer, kicked, disbanded, request.
class NoClanController : public LandingBaseController {
public:
    engine::Ref<engine::GameObject> newbiePanel;
    engine::Ref<engine::GameObject> kickedPanel;
    engine::Ref<engine::GameObject> disbandedPanel;
    engine::Ref<engine::GameObject> clanRequestPanel;
    engine::Ref<NoClanViewsContainer> kickedViews;
    engine::Ref<NoClanViewsContainer> clanDisbandedViews;
    engine::Ref<RequestClanViewsContainer> requestClanViews;
    engine::Ref<engine::GameObject> searchButtonsContainer;
    engine::Ref<ui::Button> createClanButton;
    engine::Ref<ui::Button> findClanButton;
    engine::Ref<ui::Button> cancelClanRequestButton;

    void Inject(ClanCore* core, const std::shared_ptr<const ClansConfiguration>& configuration, LandingClanPanel* panel,
                FragmentsController* fragmentsController);
    void Show();
    void Hide() { RunHideTransition(); }

    void Start() override;

private:
    void SwitchPanels(UserStatus status);
    void FillViews(NoClanViewsContainer* views);
    void OnCreateClan();
    void OnRefresh();

    ClanCore* core = nullptr;
    engine::Ref<LandingClanPanel> panel;
    engine::Ref<FragmentsController> fragmentsController;
    std::shared_ptr<const PredefinedIconsContainer> clanIcons;
};

// The game's own section of the landing panel (this game has none).
class GameSection : public engine::Component {
public:
    virtual void SetData(LandingClanPanel* landingClanPanel) = 0;
    virtual void UpdateInfo() = 0;
};

}  // namespace Clans::UI
