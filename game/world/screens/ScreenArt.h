#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"

// The screens' shared look: boards, ribbons, buttons and bars drawn from the game atlas's
// screen sheet, so the shop, the popups and the garage dress alike.
namespace Korvel::Delvmar::ScreenArt {

// The faces of the screens' buttons.
inline constexpr const char* kGreen = "screen_btn_green";
inline constexpr const char* kGold = "screen_btn_gold";
inline constexpr const char* kBlue = "screen_btn_blue";
inline constexpr const char* kBrown = "screen_btn_brown";
inline constexpr const char* kPurple = "screen_btn_purple";

engine::Color Hex(uint32_t rgba);
// Back-out easing of a window's pop-in, t from 0 to 1: a little past 1, then onto it.
inline float BackOut(float t) {
    const float u = t - 1.0f;
    return 1.0f + 2.7f * u * u * u + 1.7f * u * u;
}
// A sprite of the game atlas; null while the atlas is missing or lacks the name.
ui::SpritePtr GameSprite(const std::string& name);

ui::RectTransform* Panel(const std::string& name, ui::RectTransform* parent, engine::Vector2 size, engine::Vector2 at,
                         uint32_t color);
ui::Text* Label(ui::RectTransform* parent, const std::string& name, const std::string& text, engine::Vector2 size,
                engine::Vector2 at, int fontSize, ui::TextAnchor anchor = ui::TextAnchor::MiddleCenter);
// A picture that keeps its sprite's shape and lets presses through.
ui::Image* Picture(ui::RectTransform* parent, const std::string& name, const std::string& sprite, engine::Vector2 size,
                   engine::Vector2 at);
// A board drawn from a nine-slice sprite: its frame keeps its size, its middle stretches.
ui::RectTransform* Board(const std::string& name, ui::RectTransform* parent, engine::Vector2 size, engine::Vector2 at,
                         const std::string& sprite);
// A title on a ribbon.
ui::Text* Ribbon(ui::RectTransform* parent, const std::string& name, const std::string& text, engine::Vector2 size,
                 engine::Vector2 at, int fontSize);
// A thin bar that fills from the left, not moved by the pointer.
ui::Slider* ProgressBar(ui::RectTransform* parent, const std::string& name, engine::Vector2 size, engine::Vector2 at);

struct LabelledButton {
    ui::Button* button;
    ui::Text* text;
    ui::RectTransform* rect;
};
LabelledButton MakeButton(ui::RectTransform* parent, const std::string& name, const std::string& text,
                          engine::Vector2 size, engine::Vector2 at, const char* face = kGreen, int fontSize = 40);
// The round close button of a screen, named "Close".
ui::Button* CloseButton(ui::RectTransform* parent, engine::Vector2 at);

// Gives the object's image (made when missing) the nine-slice sprite, untinted unless `tint`:
// dresses a screen built elsewhere without rebuilding it.
ui::Image* Dress(engine::GameObject* object, const std::string& sprite, engine::Color tint = {1, 1, 1, 1});
// A slider built elsewhere in the screens' bar look: the thin track and its fill.
void DressBar(ui::Slider* slider);
// Moves and sizes the object's rectangle.
void Place(engine::GameObject* object, engine::Vector2 size, engine::Vector2 at);
// A balance for a screen that covers the HUD's top bar: the money icon and its amount (the text).
ui::Text* MoneyPill(ui::RectTransform* parent, const std::string& name, engine::Vector2 at);

}  // namespace Korvel::Delvmar::ScreenArt
