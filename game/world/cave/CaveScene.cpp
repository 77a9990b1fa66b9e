/*
 * Loads the cave's art and data and assembles the mine's scene from them under one root object.
 * CaveContent::Load collects numbered sprites, meshes and curves until a number is missing, and
 * BuildCave turns them into wired components. The camera and scaler come first because the screen
 * size they give sets the strips' heights and the stones' paths. The ground controller must have
 * its lists before Initialize, and the debris must register its colour setters before the first
 * location is applied. One colour object is shared by the ground controller and the stones.
 */
#include "game/world/cave/CaveScene.h"

#include <cmath>

#include "foundation/assets/UICache.h"
#include "game/world/PositioningUtils.h"
#include "game/world/cave/CaveSettings.h"
#include "game/world/cave/CaveTexts.h"
#include "platform/engine/Files.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"

namespace Korvel::Delvmar {

namespace {

constexpr int kCaveLayer = -1;  // behind everything else of the mine's world

// Returns null when the atlas or the name is missing. The scale is set on a copy, so the atlas's
// own sprite keeps its value for other users.
ui::SpritePtr WorldSprite(const std::shared_ptr<Dodevirur::Atlas>& atlas, const std::string& name, float scale) {
    if (!atlas) return nullptr;
    ui::SpritePtr found = (*atlas)[name];
    if (!found) return nullptr;
    auto copy = std::make_shared<ui::Sprite>(*found);
    copy->pixelsPerUnit = scale;
    return copy;
}

// A missing file gives a warning and an empty string, so loading goes on without it.
std::string ReadText(const std::filesystem::path& path) {
    auto text = engine::ReadFile(path);
    if (!text) {
        engine::LogWarning("Cave: " + path.string() + " is missing");
        return {};
    }
    return *text;
}

// The origin is the bottom left corner, so a strip scaled in y grows upwards from its base. Both
// triangles wind the same way, which gives all four corners the same normal.
render2d::MeshPtr UnitQuad() {
    auto mesh = std::make_shared<render2d::Mesh>();
    mesh->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}});
    mesh->SetTriangles({0, 1, 2, 2, 1, 3});
    mesh->SetUV({{0, 0}, {0, 1}, {1, 0}, {1, 1}});
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

CaveGroundController* Strip(const std::string& name, engine::GameObject* parent, render2d::MeshPtr mesh, float height,
                            float modifier, int order, engine::Color tint) {
    auto* go = engine::GameObject::Create(name, parent);
    go->SetLocalScale({1, height, 1});
    go->AddComponent<render2d::MeshFilter>()->mesh = std::move(mesh);
    auto* renderer = go->AddComponent<render2d::MeshRenderer>();
    // Each strip gets its own material, because BuildCave later sets a different vertical tiling
    // on each.
    auto material = std::make_shared<render2d::Material>("CaveGround");
    material->color = tint;
    renderer->SetMaterial(material);
    renderer->sortingLayer = kCaveLayer;
    renderer->sortingOrder = order;
    auto* strip = go->AddComponent<CaveGroundController>();
    strip->scrollSpeedModifier = modifier;
    return strip;
}

render2d::SpriteRenderer* Tiled(engine::GameObject* go, ui::SpritePtr sprite, int order) {
    auto* r = go->AddComponent<render2d::SpriteRenderer>();
    r->sprite = std::move(sprite);
    r->drawMode = render2d::SpriteRenderer::DrawMode::Tiled;
    r->sortingLayer = kCaveLayer;
    r->sortingOrder = order;
    return r;
}

// Sheets give rectangles at scale 1 multiplied by the bundle's scale: that many pixels per unit
// keep the cave's world sizes the same at every scale.
float GameAtlasScale() {
    float scale = 1.0f;
    // A sprite 400 pixels wide at scale 2 becomes 200 units, as it is at scale 1. No selector, or
    // a scale below 1, counts as 1, which keeps the divisor above zero.
    if (auto* selector = GameCore::Graphic::UICache::Instance().TakeSelector("game"))
        scale = std::max(1.0f, static_cast<float>(static_cast<int>(selector->GraphicScale())));
    return scale;
}

}  // namespace

ui::SpritePtr GameWorldSprite(const std::string& name) {
    return WorldSprite(GameCore::Graphic::UICache::Instance().TakeAtlas("game"), name, GameAtlasScale());
}

