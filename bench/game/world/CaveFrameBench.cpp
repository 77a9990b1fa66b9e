// The counting allocator below pairs malloc with free; inlined library code makes GCC see
// operator new and free meet.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <vector>

#include "bench/support/Floor.h"
#include "game/world/cave/CaveScene.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"

// Every allocation of the program is counted, so a frame can show that it makes none.
namespace {
std::atomic<long> g_allocations{0};
}
void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace Korvel::Delvmar;

// The plain way of moving something: one position written per frame, at a speed.
struct Mover : engine::Component {
    void Update() override {
        engine::Vector3 p = GetGameObject()->LocalPosition();
        p.y += 30.0f * static_cast<float>(engine::Time::DeltaTime());
        if (p.y > 1000.0f) p.y = 0.0f;
        GetGameObject()->SetLocalPosition(p);
    }
};

ui::SpritePtr Sprite(float w, float h) {
    auto s = std::make_shared<ui::Sprite>();
    s->rect = {0, 0, w, h};
    s->pixelsPerUnit = 1.0f;
    return s;
}

// A cave frame (3 backgrounds, 2 strips, 2 columns, 40 stones in flight) against a frame in
// which plain components write as many positions.
void BM_CaveFrameAgainstPlainMoves(benchmark::State& state) {
    engine::EngineOptions options;
    options.dataDir = std::filesystem::temp_directory_path() / "delvmar-bench-cave";
    engine::Engine e(options);
    engine::Screen::SetSize(1080, 1920);

    CaveContent content;
    content.groundTextures = {Sprite(256, 512)};
    content.beamGroundSprites = {Sprite(128, 64)};
    content.firstSideSprites = {Sprite(128, 256)};
    content.secondSideSprites = {Sprite(128, 256)};
    content.backgroundTiles = {Sprite(128, 128)};
    content.stone = Sprite(48, 48);
    content.stonePalette = R"({"Colors": [{"1": [0.8, 0.6, 0.4]}]})";
    content.curveInfo = {R"({"time": 1488, "LeftStartPoint": [1, 1, 0], "RightStartPoint": [2, 1, 0], "0": [1, 1, 0], "1": [2, 1, 0]})"};
    content.groundMeshes = {std::make_shared<render2d::Mesh>()};
    CaveHandles cave = BuildCave(content);
    cave.cave->SetCaveScrollSpeed(300);
    StoneEmitterController* emitter = cave.stones.Get();
    emitter->stoneCount = 40;
    emitter->emitIntervalRange = {0, 0};
    emitter->speedRange = {1, 1};
    e.Tick(1.0 / 60.0);
    // 40 stones on a long path, then no further launches: they fly for the whole run.
    auto* longPath = engine::GameObject::Create("Long", emitter->GetGameObject())->AddComponent<render2d::BezierCurve>();
    // Bent like the game's paths, so each step samples a curved segment.
    longPath->AddPointAt({500, 0, 0})->SetHandle2({200, 3e5f, 0});
    longPath->AddPointAt({500, 1e6f, 0})->SetHandle1({-200, -3e5f, 0});
    emitter->curves = {longPath};
    for (int i = 0; i < 40; ++i) e.Tick(1.0 / 60.0);
    emitter->curves.clear();
    engine::GameObject* caveRoot = engine::GameObject::Find("Cave");

    // The background, the strips' offsets, each stone's place, each picture's place and turn, each
    // wall piece's place.
    int writes = 1 + 2 + 40 + 40 * 2;
    for (auto* side : caveRoot->GetComponentsInChildren<CaveSideController>()) writes += static_cast<int>(side->parts.size());
    auto* floorRoot = engine::GameObject::Create("Floor");
    for (int i = 0; i < writes; ++i) engine::GameObject::Create("m", floorRoot)->AddComponent<Mover>();

    // The side going off first, so that either side's sample starts after its own switch.
    auto show = [&](bool caveOn) {
        engine::GameObject* on = caveOn ? caveRoot : floorRoot;
        engine::GameObject* off = caveOn ? floorRoot : caveRoot;
        if (off->ActiveSelf()) off->SetActive(false);
        if (!on->ActiveSelf()) on->SetActive(true);
    };
    // Warm both, then count what a frame of each allocates.
    show(false);
    for (int i = 0; i < 5; ++i) e.Tick(1.0 / 60.0);
    long before = g_allocations.load();
    for (int i = 0; i < 60; ++i) e.Tick(1.0 / 60.0);
    const long plain = g_allocations.load() - before;
    show(true);
    for (int i = 0; i < 5; ++i) e.Tick(1.0 / 60.0);
    before = g_allocations.load();
    for (int i = 0; i < 60; ++i) e.Tick(1.0 / 60.0);
    const long caveAllocations = g_allocations.load() - before;
    state.counters["frame_allocations"] = static_cast<double>(caveAllocations - plain) / 60.0;
    if (caveAllocations > plain) {
        benchsupport::Fail(state, "a cave frame allocates once the pool is warm");
        return;
    }
    // Samples alternate, the floor first: each is prepared by switching to its side, untimed.
    // The cave measures 1.33 to 1.6 times the floor on a machine loaded by other work, moving with
    // where the linker puts its loops (1.9 to 2.1 before the curves' anchors were checked by their
    // transforms' frames, each segment held its cubic in powers of t and either side's switch came
    // last before its sample). What is left is mostly each stone's curve lookup and reading its
    // objects through their handles, which no plain move pays.
    int prepared = 0;
    benchsupport::CompareToFloor(
        state, 2.0, [&] { e.Tick(1.0 / 60.0); }, [&] { e.Tick(1.0 / 60.0); }, [&] { show(prepared++ % 2 == 1); });

    // Against the bare moves: each stone's point on a cubic, as many positions written as the
    // frame writes. What the engine may cost over them: reaching each object and its transform,
    // the curves' lookups, and the frame's fixed work.
    constexpr double kBareLimit = 10.0;
    struct Cubic {
        engine::Vector3 a, b, c, d;
    };
    const Cubic path{{500, 0, 0}, {700, 3e5f, 0}, {300, 1e6f - 3e5f, 0}, {500, 1e6f, 0}};
    std::vector<float> along(40, 0.0f);
    std::vector<engine::Vector3> places(static_cast<size_t>(writes), engine::Vector3{0.0f, 0.0f, 0.0f});
    const auto bare = [&] {
        const float dt = 1.0f / 60.0f;
        for (size_t i = 0; i < along.size(); ++i) {
            float& t = along[i];
            t = t + dt * 1e-4f;
            if (t > 1.0f) t = 0.0f;
            const float u = 1.0f - t;
            const float wa = u * u * u, wb = 3 * u * u * t, wc = 3 * u * t * t, wd = t * t * t;
            places[i] = {wa * path.a.x + wb * path.b.x + wc * path.c.x + wd * path.d.x,
                         wa * path.a.y + wb * path.b.y + wc * path.c.y + wd * path.d.y, 0.0f};
        }
        for (size_t i = along.size(); i < places.size(); ++i) {
            places[i].y += 30.0f * dt;
            if (places[i].y > 1000.0f) places[i].y = 0.0f;
        }
        benchmark::DoNotOptimize(places.data());
    };
    const benchsupport::Figures figures =
        benchsupport::Measure(bare, [&] { e.Tick(1.0 / 60.0); }, [&] { show(true); }, 0.4);
    state.counters["bare_ns"] = figures.floorSeconds * 1e9;
    state.counters["bare_ratio"] = figures.ratio;
    state.counters["bare_limit"] = kBareLimit;
    if (benchsupport::kChecks && figures.ratio > kBareLimit)
        benchsupport::Fail(state, "a cave frame costs " + std::to_string(figures.ratio) + " times its bare moves");
}
BENCHMARK(BM_CaveFrameAgainstPlainMoves)->Apply(benchsupport::Comparison);

}  // namespace
