#pragma once

#include "clans/fragments/resources/ResourceRequestFragment.h"
#include "clans/fragments/resources/ResourceTakeFragment.h"
#include "platform/engine/GameObject.h"

// The resource sharing pages' templates, built in code (sprites from the "core" atlas).
namespace Clans::UI::ResourceTemplates {

inline constexpr const char* kTakePanelSprite = "clan_take_panel";
inline constexpr const char* kRowLockedSprite = "clan_row_locked";
inline constexpr const char* kNewDividerSprite = "clan_new_divider";
inline constexpr float kRequestRowHeight = 160;
inline constexpr float kTakeRowHeight = 170;
inline constexpr float kDividerHeight = 60;
inline constexpr float kTakePanelHeight = 260;

// Each page is inactive under parent: a title, the list with its row templates (inactive inside
// the page, so every copy has its own), and for the take page the take panel at the bottom.
ResourceRequestFragment* BuildResourceRequestPage(engine::GameObject* parent);
ResourceTakeFragment* BuildResourceTakePage(engine::GameObject* parent);

}  // namespace Clans::UI::ResourceTemplates
