/*
 * Tests how GroundController turns a location number into textures, sprites and stone colours, and
 * a drill level into a ground mesh and two wall curves. The fixture wires a complete controller
 * with numbered assets, so a name such as "beam_4" tells which index was chosen. Changes come in
 * either through the EventManager or by calling SwapCave and SetCurves directly. Locations count
 * from 0 and drill levels from 1, and numbers outside the lists are pulled to the nearest end.
 * Wall texts are written with WriteWallCurveText, the counterpart of the parser under test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/events/EventManager.h"
#include "game/world/cave/CaveTexts.h"
#include "game/world/cave/GroundController.h"
#include "tests/game/world/cave/CaveTestSupport.h"

using namespace Korvel::Delvmar;
using cavetest::MakeSprite;

namespace {

// Anchors "0" .. "9" at (k, 10 k, 0) with the given start points.
std::string TenAnchors(engine::Vector3 left, engine::Vector3 right) {
    // x equals the anchor's index, so the x values of a finished wall list show directly which
    // anchors it took and in which order.
    std::vector<engine::Vector3> anchors;
    for (int k = 0; k < 10; ++k) anchors.push_back({static_cast<float>(k), 10.0f * static_cast<float>(k), 0});
    return WriteWallCurveText(left, right, anchors);
}

std::vector<float> Xs(const std::vector<engine::Vector3>& points) {
    std::vector<float> out;
    for (const auto& p : points) out.push_back(p.x);
    return out;
}

class GroundCurves : public cavetest::CaveTest {
protected:
    // Builds a controller with `locations` entries in each location list and `levels` meshes with
    // their curve texts. Initialize comes last, because it needs the wired fields in place.
    GroundController* Ground(int locations, int levels) {
        auto* strip = engine::GameObject::Create("Ground");
        // A height other than 0, so that the tests can see it added to every wall point.
        strip->SetPosition({0, 7, 0});
        strip->AddComponent<render2d::MeshFilter>();
        strip->AddComponent<render2d::MeshRenderer>();
        strip->AddComponent<CaveGroundController>()->Inject(scaler, 0);
        auto* strip2 = engine::GameObject::Create("Ground2");
        // The second strip gets a mesh of its own, which lets a test notice if a drill change
        // replaces it.
        strip2->AddComponent<render2d::MeshFilter>()->mesh = std::make_shared<render2d::Mesh>();
        strip2->AddComponent<CaveGroundController>()->Inject(scaler, 0);
        auto* g = engine::GameObject::Create("GroundController")->AddComponent<GroundController>();
        g->ground = strip;
        g->ground2 = strip2;
        std::string palette = "{\"Colors\": [";
        for (int i = 0; i < locations; ++i) {
            const std::string n = std::to_string(i);
            g->groundTextures.push_back(MakeSprite("ground_" + n, 64, 512));
            g->beamGroundSprites.push_back(MakeSprite("beam_" + n, 64, 16));
            g->firstSideSprites.push_back(MakeSprite("wallA_" + n, 32, 256));
            g->secondSideSprites.push_back(MakeSprite("wallB_" + n, 32, 256));
            // Entry i is keyed by i + 1, as the parser expects, and its red is 0.1 x i, so the
            // colour tells the location: index 4 gives 0.4.
            palette += (i ? ", " : "") + std::string("{\"") + std::to_string(i + 1) + "\": [" +
                       std::to_string(0.1 * i) + ", 0.5, 0.25]}";
        }
        g->stonePalette = palette + "]}";
        for (int l = 0; l < levels; ++l) {
            auto mesh = std::make_shared<render2d::Mesh>();
            mesh->name = "mesh_" + std::to_string(l);
            g->groundMeshes.push_back(mesh);
            // The left wall starts at anchor 3 and the right one at anchor 5; anchor 4 belongs to
            // neither.
            g->curveInfo.push_back(TenAnchors({3, 30, 0}, {5, 50, 0}));
        }
        auto* unit = engine::GameObject::Create("StoneColor");
        unit->AddComponent<render2d::SpriteRenderer>();
        g->colorControlUnit = unit;
        for (int k = 0; k < 2; ++k) {
            auto* beam = engine::GameObject::Create("BeamGround")->AddComponent<render2d::SpriteRenderer>();
            g->beamGrounds.emplace_back(beam);
        }
        auto side = [&](int alignment) {
            auto* s = engine::GameObject::Create("Side")->AddComponent<CaveSideController>();
            s->alignment = alignment;
            s->Inject(scaler, 0);
            return s;
        };
        g->sideLeft = side(0);
        g->sideRight = side(1);
        g->leftCurve = engine::GameObject::Create("Left")->AddComponent<render2d::BezierCurve>();
        g->rightCurve = engine::GameObject::Create("Right")->AddComponent<render2d::BezierCurve>();
        auto* point = engine::GameObject::Create("Point");
        point->AddComponent<render2d::BezierPoint>();
        point->SetActive(false);
        g->point = point;
        // Three setters per list, although a swap is to call just the first two. Each notes its
        // index with the colour, so a call to the third would show up.
        for (auto* list : {&g->ladleParticles, &g->smallAndBigTouches})
            for (int k = 0; k < 3; ++k)
                list->push_back([this, k](engine::Color c) { particleColours.emplace_back(k, c); });
        g->Initialize();
        return g;
    }
    std::vector<std::pair<int, engine::Color>> particleColours;
};

TEST_F(GroundCurves, PaletteEntriesAreReadUnderTheirPositionPlusOne) {
    const auto palette = ParseStonePalette(R"({"Colors": [{"1": [0.55, 0.42, 0.31]}, {"2": [0.4, 0.4, 0.45]}]})");
    ASSERT_EQ(palette.size(), 2u);
    EXPECT_EQ(palette[0], (engine::Color{0.55f, 0.42f, 0.31f, 1}));
    EXPECT_EQ(palette[1], (engine::Color{0.4f, 0.4f, 0.45f, 1}));
    struct Case {
        const char* text;
        size_t count;
        engine::Color first;
    };
    // An entry under the wrong key still counts and comes out black, since position 0 is looked up
    // as "1". Missing components are 0, entries of the wrong type keep their place so that later
    // locations do not shift, and a missing list or broken text gives an empty palette.
    for (const Case& c : {Case{R"({"Colors": [{"2": [1, 0, 0]}]})", 1, {0, 0, 0, 1}},
                          Case{R"({"Colors": [{"1": [1]}]})", 1, {1, 0, 0, 1}},
                          Case{R"({"Colors": [7, {"2": "x"}]})", 2, {0, 0, 0, 1}},
                          Case{R"({"Other": []})", 0, {}}, Case{"[1, 2", 0, {}}}) {
        SCOPED_TRACE(c.text);
        const auto read = ParseStonePalette(c.text);
        ASSERT_EQ(read.size(), c.count);
        // The cases that expect an empty palette have no first entry to compare.
        if (c.count > 0) {
            EXPECT_EQ(read[0], c.first);
        }
    }
    std::string error;
    EXPECT_TRUE(ParseStonePalette("not json", &error).empty());
    EXPECT_FALSE(error.empty());
}

TEST_F(GroundCurves, ALocationPastTheLastUsesTheLastEverywhere) {
    auto* g = Ground(5, 1);
    // With five locations, 7 is pulled to index 4, and the same limit has to hold for the
    // textures, the beams, the walls and the colour.
    Korvel::Delvmar::Managers::EventManager::LocationSwapEvent(7);
    EXPECT_EQ(g->caveGroundController->material->mainTexture()->name, "ground_4");
    EXPECT_EQ(g->caveGroundController2->material->mainTexture()->name, "ground_4");
    for (auto& beam : g->beamGrounds) EXPECT_EQ(beam->sprite->name, "beam_4");
    for (auto* side : {g->sideLeft.Get(), g->sideRight.Get()}) {
        ASSERT_EQ(side->sprites.size(), 2u);
        EXPECT_EQ(side->sprites[0]->name, "wallA_4");
        EXPECT_EQ(side->sprites[1]->name, "wallB_4");
        EXPECT_FALSE(side->parts.empty());
    }
    const engine::Color stone{0.4f, 0.5f, 0.25f, 1};
    EXPECT_EQ(g->colorControlUnit->GetComponent<render2d::SpriteRenderer>()->color, stone);
    // The first two of each particle list, ladles first.
    ASSERT_EQ(particleColours.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(particleColours[k].first, static_cast<int>(k % 2));
        EXPECT_EQ(particleColours[k].second, stone);
    }
    // Below the first location and with lists shorter than the textures nothing goes wrong.
    g->SwapCave(-3);
    EXPECT_EQ(g->caveGroundController->material->mainTexture()->name, "ground_0");
    // Each list is limited by its own length: with one beam sprite left, location 2 shows beam_0
    // together with ground_2. The empty palette must not stop the swap.
    g->beamGroundSprites.resize(1);
    g->stonesColorPalette.clear();
    g->SwapCave(2);
    EXPECT_EQ(g->beamGrounds[0]->sprite->name, "beam_0");
    EXPECT_EQ(g->caveGroundController->material->mainTexture()->name, "ground_2");
}

TEST_F(GroundCurves, DrillLevelsChooseTheMeshAndTheSecondStripKeepsItsOwn) {
    auto* g = Ground(1, 6);
    const auto ground2Mesh = g->ground2->GetComponent<render2d::MeshFilter>()->mesh;
    // Level n takes mesh n - 1: 3 gives mesh_2, 9 is cut to the last of six, and 0 counts as the
    // first. The 0 follows the 3, so mesh_0 cannot be left over from the step before.
    for (auto [level, mesh] : std::vector<std::pair<int, std::string>>{{9, "mesh_5"}, {1, "mesh_0"}, {3, "mesh_2"}, {0, "mesh_0"}}) {
        SCOPED_TRACE(level);
        Korvel::Delvmar::Managers::EventManager::BoerSwapEvent(level);
        EXPECT_EQ(g->ground->GetComponent<render2d::MeshFilter>()->mesh->name, mesh);
        EXPECT_EQ(g->ground2->GetComponent<render2d::MeshFilter>()->mesh, ground2Mesh);
    }
}

TEST_F(GroundCurves, WallsRunFromTheirStartPointsWithTheGroundsHeight) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<float> left, right;
    };
    std::vector<engine::Vector3> doubled;
    for (float x : {0.0f, 1.0f, 2.0f, 1.0f, 2.0f}) doubled.push_back({x, 0, 0});
    for (const Case& c : {
             // The left wall runs from its start anchor down to index 0, the right one from its
             // start up to the last index.
             Case{"starts", TenAnchors({3, 30, 0}, {5, 50, 0}), {3, 2, 1, 0}, {5, 6, 7, 8, 9}},
             // Anchors 1 and 3 are the left start: the higher one; 2 and 4 the right: the lower one.
             Case{"duplicates", WriteWallCurveText({1, 0, 0}, {2, 0, 0}, doubled), {1, 2, 1, 0}, {2, 1, 2}},
             Case{"no match", TenAnchors({3, 31, 0}, {5, 50, 1}), {}, {}},
         }) {
        SCOPED_TRACE(c.name);
        auto* g = Ground(1, 1);
        g->curveInfo = {c.text};
        // Called directly and not through the event, since the controllers of earlier cases are
        // still alive and this change is meant for the new one alone.
        g->SetCurves(1);
        EXPECT_EQ(Xs(g->leftCurvePoints), c.left);
        EXPECT_EQ(Xs(g->rightCurvePoints), c.right);
        // The ground stands at y = 7, so anchor 3 at height 30 ends up at 37; the duplicate
        // anchors, authored at 0, end up at 7.
        for (const auto& p : g->leftCurvePoints) EXPECT_FLOAT_EQ(p.y, c.name == std::string("starts") ? 10 * p.x + 7 : 7);
        ASSERT_EQ(g->leftCurve->pointCount(), c.left.size());
        for (size_t k = 0; k < c.left.size(); ++k) EXPECT_EQ(g->leftCurve->GetAnchorPosition(k), g->leftCurvePoints[k]);
        EXPECT_EQ(g->rightCurve->pointCount(), c.right.size());
    }
}

TEST_F(GroundCurves, ARebuildLeavesOnlyTheNewAnchors) {
    auto* g = Ground(1, 2);
    // Two anchors, one for each wall, so anything above one point after the second call is left
    // from the first text, which gave four and five.
    g->curveInfo[1] = WriteWallCurveText({0, 0, 0}, {1, 5, 0}, {{0, 0, 0}, {1, 5, 0}});
    g->SetCurves(1);
    g->SetCurves(2);
    EXPECT_EQ(g->leftCurve->pointCount(), 1u);
    EXPECT_EQ(g->rightCurve->pointCount(), 1u);
    // The anchor objects are children of the curve, so the old ones have to be gone from the scene
    // as well as from the curve's list.
    EXPECT_EQ(g->leftCurve->GetGameObject()->ChildCount(), 1u);
    EXPECT_EQ(g->rightCurve->GetGameObject()->ChildCount(), 1u);
    // The authored height of 5 plus the ground's 7.
    EXPECT_EQ(g->rightCurve->GetAnchorPosition(0), (engine::Vector3{1, 12, 0}));
    // A text that does not read empties both walls and says so.
    engine::LogCapture log;
    // Drill level 1 reads entry 0, and the message names the zero-based entry, not the level.
    g->curveInfo[0] = "{";
    g->SetCurves(1);
    EXPECT_EQ(g->leftCurve->pointCount(), 0u);
    EXPECT_TRUE(log.Contains("wall curve 0 does not read"));
}

}  // namespace
