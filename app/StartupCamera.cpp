#include "app/StartupCamera.h"

#include "foundation/core/ColorUtils.h"
#include "platform/engine/GameObject.h"
#include "platform/render2d/Camera.h"

namespace app {

namespace {

constexpr float kViewHeight = 19.2f;  // world units shown top to bottom

engine::Color Hex(uint32_t rgba) { return ColorUtils::FromHex(rgba); }

}  // namespace

void MakeStartupCamera() {
    auto* go = engine::GameObject::Create("Main Camera");
    go->SetPosition({0, 0, -10});
    auto* camera = go->AddComponent<render2d::Camera>();
    camera->SetOrthographicSize(kViewHeight * 0.5f);
    camera->backgroundColor = Hex(0x1C1410FFu);
    engine::DontDestroyOnLoad(go);
}

}  // namespace app
