#pragma once

#include "clans/fragments/claninfo/ClanInfoFragment.h"
#include "clans/fragments/joinrequests/ClanJoinRequestsFragment.h"
#include "platform/engine/GameObject.h"

// Templates of the clan page, its member rows and the join requests page, built in code
// (sprites from the "core" atlas when they run).
namespace Clans::UI::ClanInfoTemplates {

inline constexpr const char* kAcceptSprite = "clan_accept";
inline constexpr const char* kDeclineSprite = "clan_decline";
inline constexpr const char* kAcceptedSprite = "clan_accepted";
inline constexpr const char* kDeclinedSprite = "clan_declined";
inline constexpr const char* kRowSprite = "clan_row_bg";
inline constexpr const char* kOwnMarkSprite = "clan_own_mark";
inline constexpr const char* kFullSprite = "clan_full";
inline constexpr const char* kScorePlateSprite = "clan_score_plate";
inline constexpr const char* kPublicIcon = "clan_icon_public";
inline constexpr const char* kPrivateIcon = "clan_icon_private";
inline constexpr const char* kAdminMark = "clan_role_admin";
inline constexpr const char* kModeratorMark = "clan_role_moderator";

// Page templates are inactive under parent; the rows inside them too.
ClanInfoFragment* BuildClanInfoPage(engine::GameObject* parent);
UserCellController* BuildUserCell(engine::GameObject* parent);
ClanJoinRequestsFragment* BuildJoinRequestsPage(engine::GameObject* parent);
JoinRequestCell* BuildJoinRequestCell(engine::GameObject* parent);

}  // namespace Clans::UI::ClanInfoTemplates
