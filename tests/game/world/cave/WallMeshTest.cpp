/*
 * Checks the cave wall's mesh and curve, both as built in the scene and as written to and read
 * from text. Anchors go through a Bezier curve into the mesh generator, while the same anchors as
 * JSON go through the level text tool and its readers, and the two results must be equal. Bad
 * input is refused with a message, either in an error string or in the log. The last test covers
 * the curve's length, which has to follow moved, bent, added and removed anchors.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/world/cave/CaveTexts.h"
#include "game/world/cave/MeshGenerator.h"
#include "game/world/cave/WallCurveTool.h"
#include "tests/game/world/cave/CaveTestSupport.h"

using namespace Korvel::Delvmar;

namespace {

class WallMesh : public cavetest::CaveTest {
protected:
    // The curve is linked only after the generator has been added. The mesh therefore does not
    // exist yet on return: a caller runs a frame or calls the generating methods itself.
    MeshGenerator* Generator(const std::vector<engine::Vector3>& anchors) {
        auto* go = engine::GameObject::Create("Generator");
        go->AddComponent<render2d::MeshFilter>();
        auto* curve = engine::GameObject::Create("Curve")->AddComponent<render2d::BezierCurve>();
        for (const auto& a : anchors) made.push_back(curve->AddPointAt(a));
        auto* g = go->AddComponent<MeshGenerator>();
        g->curve = curve;
        return g;
    }
    std::vector<render2d::BezierPoint*> made;
};

TEST_F(WallMesh, TwoAnchorsMakeAQuadAndADegenerateTail) {
    auto* g = Generator({{0, 80, 0}, {320, 160, 0}});
    Frames(1, 0.1);  // the mesh is built when the scene starts
    // Each anchor gives a vertex at the floor and one at its own height, with x divided by 320 and
    // y by 160, so 80 becomes 0.5. The last pair is then repeated, followed by two vertices at the
    // origin.
    const std::vector<engine::Vector3> vertices{{0, 0, 0}, {0, 0.5f, 0}, {1, 0, 0}, {1, 1, 0},
                                                {1, 0, 0}, {1, 1, 0},    {0, 0, 0}, {0, 0, 0}};
    EXPECT_EQ(g->mesh->vertices(), vertices);
    // The first six indices make the quad between the anchors. In the tail, 5, 4, 6 spans (1, 1),
    // (1, 0) and (0, 0), which lies within the quad, and 6, 4, 7 has two corners at the origin and
    // covers nothing.
    EXPECT_EQ(g->mesh->triangles(), (std::vector<int32_t>{0, 1, 2, 2, 1, 3, 5, 4, 6, 6, 4, 7}));
    ASSERT_EQ(g->mesh->uv().size(), 8u);
    EXPECT_EQ(g->mesh->uv()[3], (engine::Vector2{1, 1}));
    EXPECT_EQ(g->GetGameObject()->GetComponent<render2d::MeshFilter>()->mesh, g->mesh);
    EXPECT_EQ(g->mesh->bounds().Max(), (engine::Vector3{1, 1, 0}));
    EXPECT_EQ(g->mesh->normals().size(), 8u);
}

TEST_F(WallMesh, ToolTextAndReaderAgree) {
    // 20.3 has no exact binary form, so it shows whether a number survives being written as text
    // and read back.
    const std::string anchors = R"({"anchors": [[0, 160], [100, 150], [140, 20.3], [180, 20.3], [220, 150], [320, 160]],
                                   "leftStart": 2, "rightStart": 3})";
    std::string error;
    auto texts = MakeLevelTexts(anchors, &error);
    ASSERT_TRUE(texts) << error;
    auto mesh = ParseMeshText(texts->mesh, &error);
    ASSERT_TRUE(mesh) << error;
    auto* g = Generator({{0, 160, 0}, {100, 150, 0}, {140, 20.3f, 0}, {180, 20.3f, 0}, {220, 150, 0}, {320, 160, 0}});
    // No frame has run here, so the two steps are called by hand: the data first, then the mesh
    // made from it.
    g->GenerateMesh();
    g->CreateMesh();
    EXPECT_EQ(mesh->vertices(), g->mesh->vertices());
    EXPECT_EQ(mesh->triangles(), g->mesh->triangles());
    EXPECT_EQ(mesh->uv(), g->mesh->uv());

    auto curve = ParseWallCurveText(texts->curve, &error);
    ASSERT_TRUE(curve) << error;
    ASSERT_EQ(curve->anchors.size(), 6u);
    EXPECT_EQ(curve->leftStart, curve->anchors[2]);  // exactly: written from the same numbers
    EXPECT_EQ(curve->rightStart, curve->anchors[3]);
    EXPECT_EQ(curve->anchors[2].y, 20.3f);
    // Whole numbers are written with a decimal, 140 as 140.0, and the start point comes before the
    // anchors. The match is on the text's beginning only.
    EXPECT_EQ(texts->curve.rfind(R"({"time":1488,"LeftStartPoint":[140.0,20.3,0.0])", 0), 0u);
    std::vector<engine::Vector3> left, right;
    // The left wall starts at anchor 2 and the right wall at anchor 3, so the six anchors are
    // shared out as three and three.
    SplitWalls(*curve, 0, left, right);
    EXPECT_EQ(left.size(), 3u);
    EXPECT_EQ(right.size(), 3u);
}

TEST_F(WallMesh, ACurveNeedsTwoAnchors) {
    for (const char* text : {R"({"anchors": [[1, 2]], "leftStart": 0, "rightStart": 0})",
                             R"({"anchors": [], "leftStart": 0, "rightStart": 0})"}) {
        std::string error;
        EXPECT_FALSE(MakeLevelTexts(text, &error));
        EXPECT_NE(error.find("at least two anchors"), std::string::npos) << error;
    }
    // The capture has to exist before Generate runs, as the generator reports through the log and
    // not through an error string.
    engine::LogCapture log;
    auto* g = Generator({{5, 5, 0}});
    g->Generate();
    // A refused curve still leaves a mesh object, only with nothing in it, so readers need not
    // expect null here.
    EXPECT_TRUE(g->mesh->vertices().empty());
    EXPECT_TRUE(g->mesh->triangles().empty());
    EXPECT_TRUE(log.Contains("at least two anchors"));
}

TEST_F(WallMesh, BadToolInputAndMeshTextsAreRefused) {
    // In order: no text, not an object, anchors that are not a list, a start index of 2 where only
    // 0 and 1 exist, a missing rightStart, and an anchor with one number.
    for (const char* text : {"", "[]", R"({"anchors": 3})", R"({"anchors": [[0, 0], [1, 1]], "leftStart": 2, "rightStart": 0})",
                             R"({"anchors": [[0, 0], [1, 1]], "leftStart": 0})",
                             R"({"anchors": [[0], [1, 1]], "leftStart": 0, "rightStart": 1})"}) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(MakeLevelTexts(text, &error));
        EXPECT_FALSE(error.empty());
    }
    // In order: an index past the only vertex, a count of indices that is not a multiple of three,
    // fewer uv entries than vertices, a negative index, no fields, and not an object.
    for (const char* text : {R"({"vertices": [[0, 0, 0]], "triangles": [0, 0, 1], "uv": [[0, 0]]})",
                             R"({"vertices": [[0, 0, 0]], "triangles": [0, 0], "uv": [[0, 0]]})",
                             R"({"vertices": [[0, 0, 0]], "triangles": [0, 0, 0], "uv": []})",
                             R"({"vertices": [[0, 0, 0]], "triangles": [0, 0, -1], "uv": [[0, 0]]})", "{}", "[]"}) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_EQ(ParseMeshText(text, &error), nullptr);
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(WallMesh, BezierLengthIsKeptUntilAnAnchorMoves) {
    auto* curve = engine::GameObject::Create("Curve")->AddComponent<render2d::BezierCurve>();
    EXPECT_EQ(curve->length(), 0.0f);
    auto* a = curve->AddPointAt({0, 0, 0});
    // With a single anchor there is no segment to measure, so the point is that anchor for a share
    // of 0.5, and later for 0.3 too.
    EXPECT_EQ(curve->GetPointAt(0.5f), (engine::Vector3{0, 0, 0}));
    auto* b = curve->AddPointAt({30, 40, 0});
    // The sides 30 and 40 give a length of 50, and halfway lies (15, 20).
    EXPECT_NEAR(curve->length(), 50.0f, 1e-3);
    const engine::Vector3 mid = curve->GetPointAt(0.5f);
    EXPECT_NEAR(mid.x, 15.0f, 1e-3);
    EXPECT_NEAR(mid.y, 20.0f, 1e-3);
    // The length was already asked for, so a kept value of 50 must be dropped when the anchor is
    // moved.
    b->SetPosition({0, 100, 0});
    EXPECT_NEAR(curve->length(), 100.0f, 1e-3);
    curve->AddPointAt({100, 100, 0});
    EXPECT_NEAR(curve->length(), 200.0f, 1e-3);
    // Two segments of 100 each: 0.75 of 200 is 150, which is 50 into the second one.
    EXPECT_NEAR(curve->GetPointAt(0.75f).x, 50.0f, 1e-2);
    EXPECT_EQ(curve->GetAnchorPoint(1), b);
    EXPECT_EQ(curve->GetAnchorPoint(3), nullptr);
    a->SetHandle2({50, 0, 0});  // a bent first segment is longer than its chord
    EXPECT_GT(curve->length(), 200.0f);
    curve->RemovePoint(a);
    EXPECT_EQ(curve->pointCount(), 2u);
    EXPECT_NEAR(curve->length(), 100.0f, 1e-3);
    // Destroying an anchor's object takes it off the curve at once, with no call to RemovePoint.
    engine::DestroyImmediate(b->GetGameObject());
    EXPECT_EQ(curve->pointCount(), 1u);
    EXPECT_EQ(curve->GetPointAt(0.3f), (engine::Vector3{100, 100, 0}));
    // An anchor moved directly is seen from the next frame.
    auto* c = curve->GetAnchorPoint(0);
    curve->AddPointAt({100, 0, 0});
    EXPECT_NEAR(curve->length(), 100.0f, 1e-3);
    // The move goes through the game object and not the anchor, so the curve learns of it only in
    // a frame. From y 50 down to 0 leaves a length of 50.
    c->GetGameObject()->SetPosition({100, 50, 0});
    Frames(1, 0.1);
    EXPECT_NEAR(curve->length(), 50.0f, 1e-3);
    curve->RemovePoint(curve->GetAnchorPoint(1));
}

}  // namespace
