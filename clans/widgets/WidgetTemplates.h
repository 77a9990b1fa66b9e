#pragma once

#include "clans/widgets/CommonViews.h"
#include "clans/widgets/CountrySelector.h"
#include "clans/widgets/InputWidgets.h"
#include "clans/widgets/Loaders.h"
#include "clans/widgets/PullToRefresh.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/ScrollRect.h"

// Templates of the shared clan widgets, built in code. A builder makes its widget under `parent`
// (the hidden, inactive holder when none is given, so the result is an inactive template that
// Instantiate copies); larger templates compose these. Sprites come from the "core" atlas as it
// is when the builder runs (none while no atlas is registered).
namespace Clans::UI::WidgetTemplates {

// Sprite names of the builders.
inline constexpr const char* kSpinnerSprite = "clan_spinner";
inline constexpr const char* kLoaderStripSprite = "clan_loader_strip";
inline constexpr const char* kLoaderGlareSprite = "clan_loader_glare";
inline constexpr const char* kPulseSprite = "clan_pulse";
inline constexpr const char* kGearSprite = "clan_gear";
inline constexpr const char* kExpandSprite = "clan_expand";
inline constexpr const char* kCollapseSprite = "clan_collapse";

// The hidden holder "~~ClanWidgetTemplates" (made on first use, kept across scene loads).
engine::GameObject* Holder();

CircleLoader* BuildCircleLoader(engine::GameObject* parent = nullptr, Vector2 size = {64, 64});
LoaderAnimator* BuildLoaderAnimator(engine::GameObject* parent = nullptr);
CircleAnimator* BuildCircleAnimator(engine::GameObject* parent = nullptr, Vector2 size = {96, 96});
KorvelClansRotator* BuildRotator(engine::GameObject* parent = nullptr, Vector2 size = {48, 48});

StateExtendedInputField* BuildInputField(engine::GameObject* parent = nullptr, Vector2 size = {640, 96});
ErrorInputView* BuildErrorInputView(engine::GameObject* parent = nullptr);
SubmitControl* BuildSubmitControl(engine::GameObject* parent = nullptr, float height = 160);
EdgeAnchoredMark* BuildEdgeAnchoredMark(engine::GameObject* parent = nullptr, bool anchoredToTop = true, float height = 120);
// Added to a button of another template.
ButtonRaycastTargetSwitcher* AddRaycastTargetSwitcher(ui::Button* button);

// The pull on a list's owner and the circle loader view on the list's scroll view.
PullToRefresh* AddPullToRefresh(engine::GameObject* owner, float reloadOffset = PullToRefresh::baseReloadOffset);
CirclePullToRefreshLoader* AddCirclePullToRefreshLoader(ui::ScrollRect* scroll);

RollableItem* BuildRollableItem(engine::GameObject* parent = nullptr, float collapsedHeight = 200);
FlagView* BuildFlagView(engine::GameObject* parent = nullptr, Vector2 size = {160, 120});
CountryTopView* BuildCountryTopView(engine::GameObject* parent = nullptr);
PredefinedIconView* BuildPredefinedIconView(engine::GameObject* parent = nullptr, bool useBigIcon = true,
                                            Vector2 size = {128, 128});
PlayerClanIconController* BuildPlayerClanIcon(engine::GameObject* parent = nullptr, bool useBigIcon = true);
ProfileIconView* BuildProfileIconView(engine::GameObject* parent = nullptr);
NoClanViewsContainer* BuildNoClanViews(engine::GameObject* parent = nullptr);
RequestClanViewsContainer* BuildRequestClanViews(engine::GameObject* parent = nullptr);

// A flag carousel one flag wide with the country name under it.
CountrySelector* BuildCountrySelector(engine::GameObject* parent = nullptr, bool needAnyCountry = false);
SearchCountrySelector* BuildSearchCountrySelector(engine::GameObject* parent = nullptr, bool needAnyCountry = true);

}  // namespace Clans::UI::WidgetTemplates