CaveContent CaveContent::Load(const std::filesystem::path& assets) {
    CaveContent content;
    auto atlas = GameCore::Graphic::UICache::Instance().TakeAtlas("game");
    const float scale = GameAtlasScale();
    // The ground sprite alone decides where the list ends. The other three lists get an entry for
    // each index even when it is null, so one index means the same location in all four: a missing
    // wall 3 does not shift wall 4.
    for (int i = 0;; ++i) {
        const std::string n = std::to_string(i);
        auto ground = WorldSprite(atlas, "cave_ground_" + n, scale);
        if (!ground) break;
        content.groundTextures.push_back(ground);
        content.beamGroundSprites.push_back(WorldSprite(atlas, "cave_beam_ground_" + n, scale));
        content.firstSideSprites.push_back(WorldSprite(atlas, "cave_wall_" + n + "_a", scale));
        content.secondSideSprites.push_back(WorldSprite(atlas, "cave_wall_" + n + "_b", scale));
    }
    for (int k = 0; k < 3; ++k) content.backgroundTiles.push_back(WorldSprite(atlas, "cave_bg_0_" + std::to_string(k), scale));
    content.stone = WorldSprite(atlas, "cave_stone", scale);
    content.stonePalette = ReadText(assets / "cave" / "stone_palette.json");
    // Levels count from 1 and the lists from 0, so level 1 is entry 0 in both. Mesh and curve are
    // added as a pair, and the loop stops at the first level lacking either file.
    for (int level = 1;; ++level) {
        const std::string name = "boer_" + std::to_string(level) + ".json";
        // Read without ReadText, since a missing file is the normal end of the levels and needs no
        // warning.
        auto meshText = engine::ReadFile(assets / "cave" / "meshes" / name);
        auto curveText = engine::ReadFile(assets / "cave" / "curves" / name);
        if (!meshText || !curveText) break;
        std::string error;
        auto mesh = ParseMeshText(*meshText, &error);
        if (!mesh) {
            engine::LogError("Cave: the ground mesh " + name + " does not read: " + error);
            // Stopping here, not skipping, keeps level and index in step: if level 4 of 5 does not
            // read, levels 1 to 3 remain.
            break;
        }
        content.groundMeshes.push_back(std::move(mesh));
        content.curveInfo.push_back(std::move(*curveText));
    }
    content.settings = ReadText(assets / "settings" / "main_scene.json");
    return content;
}

