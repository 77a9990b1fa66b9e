/*
 * Builds small UI pieces and restyles ones that exist already, taking their sprites by name from
 * the game atlas. The builders create a rectangle under a parent and put an image, text or control
 * on it; Board is the base that Ribbon, ProgressBar, MakeButton and MoneyPill start from. Dress,
 * DressBar and Place work on objects made elsewhere and do nothing when given null. No state is
 * kept between calls, and the pointers returned belong to objects in the scene.
 */
#include "game/world/screens/ScreenArt.h"

#include "foundation/assets/UICache.h"
#include "foundation/core/ColorUtils.h"
#include "platform/ui/UiFactory.h"

namespace Korvel::Delvmar::ScreenArt {

using engine::Vector2;

// The low byte is the alpha: 0x2A1C14FF is opaque, while 0x000000B0 is black at 176/255, about 69
// %.
engine::Color Hex(uint32_t rgba) { return ColorUtils::FromHex(rgba); }

ui::SpritePtr GameSprite(const std::string& name) {
    auto atlas = GameCore::Graphic::UICache::Instance().TakeAtlas("game");
    return atlas ? (*atlas)[name] : nullptr;
}

ui::RectTransform* Panel(const std::string& name, ui::RectTransform* parent, Vector2 size, Vector2 at, uint32_t color) {
    auto* rect = ui::CreateRect(name, parent, size, at);
    ui::AddImage(rect, Hex(color));
    return rect;
}

ui::Text* Label(ui::RectTransform* parent, const std::string& name, const std::string& text, Vector2 size, Vector2 at,
                int fontSize, ui::TextAnchor anchor) {
    auto* label = ui::CreateRect(name, parent, size, at)->GetGameObject()->AddComponent<ui::Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->alignment = anchor;
    // A text drawn over a button would otherwise take the press meant for the button under it.
    label->raycastTarget = false;
    return label;
}

ui::Image* Picture(ui::RectTransform* parent, const std::string& name, const std::string& sprite, Vector2 size, Vector2 at) {
    auto* image = ui::AddImage(ui::CreateRect(name, parent, size, at));
    image->sprite = GameSprite(sprite);
    // The sprite is fitted inside size, so size is the largest box it may fill and not its exact
    // shape.
    image->preserveAspect = true;
    image->raycastTarget = false;
    return image;
}

ui::RectTransform* Board(const std::string& name, ui::RectTransform* parent, Vector2 size, Vector2 at,
                         const std::string& sprite) {
    auto* rect = ui::CreateRect(name, parent, size, at);
    auto* image = ui::AddImage(rect);
    image->sprite = GameSprite(sprite);
    image->type = ui::Image::Type::Sliced;
    return rect;
}

ui::Text* Ribbon(ui::RectTransform* parent, const std::string& name, const std::string& text, Vector2 size, Vector2 at,
                 int fontSize) {
    auto* ribbon = Board(name, parent, size, at, "screen_ribbon");
    ribbon->GetComponent<ui::Image>()->raycastTarget = false;
    // The text is returned, not the ribbon; a caller that needs the ribbon takes the text's
    // parent.
    return Label(ribbon, "Text", text, {size.x - 80, size.y}, {0, 6}, fontSize);
}

ui::Slider* ProgressBar(ui::RectTransform* parent, const std::string& name, Vector2 size, Vector2 at) {
    auto* rect = Board(name, parent, size, at, "screen_progress_track");
    auto* slider = rect->GetGameObject()->AddComponent<ui::Slider>();
    slider->SetInteractable(false);
    auto* fill = ui::CreateStretchedRect("Fill", rect->GetGameObject());
    auto* image = ui::AddImage(fill);
    image->sprite = GameSprite("screen_progress_fill");
    image->type = ui::Image::Type::Sliced;
    image->raycastTarget = false;
    // The slider stretches this rectangle to show its value.
    slider->fillRect = fill;
    return slider;
}

LabelledButton MakeButton(ui::RectTransform* parent, const std::string& name, const std::string& text, Vector2 size,
                          Vector2 at, const char* face, int fontSize) {
    auto* rect = Board(name, parent, size, at, face);
    auto* button = ui::AddButton(rect);
    auto* label = Label(rect, "Text", text, size, {0, 4}, fontSize);
    // The label is as large as the button but takes no presses, so the whole face stays clickable.
    return {button, label, rect};
}

ui::Button* CloseButton(ui::RectTransform* parent, Vector2 at) {
    auto* rect = ui::CreateRect("Close", parent, {110, 110}, at);
    ui::AddImage(rect)->sprite = GameSprite("screen_btn_close");
    return ui::AddButton(rect);
}

ui::Image* Dress(engine::GameObject* object, const std::string& sprite, engine::Color tint) {
    if (object == nullptr) return nullptr;
    auto* image = object->GetComponent<ui::Image>();
    // The object needs a RectTransform here, since the new image is placed on it.
    if (image == nullptr) image = ui::AddImage(object->GetComponent<ui::RectTransform>());
    image->SetSprite(GameSprite(sprite));
    image->type = ui::Image::Type::Sliced;
    image->SetColor(tint);
    return image;
}

void DressBar(ui::Slider* slider) {
    if (slider == nullptr) return;
    // Dress returns null just for a null object, and the slider's own object is passed, so the
    // result is used directly.
    Dress(slider->GetGameObject(), "screen_progress_track")->raycastTarget = false;
    if (auto* fill = slider->fillRect.Get()) Dress(fill->GetGameObject(), "screen_progress_fill")->raycastTarget = false;
}

void Place(engine::GameObject* object, Vector2 size, Vector2 at) {
    auto* rect = object != nullptr ? object->GetComponent<ui::RectTransform>() : nullptr;
    if (rect == nullptr) return;
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(at);
}

ui::Text* MoneyPill(ui::RectTransform* parent, const std::string& name, Vector2 at) {
    auto* pill = Board(name, parent, {250, 90}, at, "screen_card");
    pill->GetComponent<ui::Image>()->raycastTarget = false;
    Picture(pill, "Icon", "icon_money", {62, 62}, {-82, 0});
    // The icon spans x -113 to -51 and the amount -47 to 123, which keeps both inside the pill's
    // half width of 125.
    return Label(pill, "Amount", "0", {170, 80}, {38, 0}, 38, ui::TextAnchor::MiddleLeft);
}

}  // namespace Korvel::Delvmar::ScreenArt
