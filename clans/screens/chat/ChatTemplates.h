#pragma once

#include "clans/core/config/TemplateSets.h"
#include "clans/screens/chat/FeedController.h"
#include "platform/ui/RectTransform.h"

// The chat's templates, built in code (sprites from the "core" atlas when they are built).
namespace Clans::UI::ChatTemplates {

inline constexpr const char* kDividerSprite = "clan_divider";
inline constexpr const char* kWriteSprite = "clan_write";
inline constexpr const char* kRequestSprite = "clan_request";
inline constexpr const char* kTakeSprite = "clan_take";
inline constexpr const char* kLockedSprite = "clan_locked";
inline constexpr const char* kBubbleSprite = "clan_bubble";
inline constexpr const char* kGiveRegularSprite = "clan_give_regular";
inline constexpr const char* kGiveWarningSprite = "clan_give_warning";
inline constexpr float kMessageWidth = 960;

// The thirteen message templates, inactive under the hidden clans templates root (made once).
void FillMessages(MessagePrefabsContainer& messages);
// The feed with its placeholder, divider, input and request bar, inactive, under `body` below the
// header; a soft-currency receiver sits on the input bar.
FeedController* BuildFeed(ui::RectTransform* body, float headerHeight);

}  // namespace Clans::UI::ChatTemplates
