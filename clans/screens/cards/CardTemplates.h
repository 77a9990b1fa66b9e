#pragma once

#include "clans/screens/cards/CardsListController.h"

// The cards strip of the landing panel, built in code (sprites from the "core" atlas).
namespace Clans::UI::CardTemplates {

inline constexpr const char* kCardSprite = "clan_card_bg";
inline constexpr const char* kFriendsSprite = "clan_card_friends";
inline constexpr const char* kStoreSprite = "clan_card_store";
inline constexpr const char* kGameSprite = "clan_card_game";
inline constexpr const char* kBadgeSprite = "clan_card_badge";
inline constexpr const char* kArrowPrevSprite = "clan_card_arrow_prev";
inline constexpr const char* kArrowNextSprite = "clan_card_arrow_next";
inline constexpr float cardWidth = 200;
inline constexpr float cardHeight = 220;
inline constexpr float spacing = 24;

// A strip `height` high across the bottom of parent, holding every card kind in order, the game
// cards' placeholder after the support card and the two arrows at its ends.
CardsListController* BuildCardsStrip(ui::RectTransform* parent, float top, float height = 260);
// A card of type T with its picture and caption; a mark when `marked`.
template <class T>
T* BuildCard(ui::RectTransform* parent, const char* name, const char* sprite, const char* key, bool marked);

}  // namespace Clans::UI::CardTemplates
