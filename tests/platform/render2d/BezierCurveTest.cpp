#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/render2d/BezierCurve.h"

namespace {

using engine::Vector3;
using render2d::BezierCurve;

void ExpectNear(Vector3 got, Vector3 want, float tolerance) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// An arch from (0, 0) to (100, 0) with both handles 50 up: x(t) = 100 t² (3 - 2t) and
// y(t) = 150 t (1 - t), so a point is on it when its y matches the t its x gives.
float ArchYAt(float x) {
    float lo = 0, hi = 1;
    for (int k = 0; k < 60; ++k) {
        const float t = (lo + hi) / 2;
        (100 * t * t * (3 - 2 * t) < x ? lo : hi) = t;
    }
    const float t = (lo + hi) / 2;
    return 150 * t * (1 - t);
}

// The point at a fraction of one cubic segment's length, measured independently: fine steps.
Vector3 Reference(Vector3 p0, Vector3 c0, Vector3 c1, Vector3 p1, float fraction) {
    const auto at = [&](double t) {
        const double w = 1 - t;
        const auto lane = [&](float a, float b, float c, float d) {
            return w * w * w * a + 3 * w * w * t * b + 3 * w * t * t * c + t * t * t * d;
        };
        return std::array<double, 3>{lane(p0.x, c0.x, c1.x, p1.x), lane(p0.y, c0.y, c1.y, p1.y), lane(p0.z, c0.z, c1.z, p1.z)};
    };
    const int n = 20000;
    std::vector<double> along{0};
    for (int k = 1; k <= n; ++k) {
        const auto a = at(static_cast<double>(k - 1) / n), b = at(static_cast<double>(k) / n);
        along.push_back(along.back() + std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]));
    }
    const double target = along.back() * fraction;
    int k = 0;
    while (k < n && along[static_cast<size_t>(k) + 1] < target) ++k;
    const auto p = at(static_cast<double>(k) / n);
    return {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
}

TEST(BezierCurve, PointsLieOnTheCurveEvenlyAlongItsLength) {
    engine::Engine engine;
    auto* curve = engine::GameObject::Create("Arch")->AddComponent<BezierCurve>();
    curve->AddPointAt({0, 0, 0})->SetHandle2({0, 50, 0});
    curve->AddPointAt({100, 0, 0})->SetHandle1({0, 50, 0});
    const float length = curve->length();
    std::vector<Vector3> points;
    for (int k = 0; k <= 20; ++k) points.push_back(curve->GetPointAtMeasured(static_cast<float>(k) / 20));
    ExpectNear(points.front(), {0, 0, 0}, 1e-4f);
    ExpectNear(points.back(), {100, 0, 0}, 1e-3f);
    ExpectNear(points[10], {50, 37.5f, 0}, 1e-3f);  // the middle of a symmetric arch
    for (size_t k = 0; k < points.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(points[k].y, ArchYAt(points[k].x), 0.05f);
        if (k > 0) {
            EXPECT_NEAR(Vector3::Distance(points[k - 1], points[k]), length / 20, length / 20 * 0.02f);
        }
    }
    // Outside 0..1 the ends hold.
    ExpectNear(curve->GetPointAtMeasured(-3), points.front(), 1e-4f);
    ExpectNear(curve->GetPointAtMeasured(7), points.back(), 1e-3f);
}

