#pragma once

#include <string>

#include "platform/engine/GameObject.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"

namespace Korvel::Delvmar::ScreenKit {

// The faces of the screens' buttons.
inline constexpr const char* kGreen = "screen_btn_green";
inline constexpr const char* kGold = "screen_btn_gold";
inline constexpr const char* kBlue = "screen_btn_blue";
inline constexpr const char* kPurple = "screen_btn_purple";

// A sprite of the "game" atlas; null while the atlas is not loaded.
ui::SpritePtr Sprite(const std::string& name);

// Gives the object's image (made when missing) the nine-slice sprite, untinted unless `tint`.
ui::Image* Dress(engine::GameObject* object, const std::string& sprite, engine::Color tint = {1, 1, 1, 1});

// A board drawn from a nine-slice sprite: its frame keeps its size, its middle stretches.
ui::RectTransform* Board(const std::string& name, ui::RectTransform* parent, engine::Vector2 size, engine::Vector2 at,
                         const std::string& sprite);

// A picture that takes no taps, its aspect kept.
ui::Image* Picture(ui::RectTransform* parent, const std::string& name, const std::string& sprite, engine::Vector2 size,
                   engine::Vector2 at);

// A title on a ribbon.
ui::Text* Ribbon(ui::RectTransform* parent, const std::string& name, const std::string& text, engine::Vector2 size,
                 engine::Vector2 at, int fontSize);

// The round close button of a screen.
ui::Button* CloseButton(ui::RectTransform* parent, engine::Vector2 at);

// A slider in the screens' bar look: the thin track and its fill.
void DressBar(ui::Slider* slider);

// Moves and sizes the object's rectangle.
void Place(engine::GameObject* object, engine::Vector2 size, engine::Vector2 at);

}  // namespace Korvel::Delvmar::ScreenKit
