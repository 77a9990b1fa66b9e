#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "bench/support/Floor.h"
#include "clans/core/ClanCore.h"
#include "clans/core/resourceshare/Warehouse.h"
#include "clans/fragments/resources/ResourceTemplates.h"
#include "foundation/core/DateUtils.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Screen.h"
#include "platform/ui/UiFactory.h"
#include "tests/clans/core/ClanCoreTestSupport.h"

namespace {

using Json = nlohmann::ordered_json;
using Clans::UI::ResourceTakeInfiniteAdapter;
using Clans::UI::ResourceTakeItem;
constexpr int64_t kForget = 7 * 24 * 3600;
constexpr int kDonations = 1000;

// A take page's list of 1,000 stored donations on the real row template and a settable clock.
struct Fixture {
    engine::Engine engine;
    int64_t now = 2000000;
    clanstest::FakeGameAdapter game;
    std::unique_ptr<Clans::ClansService> service;
    ClanCore* core = nullptr;
    std::shared_ptr<ResourceTakeInfiniteAdapter> adapter;
    Korvel::UI::Additional::VerticalInfiniteController* list = nullptr;

    Fixture() {
        engine::Screen::SetSize(1080, 1920);
        Clans::ClanCoreServices services;
        services.actualTime = [this] { return now; };
        services.gameServer = []() -> IGameServerConnection* { return nullptr; };
        service = std::make_unique<Clans::ClansService>(services);
        Clans::ClanParams parameters;
        const Json warehouse = {{"income_donation_forget_time", kForget}, {"income_donation_old_time", 600}};
        parameters.warehouse = Clans::WarehouseConfig(&warehouse);
        core = service->Init(Clans::ClanFullSettings(std::make_shared<Clans::ClansConfiguration>(), parameters,
                                                      std::nullopt, std::nullopt, std::nullopt, {}));
        Json donations = Json::array();
        for (int i = 0; i < kDonations; ++i)
            donations.push_back({{"donation_id", "d" + std::to_string(i)}, {"player_id", "p" + std::to_string(i % 40)},
                                 {"value", i}, {"resource_type", 1}, {"resource_id", 7}, {"grab_time", now - i}});
        core->InitState({{"wrhs", {{"rqst_blck_tm", 0}, {"out_dnts", Json::array()}, {"in_dnts", donations}}}});

        auto* canvas = ui::CreateCanvas("Canvas", {1080, 1920});
        auto* holder = engine::GameObject::Create("Templates");
        holder->SetActive(false);
        auto* page = Clans::UI::ResourceTemplates::BuildResourceTakePage(holder);
        ui::ScrollView view = ui::CreateScrollView("List", canvas->GetComponent<ui::RectTransform>(), {1020, 1490}, {1020, 1490});
        list = view.scroll->GetGameObject()->AddComponent<Korvel::UI::Additional::VerticalInfiniteController>();
        list->prefabs = page->infiniteController->prefabs;
        adapter = std::make_shared<ResourceTakeInfiniteAdapter>(core->Warehouse(), nullptr, nullptr, &game,
                                                               [this] { return now; }, nullptr);
        list->SetAdapter(adapter);
        list->Initiate(0);
        engine.Tick(1.0 / 60);
    }
};

// The floor is the plainest code doing the page's work: each bound row's time left, formatted
// into its text only when the shown second changed. The subject is the page's tick, which sets the
// rows' texts; it may cost up to 4x for reaching each row through its engine reference and the
// row's own checks. Frames at 60 a second: the clock moves every 60th call.
void BM_TakePageTickAgainstFormattingLoop(benchmark::State& state) {
    Fixture f;
    std::vector<std::shared_ptr<Clans::IncomingDonation>> bound;
    for (auto* rect : f.list->Items())
        if (auto* row = rect->GetComponent<ResourceTakeItem>()) bound.push_back(row->Donation());
    struct Shown {
        int64_t seconds = -1;
        std::string text;
    };
    std::vector<Shown> shown(bound.size());
    size_t sink = 0;
    int floorFrames = 0, tickFrames = 0;
    benchsupport::CompareToFloor(
        state, 4.0,
        [&] {
            if (++floorFrames % 60 == 0) ++f.now;
            for (size_t i = 0; i < bound.size(); ++i) {
                const int64_t left = bound[i]->grabTime + kForget - f.now;
                if (left == shown[i].seconds) continue;
                shown[i].seconds = left;
                shown[i].text = DateUtils::SecondsToHHMMSS(left);
                sink += shown[i].text.size();
            }
        },
        [&] {
            if (++tickFrames % 60 == 0) ++f.now;
            f.adapter->Tick();
        });
    benchmark::DoNotOptimize(sink);
    state.counters["bound_rows"] = static_cast<double>(bound.size());
    if (bound.empty() || bound.size() >= static_cast<size_t>(kDonations)) benchsupport::Fail(state, "only the bound rows should tick");
}

}  // namespace

// Every text changing each frame (a clock a second ahead each call): the page's worst frame.
void BM_TakePageTickEverySecondChanging(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        ++f.now;
        f.adapter->Tick();
    }
}

BENCHMARK(BM_TakePageTickAgainstFormattingLoop)->Apply(benchsupport::Comparison);
BENCHMARK(BM_TakePageTickEverySecondChanging)->Unit(benchmark::kNanosecond);
