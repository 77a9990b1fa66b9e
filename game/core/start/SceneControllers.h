#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/render2d/Camera.h"

namespace Korvel::Delvmar {

// Turns the backend SDK's launch-link bonus data into money and a bonus alert.
class OVRALinkController : public engine::Component {
public:
    std::string coinsKey = "coins";

    void Awake() override;
    // {"add": {"coins": N}} pays N (only a finite N above 0) and shows the bonus alert; an "add"
    // object without "coins" only shows the alert; anything else is ignored.
    void OnBonusDataCome(const nlohmann::ordered_json& node);

private:
    void AddParameters(const nlohmann::ordered_json& add);
};

// Chooses the loading picture by the camera's shape: a camera wider than half its height shows the
// small picture, a narrower one the big picture.
class LoadBackgroundController : public engine::Component {
public:
    engine::Ref<engine::GameObject> smallBackgroundImage;
    engine::Ref<engine::GameObject> bigBackgroundImage;
    engine::Ref<engine::GameObject> iPadBackground;
    engine::Ref<render2d::Camera> cam;

    // At its start step, when the scene has set the pictures and the camera.
    void Start() override;
};

}  // namespace Korvel::Delvmar
