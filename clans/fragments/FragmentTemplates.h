#pragma once

#include "clans/fragments/FragmentsController.h"
#include "platform/engine/GameObject.h"

// Templates of the page stack, built in code (sprites from the "core" atlas when they run).
namespace Clans::UI::FragmentTemplates {

inline constexpr const char* kBackSprite = "clan_btn_back";
inline constexpr const char* kCloseSprite = "clan_btn_close";
inline constexpr const char* kKeyboardSprite = "clan_btn_keyboard";
inline constexpr const char* kTopSprite = "clan_btn_top";
// The height of a page's bottom bar (the clan form's price and button); the stack's own
// buttons stay above it.
inline constexpr float kBottomBarHeight = 230;

// A stretched page stack under parent, inactive until its first page: the pages' layer, the
// controls over it (back, close-all, close-keyboard, the swipe strip at the left edge), the
// scroll-to-top button and, inactive inside it, the loader and error overlay templates.
FragmentsController* BuildFragmentsController(engine::GameObject* parent);
FragmentLoaderController* BuildLoaderOverlay(engine::GameObject* parent);
FragmentErrorController* BuildErrorOverlay(engine::GameObject* parent);

}  // namespace Clans::UI::FragmentTemplates
