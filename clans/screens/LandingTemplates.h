#pragma once

#include "clans/screens/LandingClanPanel.h"
#include "platform/engine/GameObject.h"

// The landing panel's template and its context menu, built in code (sprites from the "core" atlas).
namespace Clans::UI::LandingTemplates {

inline constexpr const char* kPlateSprite = "clan_plate_bg";
inline constexpr const char* kBadgeSprite = "clan_badge";
inline constexpr const char* kGlareSprite = "clan_badge_glare";
inline constexpr const char* kRiseSprite = "clan_rise_mark";
inline constexpr const char* kShadowSprite = "clan_header_shadow";
inline constexpr const char* kRankingsSprite = "clan_btn_rankings";
inline constexpr const char* kSupportSprite = "clan_btn_support";

// Under the clans templates' root when no parent is given.
LandingClanPanel* BuildLandingPanel(engine::GameObject* parent = nullptr);

}  // namespace Clans::UI::LandingTemplates
