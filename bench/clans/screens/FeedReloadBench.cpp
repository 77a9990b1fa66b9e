// Placing a 300-item page again from a warm pool costs about what showing the 300 items in the
// feed's views and laying each out once costs: the reload reuses its views, copies no template,
// and measures each row once (the floor lays out each item's view as the measuring does).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/Floor.h"
#include "clans/screens/chat/ChatTemplates.h"
#include "clans/screens/chat/FeedController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UiFactory.h"

namespace {

constexpr int kItems = 300;

std::vector<Clans::FeedItem> Page() {
    std::vector<Clans::FeedItem> items;
    for (int i = 0; i < kItems; ++i) {
        // Authors change every five items, so the page has heads and group members.
        const nlohmann::ordered_json json = {{"id", 1000 - i},
                                             {"player_id", "p" + std::to_string(i / 5 % 7)},
                                             {"date", 100000 - i * 10},
                                             {"type", 311},
                                             {"info", {{"message", "message " + std::to_string(i)}}}};
        items.emplace_back(json);
    }
    return items;
}

void BM_WarmReloadAgainstUpdatingThePlacedViews(benchmark::State& state) {
    engine::EngineOptions options;
    options.dataDir = std::filesystem::temp_directory_path() / "delvmar-bench-feed";
    engine::Engine e(options);
    engine::Screen::SetSize(1080, 1920);
    ui::Canvas* canvas = ui::CreateCanvas("Canvas", {1080, 1920}, 0.0f);
    auto configuration = std::make_shared<Clans::ClansConfiguration>();
    Clans::UI::ChatTemplates::FillMessages(configuration->messages);
    const Clans::ClanFullSettings settings(configuration, Clans::ClanParams(), std::nullopt, std::nullopt, std::nullopt, {});
    Clans::UI::FeedController* feed =
        Clans::UI::ChatTemplates::BuildFeed(canvas->GetComponent<ui::RectTransform>(), 0);
    feed->Inject(nullptr, &settings, nullptr, nullptr, nullptr, nullptr);
    const std::vector<Clans::FeedItem> items = Page();
    feed->UpdateFeed(items, 1, true, false);
    e.Tick(1.0 / 60.0);
    const size_t built = feed->Storage()->Built();
    if (feed->MessageRows() != static_cast<size_t>(kItems)) benchsupport::Fail(state, "the page was not placed");
    std::vector<Clans::UI::Message*> views;
    for (const auto& view : feed->ShowedMessages())
        if (view) views.push_back(view.Get());
    if (views.empty()) benchsupport::Fail(state, "no view was placed");
    std::vector<std::shared_ptr<Clans::FeedItem>> shown;
    for (const auto& item : items) shown.push_back(std::make_shared<Clans::FeedItem>(item));

    benchsupport::CompareToFloor(
        state, 3.0,
        [&] {
            // Every item of the page through the views there are.
            for (size_t i = 0; i < shown.size() && !views.empty(); ++i) {
                Clans::UI::Message* view = views[i % views.size()];
                view->SetItem(shown[i]);
                view->UpdateViews();
                ui::detail::LayOutTree(view->RectTransform());
            }
        },
        [&] { feed->UpdateFeed(items, 1, true, false); });
    if (feed->Storage()->Built() != built) benchsupport::Fail(state, "a warm reload copied a template");
    if (feed->MessageRows() != static_cast<size_t>(kItems)) benchsupport::Fail(state, "the reload lost rows");
}
BENCHMARK(BM_WarmReloadAgainstUpdatingThePlacedViews)->Apply(benchsupport::Comparison);

}  // namespace