// Each change of the anchors must reach the next point asked for, whichever way it is asked.
TEST(BezierCurve, EveryChangeOfTheAnchorsReachesThePoints) {
    engine::Engine engine;
    auto* root = engine::GameObject::Create("Path");
    auto* curve = root->AddComponent<BezierCurve>();
    root->SetPosition({5, 5, 0});
    render2d::BezierPoint* first = nullptr;
    render2d::BezierPoint* middle = nullptr;
    struct Step {
        std::string what;
        std::function<void()> change;
        float fraction;
        Vector3 expected;
    };
    const std::vector<Step> steps{
        {"no anchors: the curve's own place", [] {}, 0.5f, {5, 5, 0}},
        {"one anchor: its place", [&] { first = curve->AddPointAt({0, 0, 0}); }, 0.5f, {0, 0, 0}},
        {"a second anchor makes a line", [&] { middle = curve->AddPointAt({0, 100, 0}); }, 0.25f, {0, 25, 0}},
        {"a third anchor extends it", [&] { curve->AddPointAt({100, 100, 0}); }, 0.75f, {50, 100, 0}},
        {"an anchor removed", [&] { curve->RemovePoint(middle); }, 0.5f, {50, 50, 0}},
        {"a handle bends it", [&] { first->SetHandle2({-40, 0, 0}); }, 0.5f,
         Reference({0, 0, 0}, {-40, 0, 0}, {100, 100, 0}, {100, 100, 0}, 0.5f)},
        {"a handle put back straightens it", [&] { first->SetHandle2({}); }, 0.5f, {50, 50, 0}},
        {"a destroyed anchor leaves one (from the next frame)",
         [&] {
             engine::DestroyImmediate(first->GetGameObject());
             engine.Tick(0.1);
         },
         0.3f, {100, 100, 0}},
        {"two at one place: no length", [&] { curve->AddPointAt({100, 100, 0}); }, 0.6f, {100, 100, 0}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        curve->length();  // as a stone asks: the length, then the point
        ExpectNear(curve->GetPointAtMeasured(s.fraction), s.expected, 0.2f);
        ExpectNear(curve->GetPointAt(s.fraction), s.expected, 0.2f);
    }
}

// The anchors are only looked at again when their objects or an ancestor were written: every way
// of moving what carries them must still reach the points the next frame, and nothing else may.
TEST(BezierCurve, AnythingThatMovesTheAnchorsIsSeenTheNextFrame) {
    engine::Engine engine;
    auto* holder = engine::GameObject::Create("Holder");
    auto* carrier = engine::GameObject::Create("Carrier", holder);
    auto* curve = carrier->AddComponent<BezierCurve>();
    auto* a = curve->AddPointAt({0, 0, 0});
    curve->AddPointAt({0, 100, 0});
    auto* elsewhere = engine::GameObject::Create("Elsewhere");
    elsewhere->SetPosition({1000, 0, 0});
    engine.Tick(0.1);
    struct Step {
        std::string what;
        std::function<void()> change;
        Vector3 expected;  // the middle of the line, measured the frame after the change
    };
    const std::vector<Step> steps{
        {"nothing", [] {}, {0, 50, 0}},
        {"an unrelated object", [&] { elsewhere->SetLocalPosition({-5, 0, 0}); }, {0, 50, 0}},
        {"the grandparent moved", [&] { holder->SetLocalPosition({10, 0, 0}); }, {10, 50, 0}},
        {"the grandparent turned", [&] { holder->SetLocalRotationZ(90); }, {-40, 0, 0}},
        {"the parent scaled", [&] { carrier->SetLocalScale({2, 2, 1}); }, {-90, 0, 0}},
        {"everything put back", [&] {
             holder->SetLocalRotationZ(0);
             holder->SetLocalPosition({});
             carrier->SetLocalScale({1, 1, 1});
         }, {0, 50, 0}},
        {"an anchor moved under another parent", [&] { a->GetGameObject()->SetParent(elsewhere, false); }, {-2.5f, 50, 0}},
        {"that parent moved between frames", [&] { elsewhere->SetPosition({195, 0, 0}); }, {97.5f, 50, 0}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        engine.Tick(0.1);
        curve->length();
        ExpectNear(curve->GetPointAtMeasured(0.5f), s.expected, 1e-3f);
    }
}

// Taking an anchor out and putting it back at the end reorders the curve, which no transform
// records: the curve measures itself again.
TEST(BezierCurve, AnAnchorPutBackAtTheEndReordersTheCurve) {
    engine::Engine engine;
    auto* curve = engine::GameObject::Create("Path")->AddComponent<BezierCurve>();
    auto* first = curve->AddPointAt({0, 0, 0});
    curve->AddPointAt({0, 100, 0});
    curve->AddPointAt({100, 100, 0});
    engine.Tick(0.1);
    engine.Tick(0.1);
    curve->length();
    ExpectNear(curve->GetPointAtMeasured(0.25f), {0, 50, 0}, 1e-3f);
    curve->RemovePoint(first);
    curve->AddPoint(first);
    curve->length();
    // Now (0, 100), (100, 100), (0, 0): a quarter of 100 + 141.42 lies on the first segment.
    ExpectNear(curve->GetPointAtMeasured(0.25f), {60.355f, 100, 0}, 1e-2f);
}

TEST(BezierCurve, AnAnchorMovedDirectlyIsSeenNextFrameAndANewResolutionAtTheNextMeasure) {
    engine::Engine engine;
    auto* curve = engine::GameObject::Create("Path")->AddComponent<BezierCurve>();
    auto* a = curve->AddPointAt({0, 0, 0});
    curve->AddPointAt({0, 100, 0});
    ExpectNear(curve->GetPointAt(0.5f), {0, 50, 0}, 1e-3f);
    a->GetGameObject()->SetPosition({0, 50, 0});
    ExpectNear(curve->GetPointAtMeasured(0.5f), {0, 50, 0}, 1e-3f);  // same frame: the old measure
    engine.Tick(0.1);
    EXPECT_NEAR(curve->length(), 50.0f, 1e-3f);
    ExpectNear(curve->GetPointAtMeasured(0.5f), {0, 75, 0}, 1e-3f);
    a->SetHandle2({30, 0, 0});
    const Vector3 coarse = curve->GetPointAt(0.3f);
    curve->resolution = 200;
    engine.Tick(0.1);
    curve->length();
    const Vector3 fine = curve->GetPointAtMeasured(0.3f);
    EXPECT_NEAR(fine.x, coarse.x, 0.5f);
    EXPECT_NEAR(fine.y, coarse.y, 0.5f);
    EXPECT_NE(fine, coarse);  // measured again, so not the coarse table's answer
}

}  // namespace
