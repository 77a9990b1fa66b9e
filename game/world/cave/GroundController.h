#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/world/cave/CaveScrolling.h"
#include "platform/render2d/BezierCurve.h"

namespace Korvel::Delvmar {

// Sets a particle system's start colour (the debris of the ladles and of taps).
using StartColorSetter = std::function<void(engine::Color)>;

// Re-skins the cave per location (LocationSwap) and rebuilds the ground mesh and the wall curves
// per drill-bit level (BoerSwap).
class GroundController : public engine::Component {
public:
    std::vector<StartColorSetter> ladleParticles;
    std::vector<StartColorSetter> smallAndBigTouches;
    engine::Ref<engine::GameObject> colorControlUnit;
    std::vector<engine::Ref<render2d::SpriteRenderer>> beamGrounds;
    std::vector<ui::SpritePtr> beamGroundSprites;
    engine::Ref<engine::GameObject> ground;
    engine::Ref<engine::GameObject> ground2;
    std::vector<ui::SpritePtr> groundTextures;
    std::vector<render2d::MeshPtr> groundMeshes;
    std::vector<std::string> curveInfo;
    std::vector<ui::SpritePtr> firstSideSprites;
    std::vector<ui::SpritePtr> secondSideSprites;
    engine::Ref<CaveSideController> sideLeft;
    engine::Ref<CaveSideController> sideRight;
    engine::Ref<render2d::BezierCurve> leftCurve;
    engine::Ref<render2d::BezierCurve> rightCurve;
    engine::Ref<engine::GameObject> point;  // anchor template
    std::string stonePalette;

    std::vector<engine::Vector3> leftCurvePoints;
    std::vector<engine::Vector3> rightCurvePoints;
    engine::Ref<CaveGroundController> caveGroundController;
    engine::Ref<CaveGroundController> caveGroundController2;
    std::vector<engine::Color> stonesColorPalette;

    // Takes the strips' controllers, reads the palette and subscribes; the builder calls it once
    // the fields are set (Awake does it for a component made with its fields in place).
    void Initialize();
    void Awake() override;

    void SwapCave(int locationNumber);
    void SetCurves(int boerLvl);

    void ParsePalette();
    void SwapBeamGrounds(int index);
    void SwapMesh(int index);
    void GetBezierPoints(int index);
    void ClearOldPoints();
    static void ClearPoints(render2d::BezierCurve* curve, const std::vector<render2d::BezierPoint*>& oldBezierPoints);
    void AddPointsToBezierCurves();

private:
    void AddPoints(render2d::BezierCurve* curve, const std::vector<engine::Vector3>& points);
    bool subscribed_ = false;
};

}  // namespace Korvel::Delvmar
