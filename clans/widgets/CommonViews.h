#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clans/core/config/IconContainers.h"
#include "clans/core/model/Clan.h"
#include "clans/core/model/Icon.h"
#include "clans/core/PlayerClanState.h"
#include "clans/widgets/PullToRefresh.h"
#include "foundation/core/ColorUtils.h"
#include "platform/engine/Component.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Layout.h"

namespace Clans::UI {

using engine::Color;

// A panel that expands to its whole content and collapses back to a fixed height, with an
// animated height and an animated expand button.
class RollableItem : public engine::Component {
public:
    engine::Ref<ui::LayoutElement> layoutElement;
    engine::Ref<ui::Button> rolldownButton;
    engine::Ref<ui::CanvasGroup> rolldownCanvas;
    engine::Ref<ui::Button> rollupButton;  // may be absent
    float unrolledHeight = 0;              // the collapsed height
    engine::Ref<ui::RectTransform> content;

    bool IsRollup() const { return isRollup; }
    void SetRollup(bool value, bool force);
    virtual void Rolldown();
    virtual void Rollup();
    virtual void CancelTweenAnimations();

    void Awake() override;
    void OnDisable() override;

protected:
    ui::RectTransform* OwnRect();

private:
    engine::Ref<ui::LayoutGroup> contentLayoutGroup;
    bool isRollup = true;
    engine::Ref<ui::RectTransform> rectTransform;
};

// Shows one object while a toggle is on (or off, inverted).
class ToggledItem : public engine::Component {
public:
    engine::Ref<ui::Toggle> toggle;
    engine::Ref<engine::GameObject> item;
    bool isInverse = false;
    void Awake() override;
};

// Colours a label by a toggle.
class ToggledLabel : public engine::Component {
public:
    Color inactiveColor = ColorUtils::FromHex(0x382E28FFu);
    Color activeColor = ColorUtils::FromHex(0x8D2109FFu);
    engine::Ref<ui::Toggle> toggle;
    engine::Ref<ui::Text> textLabel;
    void Awake() override;
};

// Shows a list of objects while a toggle is on.
class ToggledObjectsGroup : public engine::Component {
public:
    engine::Ref<ui::Toggle> toggle;
    std::vector<engine::Ref<engine::GameObject>> toggledObjects;
    void Awake() override;
};

// A country flag.
class FlagView : public engine::Component {
public:
    engine::Ref<ui::Image> image;
    ui::SpritePtr Sprite() const;
    // No flag leaves the image off.
    void SetSprite(ui::SpritePtr sprite);
};

// A flag and a country name.
class CountryTopView : public engine::Component {
public:
    engine::Ref<ui::Image> image;
    engine::Ref<ui::Text> nameCountry;
    ui::SpritePtr FlagSprite() const;
    void SetFlagSprite(ui::SpritePtr sprite);
    // No name keeps the old text.
    void SetView(ui::SpritePtr sprite, const std::optional<std::string>& name);
};

// A predefined player or clan icon from an icon container.
class PredefinedIconView : public engine::Component {
public:
    bool useBigIcon = false;

    ui::Image* Image();
    Color GetColor();
    void SetColor(Color value);
    // A predefined icon with a container shows its pack (the default one for an id out of range);
    // anything else turns the image off and keeps its sprite.
    void SetIcon(const std::shared_ptr<Icon>& icon, const PredefinedIconsContainer* container);
    void ClearIcon() { SetIcon(nullptr, nullptr); }

    void OnDestroy() override { disposed = true; }

private:
    bool disposed = false;
    engine::Ref<ui::Image> m_image;
};

// Keeps the PredefinedIconView on its object showing the icon of the local player's clan.
class PlayerClanIconController : public engine::Component {
public:
    void Inject(std::shared_ptr<IPlayerClanState> core, std::shared_ptr<const PredefinedIconsContainer> icons);
    const std::shared_ptr<Clans::Clan>& FollowedClan() const { return clan; }

    void Start() override;
    void OnDestroy() override;

private:
    void Setup();
    void OnClanChanged(const std::shared_ptr<Clans::Clan>& value);
    void UpdateView();
    void Unsubscribe();

    std::shared_ptr<IPlayerClanState> core;
    std::shared_ptr<const PredefinedIconsContainer> icons;
    engine::Ref<PredefinedIconView> iconView;
    std::shared_ptr<Clans::Clan> clan;
    bool started = false;
    uint64_t clanChangedToken_ = 0;
    uint64_t clanUpdatedToken_ = 0;
};

// The landing panel's profile icon: alternates endlessly between the player's icon and a gear.
class ProfileIconView : public engine::Component {
public:
    engine::Ref<ui::CanvasGroup> iconGroup;
    engine::Ref<ui::CanvasGroup> gearGroup;
    engine::Ref<ui::RectTransform> gearTransform;
    float pauseTime = 2;
    float gearTime = 0.4f;
    float switchTime = 0.2f;

    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    engine::Routine Loop();
    void Begin();
    void Phase(bool gear);
    bool started_ = false;
};

// The views that the landing panel's no-clan part fills.
class NoClanViewsContainer : public engine::Component {
public:
    engine::Ref<ui::Text> playerName;  // each text may be absent
    engine::Ref<ui::Text> kickerName;
    engine::Ref<ui::Text> clanName;
    engine::Ref<PredefinedIconView> clanIcon;
};

// The views of the landing panel's pending-request part.
class RequestClanViewsContainer : public engine::Component {
public:
    engine::Ref<ui::Text> clanName;
    engine::Ref<PlayerClanIconController> clanIcon;
    engine::Ref<PullToRefresh> pullToRefresh;
};

}  // namespace Clans::UI
