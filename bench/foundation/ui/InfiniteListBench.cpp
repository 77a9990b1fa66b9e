// Per-frame cost of a scrolling recycling list: it depends on the views near the viewport,
// not on how many rows the data has (compare the 1,000 and 100,000 row runs).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "foundation/ui/InfiniteList.h"
#include "platform/engine/Engine.h"
#include "platform/ui/UiFactory.h"

namespace {

using namespace Korvel::UI::Additional;

class Rows : public InfiniteAdapter {
public:
    explicit Rows(int n) : count(n) {}
    int count;
    bool IsValidIndex(int i) override { return i >= 0 && i < count; }
    engine::GameObject* InstantiatePrefab(engine::GameObject* prefab) override { return engine::Instantiate(prefab, nullptr); }
    void BindItem(engine::GameObject* item, int, int) override { item->SetActive(true); }
};

// A vertical list of `rows` rows of 100 in a 1000 high view, initiated at the first row.
struct Fixture {
    explicit Fixture(int rows) {
        ui::RectTransform* root = ui::CreateCanvas("Canvas", {1080, 1920})->GetComponent<ui::RectTransform>();
        view = ui::CreateScrollView("list", root, {400, 1000}, {400, 1000});
        ui::RectTransform* item = ui::CreateRect("item", root, {400, 100});
        item->SetAnchors({0, 1}, {0, 1});
        item->SetPivot({0, 1});
        ui::AddImage(item);
        item->GetGameObject()->SetActive(false);
        list = view.scroll->GetGameObject()->AddComponent<VerticalInfiniteController>();
        list->prefabs.emplace_back(item->GetGameObject());
        list->SetAdapter(std::make_shared<Rows>(rows));
        list->Initiate(0);
        engine.Tick(1.0 / 60);
    }
    // Scrolls by `step` toward the end (positive) or the start; true when the list held the
    // content back at an end of the data.
    bool Scroll(float step, bool tick) {
        const float want = view.content->AnchoredPosition().y + step;
        view.content->SetAnchoredPosition({0, want});
        if (tick) engine.Tick(1.0 / 60);
        else list->Invalidate();  // the list's own scroll step, without the rest of the frame
        return std::fabs(view.content->AnchoredPosition().y - want) > 1;
    }
    engine::Engine engine;
    ui::ScrollView view{};
    VerticalInfiniteController* list = nullptr;
};

// One whole frame per iteration (input, updates, scroll step, UI pass), 2.5 rows per frame,
// sweeping from the first row toward the last and turning at each end of the data.
void BM_RecyclingListScrollFrame(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)));
    float step = 250;
    size_t most = 0;
    for (auto _ : state) {
        if (f.Scroll(step, true)) step = -step;
        most = std::max(most, f.list->LiveCount());
    }
    state.counters["live_views_max"] = static_cast<double>(most);
}

// The whole data from the first row to the last in one iteration, one scroll step of 2.5 rows
// per frame; `per_frame` is the time of one step, the same for 1,000 and 100,000 rows.
void BM_RecyclingListEndToEnd(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    Fixture f(rows);
    double frames = 0;
    size_t most = 0;
    for (auto _ : state) {
        bool atEnd = false;
        while (!atEnd) {
            atEnd = f.Scroll(250, false);
            ++frames;
            most = std::max(most, f.list->LiveCount());
        }
    }
    if (f.list->MaxIndex() != rows - 1) state.SkipWithError("the sweep did not reach the last row");
    state.counters["frames"] = frames;
    state.counters["live_views_max"] = static_cast<double>(most);
    state.counters["per_frame"] = benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_RecyclingListScrollFrame)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecyclingListEndToEnd)->Arg(1000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
