/*
 * Dresses and builds screen pieces from sprites of the "game" atlas. Board, Ribbon and DressBar go
 * through Dress, which gives an object's image a sliced sprite and a tint, while Picture and
 * CloseButton set the sprite on a new image themselves. The functions keep no state; Dress,
 * DressBar and Place accept null and then leave the scene as it was.
 */
#include "game/world/screens/ScreenKit.h"

#include "foundation/assets/UICache.h"
#include "platform/ui/UiFactory.h"

namespace Korvel::Delvmar::ScreenKit {

ui::SpritePtr Sprite(const std::string& name) {
    auto atlas = GameCore::Graphic::UICache::Instance().TakeAtlas("game");
    // A missing atlas gives a null sprite, so the piece is still built and keeps its place.
    return atlas ? (*atlas)[name] : nullptr;
}

ui::Image* Dress(engine::GameObject* object, const std::string& sprite, engine::Color tint) {
    if (object == nullptr) return nullptr;
    auto* image = object->GetComponent<ui::Image>();
    // An object without an image gets one, so bare rectangles can be dressed too; they must have a
    // RectTransform.
    if (image == nullptr) image = ui::AddImage(object->GetComponent<ui::RectTransform>());
    image->SetSprite(Sprite(sprite));
    image->type = ui::Image::Type::Sliced;
    // When no tint is given, this resets a colour set earlier to white.
    image->SetColor(tint);
    return image;
}

ui::RectTransform* Board(const std::string& name, ui::RectTransform* parent, engine::Vector2 size, engine::Vector2 at,
                         const std::string& sprite) {
    auto* rect = ui::CreateRect(name, parent, size, at);
    Dress(rect->GetGameObject(), sprite);
    return rect;
}

ui::Image* Picture(ui::RectTransform* parent, const std::string& name, const std::string& sprite, engine::Vector2 size,
                   engine::Vector2 at) {
    auto* image = ui::AddImage(ui::CreateRect(name, parent, size, at));
    image->SetSprite(Sprite(sprite));
    image->preserveAspect = true;
    image->raycastTarget = false;
    return image;
}

ui::Text* Ribbon(ui::RectTransform* parent, const std::string& name, const std::string& text, engine::Vector2 size,
                 engine::Vector2 at, int fontSize) {
    auto* ribbon = Board(name, parent, size, at, "screen_ribbon");
    ribbon->GetComponent<ui::Image>()->raycastTarget = false;
    // The text is 80 narrower than the ribbon, 520 on one of 600, which leaves 40 free at either
    // end.
    auto* label = ui::CreateRect("Text", ribbon, {size.x - 80, size.y}, {0, 6})->GetGameObject()->AddComponent<ui::Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->alignment = ui::TextAnchor::MiddleCenter;
    label->raycastTarget = false;
    return label;
}

ui::Button* CloseButton(ui::RectTransform* parent, engine::Vector2 at) {
    auto* rect = ui::CreateRect("Close", parent, {110, 110}, at);
    ui::AddImage(rect)->SetSprite(Sprite("screen_btn_close"));
    return ui::AddButton(rect);
}

void DressBar(ui::Slider* slider) {
    if (slider == nullptr) return;
    Dress(slider->GetGameObject(), "screen_progress_track")->raycastTarget = false;
    // A slider without a fill rectangle gets just its track dressed.
    if (auto* fill = slider->fillRect.Get()) Dress(fill->GetGameObject(), "screen_progress_fill")->raycastTarget = false;
}

void Place(engine::GameObject* object, engine::Vector2 size, engine::Vector2 at) {
    auto* rect = object != nullptr ? object->GetComponent<ui::RectTransform>() : nullptr;
    if (rect == nullptr) return;
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(at);
}

}  // namespace Korvel::Delvmar::ScreenKit
