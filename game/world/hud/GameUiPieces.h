#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/core/state/Enums.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/render2d/Animator.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"

namespace Korvel::Delvmar::UI {

// The storage fill display: percentage, red bar and full-storage alert at exactly 100 %, and the
// counter of parts ready to upgrade.
class StorageProgressManager : public engine::Component {
public:
    engine::Ref<ui::Text> storageText;
    engine::Ref<engine::GameObject> redProgress, usualProgress, fullStorageBack, fullStorageCounter,
        usualStorageCounter;
    engine::Ref<ui::Text> upgradeText;
    engine::Ref<engine::GameObject> usualUpCounter, fullUpCounter;
    engine::Ref<render2d::Animator> storageAlertAnimator;
    int32_t oldPerc = 0;
    bool alertIsActive = false;

    void Awake() override;
    void CheckStorageState(int32_t perc);
    void CheckUpCount(int32_t count);
    void CantTouchRes();
    void HideStorageAlert();
};

// The top bar's size switch (nothing raises its event yet).
class TopBarController : public engine::Component {
public:
    engine::Ref<render2d::Animator> animator;
    void Awake() override;
    void TopElementsControl(bool isMax);
};

// The guide lines from a garage part button to its part while the button is held.
class LinesToDetailManager : public engine::Component {
public:
    std::array<engine::Ref<engine::GameObject>, 4> greenLinesToDetails, yellowLinesToDetails, grayLinesToDetails,
        inactiveFields, adsFields;
    void ButtonDownEvent(int index);
    void ButtonUpEvent(int index);
};

// A button whose state colour tints every graphic in it and its children.
class MyButton : public ui::Button {
public:
    void DoStateTransition(ui::SelectionState state, bool instant) override;
};

// Shows the garage's first-visit popup the first time the garage screen is shown.
class OnEnabledScreenEventScript : public engine::Component {
public:
    Screens screen = Screens::mine;
    engine::Ref<engine::GameObject> garageInfoAlert;
    bool firstGarageAlertShow = false;
    void OnEnable() override;
    void OnDisable() override;
};

// Black or white text on its own object.
class SwapFontColors : public engine::Component {
public:
    void ColorIsBlack(bool isBlack);
};

// One part's level-up label: the old level, then the new one after the animation's step.
class UpgradeLabel : public engine::Component {
public:
    engine::Ref<render2d::Animator> animator;
    engine::Ref<ui::Text> lvlText;
    int32_t lvl = 0;
    void Awake() override;
    void LvlUp();
    void TextWithUr();
    void EndAnimations();
};

// The four labels in part order: engine, drill bit, ladles, storage.
class UpgradeLabelCanvas : public engine::Component {
public:
    std::array<engine::Ref<UpgradeLabel>, 4> labels;
    void StartUpdate(int32_t elementIndex, int32_t elementLvl, int32_t oldLvl);
};

}  // namespace Korvel::Delvmar::UI

namespace Korvel::Delvmar::Settings {

// The pictures of one cave look; kept with the content, read by no code.
struct CaveTextures {
    ui::SpritePtr background;
    std::array<ui::SpritePtr, 2> walls;
    ui::SpritePtr stone;
    ui::SpritePtr groundTexture;
};

}  // namespace Korvel::Delvmar::Settings
