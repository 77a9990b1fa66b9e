// Per-frame cost of a scrolling recycling list: it depends on the views near the viewport,
// not on how many rows the data has (compare the 1,000 and 100,000 row runs).
#include <benchmark/benchmark.h>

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

void BM_RecyclingListScrollFrame(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    engine::Engine engine;
    ui::RectTransform* root = ui::CreateCanvas("Canvas", {1080, 1920})->GetComponent<ui::RectTransform>();
    auto view = ui::CreateScrollView("list", root, {400, 1000}, {400, 1000});
    ui::RectTransform* item = ui::CreateRect("item", root, {400, 100});
    item->SetAnchors({0, 1}, {0, 1});
    item->SetPivot({0, 1});
    ui::AddImage(item);
    item->GetGameObject()->SetActive(false);
    auto* list = view.scroll->GetGameObject()->AddComponent<VerticalInfiniteController>();
    list->prefabs.emplace_back(item->GetGameObject());
    list->SetAdapter(std::make_shared<Rows>(rows));
    list->Initiate(0);
    engine.Tick(1.0 / 60);

    // Start 40 rows before the end of the data on every size: the sweep runs into the end,
    // is stopped there by the list, and turns back toward the start (2.5 rows per frame).
    list->ToIndex(rows - 40, false);
    engine.Tick(1.0 / 60);
    float step = 250;
    for (auto _ : state) {
        const float want = view.content->AnchoredPosition().y + step;
        view.content->SetAnchoredPosition({0, want});
        engine.Tick(1.0 / 60);
        if (std::fabs(view.content->AnchoredPosition().y - want) > 1) step = -step;
        benchmark::DoNotOptimize(list->LiveCount());
    }
    state.counters["live_views"] = static_cast<double>(list->LiveCount());
}

}  // namespace

BENCHMARK(BM_RecyclingListScrollFrame)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
