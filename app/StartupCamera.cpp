/*
 * Builds what the player sees before any scene is ready: a splash of flat coloured rectangles and
 * text, and an orthographic camera with a dark background. The splash is laid out in fractions of
 * its canvas, so the bands keep their share of the screen at any aspect ratio, while the texts use
 * fixed offsets in canvas units. Later rectangles cover earlier ones, so the order of the calls is
 * the drawing order.
 */
#include "app/StartupCamera.h"

#include <string>

#include "foundation/core/ColorUtils.h"
#include "platform/engine/GameObject.h"
#include "platform/render2d/Camera.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/UiFactory.h"

namespace app {

namespace {

constexpr float kViewHeight = 19.2f;  // world units shown top to bottom

engine::Color Hex(uint32_t rgba) { return ColorUtils::FromHex(rgba); }

}  // namespace

engine::GameObject* MakeStartupSplash(engine::GameObject* parent) {
    // Under every screen of the game: its error alert and the scene's canvases draw over it.
    ui::Canvas* canvas = ui::CreateCanvas("SplashCanvas", {1080, 1920}, 0.0f, -100);
    engine::GameObject* splash = canvas->GetGameObject();
    if (parent != nullptr) splash->SetParent(parent, false);
    if (auto* scaler = splash->GetComponent<ui::CanvasScaler>())
        scaler->screenMatchMode = ui::CanvasScaler::ScreenMatchMode::Expand;
    auto* root = canvas->GetComponent<ui::RectTransform>();
    // The anchors span the full width between two heights, and the zero size delta makes the
    // rectangle exactly its anchor box. The rect is returned so that a caller can narrow it with a
    // second SetAnchors.
    const auto fill = [](const std::string& name, ui::RectTransform* into, uint32_t color, float from, float to) {
        auto* rect = ui::CreateRect(name, into, {0, 0});
        rect->SetAnchors({0, from}, {1, to});
        rect->SetSizeDelta({0, 0});
        ui::AddImage(rect, Hex(color))->raycastTarget = false;
        return rect;
    };
    // The shaft: dark rock between the two walls, the ground band under them.
    fill("Rock", root, 0x2A1C14FFu, 0.0f, 1.0f);
    fill("LeftWall", root, 0x8A5A2EFFu, 0.0f, 1.0f)->SetAnchors({0, 0}, {0.16f, 1});
    fill("RightWall", root, 0x8A5A2EFFu, 0.0f, 1.0f)->SetAnchors({0.84f, 0}, {1, 1});
    fill("LeftWallEdge", root, 0x5E3B1CFFu, 0.0f, 1.0f)->SetAnchors({0.16f, 0}, {0.18f, 1});
    fill("RightWallEdge", root, 0x5E3B1CFFu, 0.0f, 1.0f)->SetAnchors({0.82f, 0}, {0.84f, 1});
    // Layers of rock in the walls.
    for (int i = 0; i < 9; ++i) {
        // The layers start at 0.2 and step by 0.09, so the last lies at 0.92. The right ones sit
        // 0.04 higher, ending at 0.968, so the two sides do not line up.
        const float y = 0.2f + 0.09f * static_cast<float>(i);
        fill("LeftLayer" + std::to_string(i), root, 0x9E6A38FFu, y, y + 0.008f)->SetAnchors({0, y}, {0.16f, y + 0.008f});
        fill("RightLayer" + std::to_string(i), root, 0x9E6A38FFu, y, y + 0.008f)
            ->SetAnchors({0.84f, y + 0.04f}, {1, y + 0.048f});
    }
    // Made after the walls so that it covers their feet.
    fill("Ground", root, 0x6B4423FFu, 0.0f, 0.14f);
    fill("GroundEdge", root, 0xA8743EFFu, 0.14f, 0.15f);
    const auto text = [root](const std::string& name, const std::string& value, int size, uint32_t color,
                             engine::Vector2 at) {
        auto* rect = ui::CreateRect(name, root, {1000, static_cast<float>(size) * 1.5f}, at);
        auto* t = rect->GetGameObject()->AddComponent<ui::Text>();
        t->text = value;
        t->fontSize = size;
        t->alignment = ui::TextAnchor::MiddleCenter;
        t->raycastTarget = false;
        t->SetColor(Hex(color));
        return t;
    };
    // Made before the title and offset from it by 6 and -8 units, so only its rim shows.
    text("TitleShadow", "DELVMAR", 170, 0x1A0F08FFu, {6, 254});
    text("Title", "DELVMAR", 170, 0xF5B82EFFu, {0, 262});
    text("Subtitle", "IDLE MINING", 56, 0xFFE7B0FFu, {0, 120});
    return splash;
}

void MakeStartupCamera() {
    auto* go = engine::GameObject::Create("Main Camera");
    go->SetPosition({0, 0, -10});
    auto* camera = go->AddComponent<render2d::Camera>();
    // The orthographic size is half the visible height: 19.2 gives 9.6 units above and below the
    // centre.
    camera->SetOrthographicSize(kViewHeight * 0.5f);
    camera->backgroundColor = Hex(0x1C1410FFu);
    engine::DontDestroyOnLoad(go);
}

}  // namespace app
