// A ranking of 10,000 clans costs per frame what the same list costs at 100: idle and while it
// scrolls. The floor is the same page with 100 rows, run in the same program, interleaved;
// each sample is 20 frames of one page, the other page inactive.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/support/Floor.h"
#include "clans/core/model/Clan.h"
#include "clans/fragments/top/ClanTopFragment.h"
#include "clans/fragments/top/TopListController.h"
#include "clans/fragments/top/TopTemplates.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UiFactory.h"

namespace {

using Json = nlohmann::ordered_json;

// One rankings page with `rows` clans placed in pages of 100, as paging places them.
struct TopPage {
    explicit TopPage(int rows) {
        auto* canvas = ui::CreateCanvas("Canvas", {1080, 1920});
        page = Clans::UI::TopTemplates::BuildClanTopPage(canvas->GetGameObject());
        page->GetGameObject()->SetActive(true);
        list = page->topList.Get();
        list->Inject(nullptr, nullptr, std::nullopt, page, nullptr);
        for (int first = 0; first < rows; first += 100) {
            std::vector<std::shared_ptr<Clans::Clan>> clans;
            for (int i = first; i < std::min(rows, first + 100); ++i) {
                const Json record = {{"id", "c" + std::to_string(i)}, {"title", "Clan " + std::to_string(i)},
                                     {"score", 100000 - i}, {"amount_users", i % 30}, {"max_users", 30},
                                     {"is_public", i % 2 == 0}, {"icon", {{"t", 0}, {"id", 1}}}};
                clans.push_back(std::make_shared<Clans::Clan>(record));
            }
            list->ShowClans(clans, nullptr, first == 0);
        }
        content = list->scroll->Content();
    }
    Clans::UI::ClanTopFragment* page = nullptr;
    Clans::UI::TopListController* list = nullptr;
    ui::RectTransform* content = nullptr;
    float y = 0, step = 45;
};

struct Pair {
    engine::Engine engine;
    TopPage* small = nullptr;
    TopPage* large = nullptr;
    Pair() {
        engine::Screen::SetSize(1080, 1920);
        smallPage = std::make_unique<TopPage>(100);
        largePage = std::make_unique<TopPage>(10000);
        small = smallPage.get();
        large = largePage.get();
        // Both pages are drawn by the same engine: each frame runs one of them, the other hidden.
        Show(small);
    }
    void Show(TopPage* shown) {
        small->page->GetGameObject()->SetActive(shown == small);
        large->page->GetGameObject()->SetActive(shown == large);
        engine.Tick(1.0 / 60);
    }
    std::unique_ptr<TopPage> smallPage, largePage;
};

// The same motion on both lists: back and forth over the first 80 rows, 45 units a frame.
void ScrollFrame(Pair& p, TopPage& t) {
    t.y += t.step;
    if (t.y > 80 * 150 || t.y < 0) t.step = -t.step;
    t.content->SetAnchoredPosition({t.content->AnchoredPosition().x, t.y});
    p.engine.Tick(1.0 / 60);
}

// Interleaved samples, the median of their pairs' ratios (so a busy neighbour slows both sides
// alike). Before each sample, untimed, that side's page is shown and the other hidden, so switching
// pages is never part of a frame's cost.
void Compare(benchmark::State& state, double limit, Pair& p, const std::function<void()>& floor,
             const std::function<void()>& subject) {
    benchsupport::CompareToFloor(state, limit, floor, subject,
                                 benchsupport::EachSide([&] { p.Show(p.small); }, [&] { p.Show(p.large); }), 0.45);
}

void BM_TopListIdleFrame10000AgainstTheSameListAt100(benchmark::State& state) {
    Pair p;
    if (p.large->list->Rows().size() != 10000u) benchsupport::Fail(state, "the rows were not placed");
    // A view per row would cost the long page at every frame, and hidden views the floor's frame
    // too: the long page may hold no more views than the short one.
    if (p.large->list->Cells().size() > p.small->list->Cells().size())
        benchsupport::Fail(state, "the long list holds more views than the short one");
    Compare(
        state, 2.0, p, [&] { for (int i = 0; i < 20; ++i) p.engine.Tick(1.0 / 60); },
        [&] { for (int i = 0; i < 20; ++i) p.engine.Tick(1.0 / 60); });
}
BENCHMARK(BM_TopListIdleFrame10000AgainstTheSameListAt100)->Apply(benchsupport::Comparison);

void BM_TopListScrollFrame10000AgainstTheSameListAt100(benchmark::State& state) {
    Pair p;
    Compare(
        state, 2.0, p, [&] { for (int i = 0; i < 20; ++i) ScrollFrame(p, *p.small); },
        [&] { for (int i = 0; i < 20; ++i) ScrollFrame(p, *p.large); });
    state.counters["views"] = static_cast<double>(p.large->list->Cells().size());
}
BENCHMARK(BM_TopListScrollFrame10000AgainstTheSameListAt100)->Apply(benchsupport::Comparison);

}  // namespace
