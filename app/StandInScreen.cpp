#include "app/StandInScreen.h"

#include <string>

#include "foundation/assets/UICache.h"
#include "foundation/core/ColorUtils.h"
#include "platform/engine/GameObject.h"
#include "platform/render2d/AudioSource.h"
#include "platform/render2d/Camera.h"
#include "platform/render2d/SpriteRenderer.h"
#include "platform/ui/UiFactory.h"

namespace app {

namespace {

constexpr float kViewHeight = 19.2f;  // world units shown top to bottom

engine::Color Hex(uint32_t rgba) { return ColorUtils::FromHex(rgba); }

ui::SpritePtr GameSprite(const std::string& name) {
    auto atlas = Korvel::GameCore::Graphic::UICache::Instance().TakeAtlas("game");
    return atlas ? (*atlas)[name] : nullptr;
}

// A band of plain colour across the world (a sprite without a picture is its rectangle).
void Band(const std::string& name, float top, float bottom, engine::Color color, int order) {
    static const auto plain = [] {
        auto s = std::make_shared<ui::Sprite>();
        s->name = "plain";
        s->rect = {0, 0, 100, 100};
        return ui::SpritePtr(s);
    }();
    auto* go = engine::GameObject::Create(name);
    go->SetPosition({0, (top + bottom) * 0.5f, 0});
    go->SetLocalScale({40.0f, top - bottom, 1});
    auto* r = go->AddComponent<render2d::SpriteRenderer>();
    r->sprite = plain;
    r->color = color;
    r->sortingOrder = order;
}

void Prop(const std::string& sprite, float x, float y, float scale, int order) {
    auto* go = engine::GameObject::Create(sprite);
    go->SetPosition({x, y, 0});
    go->SetLocalScale({scale, scale, 1});
    auto* r = go->AddComponent<render2d::SpriteRenderer>();
    r->sprite = GameSprite(sprite);
    r->sortingLayer = 1;
    r->sortingOrder = order;
}

ui::Image* Picture(ui::RectTransform* parent, const std::string& name, const std::string& sprite, engine::Vector2 size,
                   engine::Vector2 at) {
    auto* image = ui::AddImage(ui::CreateRect(name, parent, size, at));
    image->sprite = GameSprite(sprite);
    image->preserveAspect = true;
    return image;
}

ui::Text* Caption(ui::RectTransform* parent, const std::string& text, engine::Vector2 size, engine::Vector2 at,
                  int fontSize, ui::TextAnchor alignment = ui::TextAnchor::MiddleLeft) {
    auto* label = ui::CreateRect("Label", parent, size, at)->GetGameObject()->AddComponent<ui::Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->alignment = alignment;
    label->raycastTarget = false;
    return label;
}

void Counter(ui::RectTransform* bar, const std::string& icon, const std::string& value, float x) {
    Picture(bar, icon, icon, {78, 78}, {x, -6});
    Caption(bar, value, {230, 80}, {x + 160, -6}, 44);
}

}  // namespace

void MakeStartupCamera() {
    auto* go = engine::GameObject::Create("Main Camera");
    go->SetPosition({0, 0, -10});
    auto* camera = go->AddComponent<render2d::Camera>();
    camera->SetOrthographicSize(kViewHeight * 0.5f);
    camera->backgroundColor = Hex(0x1C1410FFu);
    engine::DontDestroyOnLoad(go);
}

StandInButtons BuildStandInScreen(render2d::AudioSource* tap) {
    // The ground, top to bottom: sky, grass, then ever darker rock around the drill's shaft.
    Band("Sky", 9.6f, 5.8f, Hex(0x7EC8F0FFu), 0);
    Band("Grass", 5.8f, 5.2f, Hex(0x5FAE3CFFu), 1);
    Band("Soil", 5.2f, 2.0f, Hex(0x8A5A36FFu), 2);
    Band("Clay", 2.0f, -2.6f, Hex(0x6E4529FFu), 3);
    Band("Rock", -2.6f, -9.6f, Hex(0x4A3322FFu), 4);

    // Ores in the walls of the shaft, each in its own colour, and finds on the way down.
    const float ores[][3] = {{-3.6f, 3.6f, 0}, {3.4f, 2.9f, 1}, {-2.6f, 1.2f, 2}, {2.8f, 0.2f, 3}, {-3.8f, -1.2f, 4},
                             {3.9f, -2.2f, 5}, {-2.9f, -3.4f, 6}, {2.5f, -4.4f, 7}, {-3.6f, -5.6f, 8}, {3.5f, -6.6f, 9},
                             {-2.4f, -7.6f, 10}, {2.9f, -8.4f, 11}, {-4.2f, 0.0f, 12}, {4.3f, -4.9f, 13}};
    int order = 0;
    for (const auto& o : ores) Prop("res_" + std::to_string(static_cast<int>(o[2])), o[0], o[1], 1.9f, order++);
    Prop("chest", -0.3f, -2.8f, 2.0f, order++);
    Prop("gem", 0.6f, -6.0f, 1.6f, order++);
    Prop("barrel", -3.2f, 6.3f, 1.8f, order++);
    Prop("box", 3.2f, 6.3f, 1.8f, order++);

    // The screen: the top bar with the money, the gold and the battery, the depth, the buttons.
    ui::Canvas* canvas = ui::CreateCanvas("GameCanvas", {1080, 1920});
    auto* root = canvas->GetComponent<ui::RectTransform>();
    auto* bar = ui::CreateRect("TopBar", root, {0, 190});
    bar->SetAnchors({0, 1}, {1, 1});
    bar->SetPivot({0.5f, 1});
    bar->SetSizeDelta({-24, 190});
    bar->SetAnchoredPosition({0, -12});
    auto* barImage = ui::AddImage(bar);
    barImage->sprite = GameSprite("panel_bg");
    barImage->type = ui::Image::Type::Sliced;
    Counter(bar, "icon_money", "12 450", -400);
    Counter(bar, "icon_gold", "35", -40);
    Counter(bar, "icon_battery", "100%", 300);

    auto* depth = Caption(root, "Depth 42 m", {600, 80}, {0, 640}, 52, ui::TextAnchor::MiddleCenter);
    depth->color = Hex(0xFFFFFFFFu);
    StandInButtons made;
    made.settings =
        Picture(root, "Settings", "btn_settings", {130, 130}, {450, 690})->GetGameObject()->AddComponent<ui::Button>();
    Picture(root, "Clans", "btn_clans", {130, 130}, {-450, 690})->GetGameObject()->AddComponent<ui::Button>();

    auto* buttons = ui::CreateRect("Buttons", root, {1080, 320}, {0, -760});
    Picture(buttons, "Garage", "btn_garage", {200, 200}, {-340, 0})->GetGameObject()->AddComponent<ui::Button>();
    Picture(buttons, "Charge", "btn_charge", {300, 300}, {0, 20})->GetGameObject()->AddComponent<ui::Button>();
    made.shop = Picture(buttons, "Shop", "btn_shop", {200, 200}, {340, 0})->GetGameObject()->AddComponent<ui::Button>();
    Caption(buttons, "Garage", {240, 60}, {-340, -130}, 36, ui::TextAnchor::MiddleCenter);
    Caption(buttons, "Shop", {240, 60}, {340, -130}, 36, ui::TextAnchor::MiddleCenter);

    if (tap == nullptr) return made;
    engine::Ref<render2d::AudioSource> sound(tap);
    for (auto* button : canvas->GetGameObject()->GetComponentsInChildren<ui::Button>())
        button->onClick.AddListener([sound] {
            if (auto* s = sound.Get()) s->Play();
        });
    return made;
}

}  // namespace app
