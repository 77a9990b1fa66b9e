#pragma once

#include <vector>

#include "clans/fragments/edit/ClanEditFragment.h"
#include "platform/engine/GameObject.h"

// The clan form, built in code (sprites from the "core" atlas when it runs).
namespace Clans::UI::EditTemplates {

inline constexpr const char* kStepPrevSprite = "clan_step_prev";
inline constexpr const char* kStepNextSprite = "clan_step_next";

ScoreRequirementEditController* BuildScoreStepper(engine::GameObject* parent);
// The bar with the balance and the submit button and its disabled twin, each with a title and a cost.
ClanEditSubmitControl* BuildSubmitControl(engine::GameObject* parent, std::vector<engine::Ref<ui::Text>>* titles,
                                          std::vector<engine::Ref<SpritePackView>>* currencyImages);
// Rows top-down in one column (hidden rows take no room), the submit bar at the bottom.
ClanEditFragment* BuildClanEditPage(engine::GameObject* parent);

}  // namespace Clans::UI::EditTemplates
