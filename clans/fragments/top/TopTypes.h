#pragma once

#include "clans/core/model/ClanModels.h"
#include "platform/ui/Event.h"

namespace Clans::UI {

// The three clan tops of the rankings page.
enum class TopType : int { Local = 0, World = 1, Recomendations = 2 };

const char* TopTypeName(TopType type);

// A search the player started.
class SearchingEvent : public ui::Event<Clans::ClanSearch> {};

// The tab the rankings page switched to.
class TopTypeEvent : public ui::Event<TopType> {};

}  // namespace Clans::UI
