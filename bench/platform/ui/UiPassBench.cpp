// The UI pass on a screen of 500 nodes: a quiet frame costs about what the frame costs without the
// pass, and a changed text lays out its own group only.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/Floor.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Screen.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/UiInternal.h"

namespace {

constexpr int kGroups = 10;
constexpr int kPerGroup = 49;  // with the groups and the canvas: 500 nodes

engine::EngineOptions BenchOptions() {
    engine::EngineOptions o;
    o.dataDir = std::filesystem::temp_directory_path() / "delvmar-bench-ui";
    return o;
}

// Builds the node tree when constructed, so an engine must already be running. The pointers it
// keeps are borrowed and nothing is freed here. Inside this namespace the name hides nothing of
// the engine's own Screen, which is reached as engine::Screen.
struct Screen {
    std::vector<ui::VerticalLayoutGroup*> groups;
    std::vector<ui::Text*> texts;

    Screen() {
        engine::Screen::SetSize(1080, 1920);
        ui::Canvas* canvas = ui::CreateCanvas("Canvas", {1080, 1920}, 0.0f);
        auto* root = canvas->GetComponent<ui::RectTransform>();
        // One sprite is shared by every image, 24 in each column and 240 in all.
        auto sprite = std::make_shared<ui::Sprite>();
        sprite->name = "icon";
        sprite->rect = {0, 0, 64, 64};
        for (int g = 0; g < kGroups; ++g) {
            // The columns stand side by side, 100 apart: x runs from -500 for the first to 400 for
            // the tenth.
            ui::RectTransform* column = ui::CreateRect("column", root, {100, 1800}, {-500.0f + 100.0f * g, 0});
            auto* group = column->GetGameObject()->AddComponent<ui::VerticalLayoutGroup>();
            group->spacing = 2;
            group->childForceExpandHeight = false;
            groups.push_back(group);
            for (int i = 0; i < kPerGroup; ++i) {
                ui::RectTransform* cell = ui::CreateRect("cell", column);
                // Even cells are texts, so each column adds 25 and texts[0] to texts[24] all
                // belong to groups[0].
                if (i % 2 == 0) {
                    auto* text = cell->GetGameObject()->AddComponent<ui::Text>();
                    text->text = "line " + std::to_string(i);
                    texts.push_back(text);
                } else {
                    ui::AddImage(cell)->sprite = sprite;
                }
            }
        }
    }
};

void BM_QuietScreenAgainstNoUiPass(benchmark::State& state) {
    engine::Engine e(BenchOptions());
    Screen screen;
    // These ticks come before the counts are read, so layouts made while the new screen settles
    // are not held against the quiet frames.
    e.Tick(1.0 / 60.0);
    e.Tick(1.0 / 60.0);
    std::vector<uint64_t> placements;
    for (auto* g : screen.groups) placements.push_back(g->Placements());
    benchsupport::CompareToFloor(
        state, 1.2,
        [&] {
            // The pass is off for the floor's tick alone. It must be back on before the lambda
            // returns, or the other side would be timed without it too.
            ui::detail::SetUiPassEnabled(false);
            e.Tick(1.0 / 60.0);
            ui::detail::SetUiPassEnabled(true);
        },
        [&] { e.Tick(1.0 / 60.0); });
    for (size_t i = 0; i < screen.groups.size(); ++i)
        if (screen.groups[i]->Placements() != placements[i]) benchsupport::Fail(state, "a quiet frame laid out a group");
}
BENCHMARK(BM_QuietScreenAgainstNoUiPass)->Apply(benchsupport::Comparison);

// Frames in which one text changes: its group is laid out, no other.
void BM_OneTextChanges(benchmark::State& state) {
    engine::Engine e(BenchOptions());
    Screen screen;
    e.Tick(1.0 / 60.0);
    e.Tick(1.0 / 60.0);
    std::vector<uint64_t> placements;
    for (auto* g : screen.groups) placements.push_back(g->Placements());
    int n = 0;
    for (auto _ : state) {
        // The number wraps from 999 to 0, so the string still differs from the previous frame's
        // every time.
        screen.texts[3]->text = "changed " + std::to_string(n++ % 1000);
        e.Tick(1.0 / 60.0);
    }
    // Starts at 1 because texts[3] sits in group 0, the one group expected to change.
    for (size_t i = 1; i < screen.groups.size(); ++i)
        if (screen.groups[i]->Placements() != placements[i]) benchsupport::Fail(state, "another group was laid out");
    if (screen.groups[0]->Placements() == placements[0]) benchsupport::Fail(state, "the text's group was not laid out");
    // Growth since the snapshot divided by the frames run: 300 more placements over 100 frames
    // reads as 3.
    state.counters["group_layouts_per_frame"] =
        benchmark::Counter(static_cast<double>(screen.groups[0]->Placements() - placements[0]) / state.iterations());
}
BENCHMARK(BM_OneTextChanges)->Unit(benchmark::kMicrosecond);

}  // namespace
