#pragma once

#include <memory>
#include <optional>

#include "clans/core/config/ClansConfiguration.h"
#include "clans/core/model/Clan.h"
#include "clans/core/model/ClanUser.h"
#include "clans/widgets/CommonViews.h"
#include "framework/spritepacks/SpritePack.h"
#include "platform/engine/Component.h"
#include "platform/ui/Graphics.h"

class ClanCore;

namespace Clans {
class LocalPlayerProfile;
}

namespace Clans::UI {

class ErrorController;
class EventCardsContainer;
class FragmentsController;

// The clan plate's data block that slides out sideways as the header folds.
class ClanPlateDataFoldController : public engine::Component {
public:
    static constexpr float resetTime = 0.2f;

    void MoveToOrigin(float origin);
    void ResetToStart();
    engine::Vector2 StartPos() const { return startPos; }

    void Start() override;
    void OnDestroy() override;

private:
    ui::RectTransform* Rect();
    engine::Ref<ui::RectTransform> rectTransform;
    engine::Vector2 startPos{0, 0};
    bool started = false;
};

// The landing header: folds up as the chat scrolls, with a fading shadow.
class HeaderController : public engine::Component {
public:
    engine::Ref<ClanPlateDataFoldController> foldController;
    engine::Ref<ui::RectTransform> headerMenu;  // its height is the header's
    float additionalHeight = 10;
    engine::Ref<ui::RectTransform> foldRect;
    engine::Ref<ui::Image> shadow;
    float moveOrigin = 2;
    float tweenTime = 0.2f;
    engine::Ref<EventCardsContainer> eventCardsContainer;  // the clan-event card slot

    // Handed on to the event card slot.
    void Inject(ClanCore* core, const ClanFullSettings* settings, FragmentsController* fragmentsController,
                ErrorController* errorController);
    // The chat feed reports its content's anchored y and whether it is shown.
    void OnFeedScrolled(float value);
    void OnFeedStateChanged(bool showed);
    // The slot drops card errors while a page covers the landing panel.
    void OnFragmentsOpened();
    void OnFragmentsClosed();
    void Show();
    bool IsShowed() const { return isShowed; }
    bool ErrorsBlocked() const { return errorsBlocked; }

    void Start() override;
    void OnDestroy() override;

private:
    ui::RectTransform* Rect();
    engine::Ref<ui::RectTransform> rectTransform;
    bool isShowed = true;
    bool feedShowed = false;
    bool errorsBlocked = false;
};

// The join-request badge of the clan plate.
class ClanRequestController : public engine::Component {
public:
    static constexpr float updateDelay = 0.4f;
    static constexpr float moveTime = 0.2f;

    engine::Ref<ui::RectTransform> clanInfoRect;
    engine::Ref<ui::Image> backgroundImage;
    engine::Ref<ui::Image> animationImage;
    engine::Ref<ui::Text> requestCountText;
    int buttonHorizontalShift = 120;
    engine::Color noRequestsColor{0.55f, 0.5f, 0.47f, 1};
    engine::Color hasRequestsColor{0.77f, 0.26f, 0.26f, 1};

    void SetRequests(int requestsCount, bool canShow);
    bool CanShowRequests() const { return canShowRequests && requestsCount > 0; }
    bool Moved() const { return moved; }
    int RequestsCount() const { return requestsCount; }
    void UpdateView();

    void Awake() override;
    void OnDestroy() override;

private:
    void Shift(float dx);
    bool moved = false;
    bool canShowRequests = false;
    int requestsCount = 0;
    int pendingUpdate = -1;
};

// A glare that sweeps across the badge every period.
class JoinRequestsGlareController : public engine::Component {
public:
    float period = 2;
    float animateTime = 0.3f;
    engine::Vector3 from{0, -55, 0};
    engine::Vector3 to{0, 55, 0};

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Ref<ui::RectTransform> rectTransform;
    float timer = 0;
};

// The player's clan: name, score, world place with its rise mark, own place, icon and badge.
class ClanInfoPlate : public engine::Component {
public:
    engine::Ref<ui::Text> nameText;
    engine::Ref<ui::Text> scoreText;
    engine::Ref<ui::Text> placeText;
    engine::Ref<ui::Image> placeChangeIcon;
    engine::Ref<ui::Text> playerPlaceText;
    engine::Ref<PlayerClanIconController> iconController;
    engine::Ref<SpritePackView> scoreImage;
    engine::Ref<ClanRequestController> clanRequestController;

    void Inject(ClanCore* core, std::shared_ptr<const PredefinedIconsContainer> clanIcons, const SpritePack* scoreIcon);
    void Validate();
    void UpdateViews(const Clan& clan, const ClanUser& user);
    bool Disposed() const { return disposed; }

    void Awake() override;
    void OnDestroy() override { disposed = true; }

private:
    ClanCore* core = nullptr;
    bool disposed = false;
};

// The local player's nickname, icon and subscription mark.
class PlayerInfoController : public engine::Component {
public:
    engine::Ref<ui::Text> nickname;
    engine::Ref<PredefinedIconView> profileIcon;
    engine::Ref<ui::Image> subscriptionImage;

    void Inject(LocalPlayerProfile* profile, std::shared_ptr<const PredefinedIconsContainer> icons,
                const SubscriptionSpritesContainer* subsIcons);
    void UpdateView();

    void Start() override { UpdateView(); }
    void OnDestroy() override { destroyed = true; }

private:
    LocalPlayerProfile* profile = nullptr;
    std::shared_ptr<const PredefinedIconsContainer> icons;
    const SubscriptionSpritesContainer* subsIcons = nullptr;
    bool destroyed = false;
};

}  // namespace Clans::UI
