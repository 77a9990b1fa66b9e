/*
 * Sets up a lasting start-up camera and, separately, lays out a fixed game screen on a 1080 by
 * 1920 canvas. Small helpers make the pictures, captions and counters, taking sprites by name from
 * the "game" atlas as they go, so that atlas has to be available before the screen is built. The
 * counters and depth are constant text that nothing here updates. Four of the buttons are returned
 * for the caller to wire up; the others are reached only through the canvas.
 */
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

// Without the atlas this yields a null sprite, and the picture is still created.
ui::SpritePtr GameSprite(const std::string& name) {
    auto atlas = Korvel::GameCore::Graphic::UICache::Instance().TakeAtlas("game");
    return atlas ? (*atlas)[name] : nullptr;
}

ui::Image* Picture(ui::RectTransform* parent, const std::string& name, const std::string& sprite, engine::Vector2 size,
                   engine::Vector2 at) {
    auto* image = ui::AddImage(ui::CreateRect(name, parent, size, at));
    image->sprite = GameSprite(sprite);
    image->preserveAspect = true;
    return image;
}

// The label is not a raycast target, so it does not take clicks from what lies under it.
ui::Text* Caption(ui::RectTransform* parent, const std::string& text, engine::Vector2 size, engine::Vector2 at,
                  int fontSize, ui::TextAnchor alignment = ui::TextAnchor::MiddleLeft) {
    auto* label = ui::CreateRect("Label", parent, size, at)->GetGameObject()->AddComponent<ui::Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->alignment = alignment;
    label->raycastTarget = false;
    return label;
}

// Here x is the icon's position, with the value 160 to its right. With centred pivots, the icon at
// -400 ends at -361 and the text starts at -355.
void Counter(ui::RectTransform* bar, const std::string& icon, const std::string& value, float x) {
    Picture(bar, icon, icon, {78, 78}, {x, -6});
    Caption(bar, value, {230, 80}, {x + 160, -6}, 44);
}

}  // namespace

void MakeStartupCamera() {
    auto* go = engine::GameObject::Create("Main Camera");
    go->SetPosition({0, 0, -10});
    auto* camera = go->AddComponent<render2d::Camera>();
    // The orthographic size is half the visible height: 19.2 * 0.5 = 9.6.
    camera->SetOrthographicSize(kViewHeight * 0.5f);
    camera->backgroundColor = Hex(0x1C1410FFu);
    // Keeps the camera when the next scene replaces the one it was made in.
    engine::DontDestroyOnLoad(go);
}

StandInButtons BuildStandInScreen(render2d::AudioSource* tap) {
    // The screen: the top bar with the money, the gold and the battery, the depth, the buttons.
    ui::Canvas* canvas = ui::CreateCanvas("GameCanvas", {1080, 1920});
    auto* root = canvas->GetComponent<ui::RectTransform>();
    auto* bar = ui::CreateRect("TopBar", root, {0, 190});
    bar->SetAnchors({0, 1}, {1, 1});
    bar->SetPivot({0.5f, 1});
    // With the anchors stretched across the top edge, the width is relative to the parent: -24 on
    // 1080 gives 1056, 12 free on each side. The top pivot makes the -12 below a matching gap
    // above.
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
    auto* clans = Picture(root, "Clans", "btn_clans", {130, 130}, {-450, 690});
    made.clans = clans->GetGameObject()->AddComponent<ui::Button>();
    // A child of the clans button with the same size and no offset, so it covers that button and
    // takes the clicks while it is active.
    made.clansLocked = Picture(clans->GetComponent<ui::RectTransform>(), "ClansLocked", "btn_clans_locked", {130, 130}, {0, 0})
                           ->GetGameObject()
                           ->AddComponent<ui::Button>();

    // The positions below are relative to this group, so moving it moves the three buttons and
    // their captions together.
    auto* buttons = ui::CreateRect("Buttons", root, {1080, 320}, {0, -760});
    Picture(buttons, "Garage", "btn_garage", {200, 200}, {-340, 0})->GetGameObject()->AddComponent<ui::Button>();
    Picture(buttons, "Charge", "btn_charge", {300, 300}, {0, 20})->GetGameObject()->AddComponent<ui::Button>();
    made.shop = Picture(buttons, "Shop", "btn_shop", {200, 200}, {340, 0})->GetGameObject()->AddComponent<ui::Button>();
    Caption(buttons, "Garage", {240, 60}, {-340, -130}, 36, ui::TextAnchor::MiddleCenter);
    Caption(buttons, "Shop", {240, 60}, {340, -130}, 36, ui::TextAnchor::MiddleCenter);

    // Without a sound the screen is already complete, and its buttons get no listener here.
    if (tap == nullptr) return made;
    engine::Ref<render2d::AudioSource> sound(tap);
    // Runs after the last button is made, since it covers just those already under the canvas,
    // including the garage, charge and lock buttons. The reference is checked on each click, so a
    // destroyed source means silence.
    for (auto* button : canvas->GetGameObject()->GetComponentsInChildren<ui::Button>())
        button->onClick.AddListener([sound] {
            if (auto* s = sound.Get()) s->Play();
        });
    return made;
}

}  // namespace app