CaveHandles BuildCave(const CaveContent& content) {
    std::string error;
    const CaveSettings settings = ReadCaveSettings(content.settings, &error);
    // Empty settings are not reported here, because ReadText has already warned about the missing
    // file.
    if (!error.empty() && !content.settings.empty()) engine::LogWarning("Cave: main_scene.json does not read: " + error);

    auto* root = engine::GameObject::Create("Cave");

    // The camera and its scaler: one screen pixel per world unit at 1080 x 1920.
    auto* cameraObject = engine::GameObject::Create("MineCamera", root);
    // Inactive until the camera and scaler have their final values; it is activated again before
    // ScreenScale is read.
    cameraObject->SetActive(false);
    cameraObject->SetLocalPosition({0, 0, -10});
    auto* camera = cameraObject->AddComponent<render2d::Camera>();
    camera->depth = -1;
    camera->backgroundColor = {0.08f, 0.06f, 0.05f, 1};
    auto* scaler = cameraObject->AddComponent<Scaler>();
    scaler->SetUiScaleMode(Scaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({1080, 1920});
    // Match 1 scales by height alone: a screen 2400 pixels high has scale 2400 / 1920 = 1.25,
    // whatever its width.
    scaler->SetMatchWidthOrHeight(1.0f);
    scaler->SetReferencePixelsPerUnit(1.0f);
    cameraObject->SetActive(true);
    // The visible width and height in world units, from which the strips and the stone paths are
    // measured.
    const engine::Vector2 screen = PositioningUtils::GetTopRightPosition(scaler->ScreenScale());

    // Far rock, moving at half the cave's speed.
    const ui::SpritePtr tile = content.backgroundTiles.empty() ? nullptr : content.backgroundTiles.front();
    auto* background = engine::GameObject::Create("Background", root);
    Tiled(background, tile, 0);
    // The second and third backgrounds are children of the first, so moving the first carries them
    // along.
    auto* second = engine::GameObject::Create("Background2", background);
    Tiled(second, tile, 0);
    auto* third = engine::GameObject::Create("Background3", background);
    Tiled(third, tile, 0);
    auto* backgroundController = background->AddComponent<CaveBackgroundController>();
    backgroundController->secondBackground = second;
    backgroundController->thirdBackground = third;
    backgroundController->scrollSpeedModifier = settings.backgroundParallax;

    // The rock face at the bottom of the shaft, then the ground around the shaft.
    auto* strip2 = Strip("Ground2", root, UnitQuad(), screen.y * 0.14f, settings.strip2Modifier, 10,
                         {0.62f, 0.58f, 0.55f, 1});
    // Order 20 against 10 draws this full-height strip over the lower one, which is 268.8 units
    // high on a 1920-unit screen.
    auto* strip1 = Strip("Ground", root, UnitQuad(), screen.y, settings.strip1Modifier, 20, {1, 1, 1, 1});
    // The ground's texture repeats at its own size across the screen (one unit a sprite pixel).
    if (!content.groundTextures.empty() && content.groundTextures.front()) {
        const ui::Sprite& texture = *content.groundTextures.front();
        const float tw = texture.rect.width / texture.pixelsPerUnit, th = texture.rect.height / texture.pixelsPerUnit;
        for (auto* strip : {strip1, strip2}) {
            auto* material = strip->GetGameObject()->GetComponent<render2d::MeshRenderer>()->sharedMaterial.get();
            // Repeats are screen units divided by texture units: 1080 across a 270-unit texture
            // gives 4. Height uses the strip's own scale, so a 240-unit texture repeats 8 times on
            // a 1920 strip and 1.12 times on a 268.8 one, at the same apparent size. The tests
            // avoid dividing by zero.
            if (tw > 0) material->SetFloat("_TilingX", screen.x / tw);
            if (th > 0) material->SetFloat("_TilingY", strip->GetGameObject()->LocalScale().y / th);
        }
    }

    auto column = [&](const std::string& name, const CaveSettings::Column& values) {
        auto* side = engine::GameObject::Create(name, root)->AddComponent<CaveSideController>();
        side->minHeightOrigin = values.minHeightOrigin;
        side->alignment = values.alignment;
        side->scrollSpeedModifier = values.scrollSpeedModifier;
        side->orderInLayer = values.orderInLayer;
        return side;
    };
    auto* left = column("SideLeft", settings.left);
    auto* right = column("SideRight", settings.right);

    auto* caveObject = engine::GameObject::Create("CaveController", root);
    auto* cave = caveObject->AddComponent<CaveController>();
    cave->cameraScaler = scaler;
    cave->backgroundController = backgroundController;
    cave->groundController1 = strip1;
    cave->groundController2 = strip2;
    cave->sideControllers = {left, right};
    cave->Injects();
    // The wall pieces sort among the cave's layer above the ground.
    for (auto* side : {left, right}) side->orderInLayer = std::max(side->orderInLayer, 0);

    // The stone colour's carrier (never drawn: it has no sprite) and the wall curves.
    auto* colorUnit = engine::GameObject::Create("StoneColor", root);
    colorUnit->AddComponent<render2d::SpriteRenderer>();
    auto* leftCurve = engine::GameObject::Create("LeftWallCurve", root)->AddComponent<render2d::BezierCurve>();
    auto* rightCurve = engine::GameObject::Create("RightWallCurve", root)->AddComponent<render2d::BezierCurve>();
    auto* pointTemplate = engine::GameObject::Create("WallPoint", root);
    pointTemplate->AddComponent<render2d::BezierPoint>();
    // Serves only as a template for curve points, so it stays inactive.
    pointTemplate->SetActive(false);

    auto* groundObject = engine::GameObject::Create("GroundController", root);
    auto* ground = groundObject->AddComponent<GroundController>();
    ground->colorControlUnit = colorUnit;
    ground->ground = strip1->GetGameObject();
    ground->ground2 = strip2->GetGameObject();
    ground->groundTextures = content.groundTextures;
    ground->beamGroundSprites = content.beamGroundSprites;
    ground->firstSideSprites = content.firstSideSprites;
    ground->secondSideSprites = content.secondSideSprites;
    ground->groundMeshes = content.groundMeshes;
    ground->curveInfo = content.curveInfo;
    ground->sideLeft = left;
    ground->sideRight = right;
    ground->leftCurve = leftCurve;
    ground->rightCurve = rightCurve;
    ground->point = pointTemplate;
    ground->stonePalette = content.stonePalette;
    // Runs once every list and reference above is set, and before SwapCave and SetCurves use the
    // controller.
    ground->Initialize();

    // Stones rising through the shaft along four bent paths.
    auto* emitterObject = engine::GameObject::Create("StoneEmitter", root);
    auto* emitter = emitterObject->AddComponent<StoneEmitterController>();
    const float w = screen.x, h = screen.y;
    for (int k = 0; k < settings.curves; ++k) {
        auto* curve = engine::GameObject::Create("StoneCurve_" + std::to_string(k), emitterObject)
                          ->AddComponent<render2d::BezierCurve>();
        // Each path takes the middle of an equal slice: four curves give 0.125, 0.375, 0.625 and
        // 0.875. The next line maps these into 36% to 64% of the width, so on 1080 units they
        // start at 426.6, 502.2, 577.8 and 653.4.
        const float lane = (static_cast<float>(k) + 0.5f) / static_cast<float>(std::max(settings.curves, 1));
        const float x = w * (0.36f + 0.28f * lane);
        // Neighbouring paths bend to opposite sides, by 54 units on a 1080-unit width.
        const float sway = (k % 2 == 0 ? 1.0f : -1.0f) * w * 0.05f;
        // Paths begin 60 units below the screen and end 60 above it. On a 1080-unit width the
        // first runs from x 426.6 through 372.6 to 453.6.
        auto* a = curve->AddPointAt({x, -60, 0});
        a->handle2 = {sway, h * 0.2f, 0};
        auto* b = curve->AddPointAt({x - sway, h * 0.5f, 0});
        // The middle point's two handles are exact opposites, so the path passes through it
        // without a kink.
        b->handle1 = {sway, -h * 0.2f, 0};
        b->handle2 = {-sway, h * 0.2f, 0};
        auto* c = curve->AddPointAt({x + sway * 0.5f, h + 60, 0});
        c->handle1 = {-sway, -h * 0.2f, 0};
        emitter->curves.emplace_back(curve);
    }
    auto* stone = engine::GameObject::Create("StoneTemplate", root);
    stone->SetActive(false);
    auto* stoneController = stone->AddComponent<StoneController>();
    auto* viewObject = engine::GameObject::Create("View", stone);
    auto* viewRenderer = viewObject->AddComponent<render2d::SpriteRenderer>();
    viewRenderer->sprite = content.stone;
    viewRenderer->sortingLayer = kCaveLayer;
    // Above both ground strips, whose orders are 10 and 20 in the same layer.
    viewRenderer->sortingOrder = 30;
    auto* view = viewObject->AddComponent<StoneViewController>();
    // The same object the ground controller holds, so stones and ground work from one colour.
    view->colorControlUnit = colorUnit;
    stoneController->view = view;
    emitter->stoneTemplate = stoneController;
    emitter->speedRange = settings.speedRange;
    emitter->emitIntervalRange = settings.emitIntervalRange;
    emitter->scaleRange = settings.scaleRange;
    emitter->rotationSpeedRange = settings.rotationSpeedRange;
    emitter->shakeAmplitude = settings.shakeAmplitude;
    emitter->shakePeriod = settings.shakePeriod;
    emitter->stoneCount = settings.stoneCount;

    // Adds the debris colour setters to the ground controller's lists, so they are in place when
    // SwapCave applies the first location.
    CaveDebris debris = BuildCaveDebris(root, *ground);

    // The first look, until the locations and the drill raise their swaps.
    ground->SwapCave(0);
    // Levels count from 1 here, while locations count from 0.
    ground->SetCurves(1);
    return {cave, ground, emitter, std::move(debris)};
}

}  // namespace Korvel::Delvmar

namespace Korvel::Delvmar {

// The loaded content is a temporary that ends with this call, so BuildCave has to copy or share
// into the components whatever the scene keeps.
CaveHandles BuildMineCave() { return BuildCave(CaveContent::Load(engine::Paths::AssetsDir())); }

}  // namespace Korvel::Delvmar
