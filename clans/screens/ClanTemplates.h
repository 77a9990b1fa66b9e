#pragma once

#include "clans/core/config/ClansConfiguration.h"
#include "clans/screens/ClanPanel.h"
#include "clans/screens/PlayerRegisterClanPanel.h"
#include "platform/engine/GameObject.h"

// The clans panels' templates, built once in code under the persistent inactive root
// "~~ClanTemplates" (sprites from the "core" atlas when they are built).
namespace Clans::UI::ClanTemplates {

inline constexpr const char* kPanelBackground = "clan_panel_bg";
inline constexpr const char* kPrevSprite = "clan_btn_prev";
inline constexpr const char* kNextSprite = "clan_btn_next";
inline constexpr const char* kRandomSprite = "clan_btn_random";

engine::GameObject* Root();
PlayerRegisterClanPanel* BuildPlayerRegisterPanel(engine::GameObject* parent = nullptr);
FragmentsPanel* BuildFragmentsPanel(engine::GameObject* parent = nullptr);
IconEditController* BuildIconEdit(ui::RectTransform* parent, engine::Vector2 at);

// Fills the clan page and join requests page slots still empty.
void FillClanInfoPages(ClansConfiguration& configuration);
// Fills the panel slots still empty (made once per process, shared by every configuration).
void Fill(ClansConfiguration& configuration);
// The resource request and take pages' slots, when empty (part of Fill).
void FillResourcePages(ClansConfiguration& configuration);

}  // namespace Clans::UI::ClanTemplates
