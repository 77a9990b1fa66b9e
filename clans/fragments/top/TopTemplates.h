#pragma once

#include "clans/fragments/top/ClanTopFragment.h"
#include "platform/engine/GameObject.h"

// The rankings page and its row, built in code (sprites from the "core" atlas when they run).
namespace Clans::UI::TopTemplates {

inline constexpr const char* kTabSprite = "clan_tab";
inline constexpr const char* kTabOnSprite = "clan_tab_on";
inline constexpr const char* kSearchSprite = "clan_search";
inline constexpr const char* kSearchOffSprite = "clan_search_off";
inline constexpr const char* kPrivacySprite = "clan_privacy";
inline constexpr const char* kOwnClanSprite = "clan_own_clan";
inline constexpr int kCountryViews = 3;

// One ranking row (1000 x 150), inactive under parent.
ClanCellController* BuildClanCell(engine::GameObject* parent);
// The whole page: header with its tabs starting on Local, the search form, the list and its marks.
ClanTopFragment* BuildClanTopPage(engine::GameObject* parent);

}  // namespace Clans::UI::TopTemplates
