#pragma once

#include "game/core/drill/DrillScene.h"

namespace render2d {
class Camera;
}

namespace Korvel::Delvmar {

class StorageController;

// The drill of the "Main" scene, with its templates: after the mining loop and the economy (the
// drill pays the storage and hands the loop its speed). Values from the "drill" section of
// <assets>/settings/main_scene.json, templates from the configuration's "Detail" rows, pictures
// from the "game" atlas; its level-up labels and rate prompt are the world's. Placed near the top
// of the shaft the mine camera shows (without a camera, at the usual screen's place).
Drill::DrillScene BuildDrillScene(StorageController* storage, const render2d::Camera* mineCamera);

}  // namespace Korvel::Delvmar
