/*
 * Dresses the cave for the current location and shapes its ground for the current level.
 * Initialize finds the two ground strips, reads the palette and subscribes to two events:
 * LocationSwap leads to SwapCave, which changes textures, wall sprites and stone colours, and
 * BoerSwap leads to SetCurves, which changes the mesh and rebuilds the wall curves. The lists are
 * set from outside and may differ in length, so an index is lowered to the last entry or its part
 * is skipped.
 */
#include "game/world/cave/GroundController.h"

#include <algorithm>

#include "game/core/events/EventManager.h"
#include "game/world/cave/CaveTexts.h"
#include "platform/engine/Log.h"

namespace Korvel::Delvmar {

namespace {

template <class T>
const T* At(const std::vector<T>& list, int index) {
    return index >= 0 && static_cast<size_t>(index) < list.size() ? &list[static_cast<size_t>(index)] : nullptr;
}

// index lowered to the last entry of a list of `count`; -1 for an empty list.
int Lowered(int index, size_t count) {
    if (count == 0) return -1;
    // Negative indices rise to 0 and large ones drop: of five entries, 7 gives 4.
    return std::clamp(index, 0, static_cast<int>(count) - 1);
}

}  // namespace

void GroundController::Awake() {
    // Runs only if something has already been assigned; otherwise Initialize has to be called once
    // the fields are filled.
    if (ground || ground2 || !stonePalette.empty()) Initialize();
}

void GroundController::Initialize() {
    if (auto* g = ground.Get()) caveGroundController = g->GetComponent<CaveGroundController>();
    if (auto* g = ground2.Get()) caveGroundController2 = g->GetComponent<CaveGroundController>();
    ParsePalette();
    // A repeated call refreshes the strips and the palette but must not subscribe again, or each
    // event would be handled twice.
    if (subscribed_) return;
    subscribed_ = true;
    using Managers::EventManager;
    EventManager::BoerSwap.Subscribe(this, [this](int32_t level) { SetCurves(level); });
    EventManager::LocationSwap.Subscribe(this, [this](int32_t location) { SwapCave(location); });
}

void GroundController::ParsePalette() {
    std::string error;
    // The old palette is replaced even on failure; SwapCave then finds no colour and leaves the
    // stones as they are.
    stonesColorPalette = ParseStonePalette(stonePalette, &error);
    if (!error.empty()) engine::LogError("GroundController: the stone palette does not read: " + error);
}

void GroundController::SwapCave(int locationNumber) {
    // Lowered to the last location, and never below the first; an entry a shorter list lacks is
    // left as it is.
    const int n = Lowered(locationNumber, groundTextures.size());
    // groundTextures decides how many locations there are; if it is empty, nothing at all is
    // swapped.
    if (n < 0) return;
    const ui::SpritePtr& texture = groundTextures[static_cast<size_t>(n)];
    if (auto* g = caveGroundController.Get()) g->SwapGroundTexture(texture);
    if (auto* g = caveGroundController2.Get()) g->SwapGroundTexture(texture);
    SwapBeamGrounds(n);
    const ui::SpritePtr* first = At(firstSideSprites, n);
    const ui::SpritePtr* second = At(secondSideSprites, n);
    // The walls change only when both sprites exist, as each column picks its pieces at random
    // from the pair.
    if (first != nullptr && second != nullptr) {
        if (auto* s = sideLeft.Get()) s->SwapSidesSprite({*first, *second});
        if (auto* s = sideRight.Get()) s->SwapSidesSprite({*first, *second});
    }
    const engine::Color* color = At(stonesColorPalette, n);
    if (color == nullptr) return;
    if (auto* unit = colorControlUnit.Get())
        if (auto* r = unit->GetComponent<render2d::SpriteRenderer>()) r->color = *color;
    for (size_t k = 0; k < 2; ++k)
        if (k < ladleParticles.size() && ladleParticles[k]) ladleParticles[k](*color);
    for (size_t k = 0; k < 2; ++k)
        if (k < smallAndBigTouches.size() && smallAndBigTouches[k]) smallAndBigTouches[k](*color);
}

void GroundController::SwapBeamGrounds(int index) {
    const ui::SpritePtr* sprite = At(beamGroundSprites, index);
    if (sprite == nullptr) return;
    for (auto& r : beamGrounds)
        if (auto* renderer = r.Get()) renderer->sprite = *sprite;
}

void GroundController::SetCurves(int boerLvl) {
    // Levels count from 1: level 1 takes mesh 0, and level 0 is raised to it as well.
    const int i = Lowered(boerLvl - 1, groundMeshes.size());
    if (i < 0) return;
    SwapMesh(i);
    GetBezierPoints(i);
    // Old points are found by searching the curves' children, so they must go before new ones are
    // added, or the new ones would be removed too.
    ClearOldPoints();
    AddPointsToBezierCurves();
}

void GroundController::SwapMesh(int index) {
    const int i = Lowered(index, groundMeshes.size());
    if (i < 0) return;
    // Only `ground` gets the mesh; `ground2` keeps its own.
    if (auto* g = ground.Get())
        if (auto* filter = g->GetComponent<render2d::MeshFilter>()) filter->mesh = groundMeshes[static_cast<size_t>(i)];
}

void GroundController::GetBezierPoints(int index) {
    // Emptied before anything can fail, so a missing or unreadable text leaves the walls without
    // points rather than with the previous level's.
    leftCurvePoints.clear();
    rightCurvePoints.clear();
    const std::string* text = At(curveInfo, index);
    if (text == nullptr) return;
    std::string error;
    auto curve = ParseWallCurveText(*text, &error);
    if (!curve) {
        engine::LogError("GroundController: wall curve " + std::to_string(index) + " does not read: " + error);
        return;
    }
    // The anchors' heights are relative to the ground, whose world height is added to each.
    const float g = ground ? ground->Position().y : 0.0f;
    SplitWalls(*curve, g, leftCurvePoints, rightCurvePoints);
}

void GroundController::ClearPoints(render2d::BezierCurve* curve, const std::vector<render2d::BezierPoint*>& oldBezierPoints) {
    if (curve == nullptr) return;
    for (auto* p : oldBezierPoints) {
        // Taken off the curve before its object is destroyed, so the curve never holds a dead
        // point.
        curve->RemovePoint(p);
        engine::DestroyImmediate(p->GetGameObject());
    }
}

void GroundController::ClearOldPoints() {
    if (auto* c = rightCurve.Get()) ClearPoints(c, c->GetGameObject()->GetComponentsInChildren<render2d::BezierPoint>());
    if (auto* c = leftCurve.Get()) ClearPoints(c, c->GetGameObject()->GetComponentsInChildren<render2d::BezierPoint>());
}

void GroundController::AddPoints(render2d::BezierCurve* curve, const std::vector<engine::Vector3>& points) {
    if (curve == nullptr) return;
    for (const auto& at : points) {
        engine::GameObject* made = nullptr;
        if (const engine::GameObject* templ = point.Get()) {
            made = engine::Instantiate(templ, curve->GetGameObject());
            // The template may be inactive in the scene, and a copy could inherit that.
            made->SetActive(true);
        } else {
            made = engine::GameObject::Create("Point", curve->GetGameObject());
        }
        // The points are in world space, so this sets the world position, after the parent is in
        // place.
        made->SetPosition(at);
        made->SetRotationZ(0.0f);
        auto* anchor = made->GetComponent<render2d::BezierPoint>();
        // Covers both a bare new object and a template that has no BezierPoint.
        if (anchor == nullptr) anchor = made->AddComponent<render2d::BezierPoint>();
        curve->AddPoint(anchor);
    }
}

void GroundController::AddPointsToBezierCurves() {
    // The order within each list is the order along the curve, as SplitWalls left it.
    AddPoints(leftCurve.Get(), leftCurvePoints);
    AddPoints(rightCurve.Get(), rightCurvePoints);
}

}  // namespace Korvel::Delvmar
